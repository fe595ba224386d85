/*
 * Passes first key-downs to onKey and lets its result decide whether the event is accepted or left
 * to the parent; Escape pops the navigator.
 */
#include "zembrix/screen.h"

#include <QKeyEvent>

#include "zembrix/navigator.h"

namespace zembrix {

Screen::Screen(Navigator& navigator, QWidget* parent) : QWidget(parent), m_navigator(navigator) {
    setFocusPolicy(Qt::StrongFocus);
}

KeyResult Screen::onKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Escape) return goBack();
    return KeyResult::ignored;
}

KeyResult Screen::goBack() {
    if (!m_navigator.canPop()) return KeyResult::ignored;
    m_navigator.pop();
    return KeyResult::handled;
}

void Screen::setTakesFocus(bool takesFocus) {
    m_takesFocus = takesFocus;
    setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
}

void Screen::keyPressEvent(QKeyEvent* event) {
    // Auto-repeats are refused before onKey, so holding Escape pops one screen, not the whole
    // stack.
    if (event->isAutoRepeat() || onKey(*event) == KeyResult::ignored) {
        event->ignore();
        return;
    }
    event->accept();
}

void Screen::keyReleaseEvent(QKeyEvent* event) { event->ignore(); }

void Screen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The policy only permits focus; each show has to ask for it.
    if (m_takesFocus) setFocus(Qt::OtherFocusReason);
}

}  // namespace zembrix
