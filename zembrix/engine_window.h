#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace zembrix {

class Engine;

// The top-level window that hosts the engine and the app's root widget. Every
// frame it draws (one update request: paint and flush) is timed and reported.
class EngineWindow : public QWidget {
    Q_OBJECT

public:
    explicit EngineWindow(QWidget* parent = nullptr);
    ~EngineWindow() override;

    Engine& engine() { return *m_engine; }
    void setContent(QWidget* content);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Engine> m_engine;
    QTimer m_batchTimer;
    bool m_painted = false;
};

}  // namespace zembrix
