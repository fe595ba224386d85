/*
 * Tells new presses from second reports of the same press by remembering which buttons are held.
 * Releases must reach noteRelease() too, or a later double click counts as a repeat.
 */
#include "zembrix/press_tracker.h"

#include <QMouseEvent>

namespace zembrix {

bool PressTracker::isNewPress(const QMouseEvent& event) {
    const Qt::MouseButton button = event.button();
    switch (event.type()) {
        case QEvent::MouseButtonPress:
            m_held.setFlag(button);
            return true;
        case QEvent::MouseButtonDblClick: {
            const bool pressHeldBack = !m_held.testFlag(button);
            m_held.setFlag(button);
            return pressHeldBack;
        }
        default:
            return false;
    }
}

void PressTracker::noteRelease(const QMouseEvent& event) { m_held.setFlag(event.button(), false); }

}  // namespace zembrix
