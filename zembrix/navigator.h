#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QStackedLayout;

namespace zembrix {

class Screen;

// A stack of screens opened by route name. Each push builds a fresh screen;
// each pop disposes the top screen (stopping its timers) and deletes it.
class Navigator final : public QWidget {
    Q_OBJECT

public:
    using ScreenFactory = std::function<Screen*(Navigator&)>;

    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    void addRoute(const QString& name, ScreenFactory factory);
    bool hasRoute(const QString& name) const { return m_routes.contains(name); }

    // Pushes the named route; an unknown name is reported and ignored.
    bool push(const QString& name);
    void pop();
    bool canPop() const { return m_stack.size() > 1; }

    Screen* top() const { return m_stack.empty() ? nullptr : m_stack.back().screen; }
    QString topRoute() const { return m_stack.empty() ? QString() : m_stack.back().route; }
    int depth() const { return static_cast<int>(m_stack.size()); }

Q_SIGNALS:
    void topChanged(const QString& route);

private:
    struct Entry {
        QString route;
        Screen* screen = nullptr;
    };

    QHash<QString, ScreenFactory> m_routes;
    std::vector<Entry> m_stack;
    QStackedLayout* m_layout = nullptr;
};

}  // namespace zembrix
