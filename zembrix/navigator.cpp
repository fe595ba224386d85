#include "zembrix/navigator.h"

#include <QStackedLayout>

#include "zembrix/console.h"
#include "zembrix/screen.h"

namespace zembrix {

Navigator::Navigator(QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    while (!m_stack.empty()) {
        m_stack.back().screen->dispose();
        m_stack.pop_back();
    }
}

void Navigator::addRoute(const QString& name, ScreenFactory factory) { m_routes.insert(name, std::move(factory)); }

bool Navigator::push(const QString& name) {
    const auto route = m_routes.constFind(name);
    if (route == m_routes.constEnd()) {
        printError(QStringLiteral("Navigator: no route named ") + name);
        return false;
    }
    Screen* screen = (*route)(*this);
    m_stack.push_back({name, screen});
    m_layout->addWidget(screen);
    m_layout->setCurrentWidget(screen);
    Q_EMIT topChanged(name);
    return true;
}

void Navigator::pop() {
    if (m_stack.empty()) return;
    Screen* leaving = m_stack.back().screen;
    m_stack.pop_back();
    leaving->dispose();
    m_layout->removeWidget(leaving);
    leaving->hide();
    // Deleted from the event loop: pop is often called from the leaving screen's own handlers.
    leaving->deleteLater();
    if (!m_stack.empty()) {
        m_layout->setCurrentWidget(m_stack.back().screen);
        // The screen below gets the keys again, rather than whichever control Qt
        // moved the focus to when the leaving screen was hidden.
        m_stack.back().screen->setFocus(Qt::OtherFocusReason);
        Q_EMIT topChanged(m_stack.back().route);
    }
}

}  // namespace zembrix
