#pragma once

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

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

    // Runs callback once the window's first frame has been flushed, for work that the
    // first screen does not need; at the latest atMost from now, so that it also runs
    // for a window that is never drawn (kept minimised, say). Once drawn, it runs on
    // the next turn of the event loop.
    void afterFirstFrame(std::function<void()> callback,
                         std::chrono::milliseconds atMost = std::chrono::milliseconds(1000));

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void runAfterFirstFrame();

    std::unique_ptr<Engine> m_engine;
    QTimer m_batchTimer;
    bool m_painted = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
};

}  // namespace zembrix
