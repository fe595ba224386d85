#pragma once

#include <Qt>

class QMouseEvent;

namespace zembrix {

// Tells which of a widget's mouse events are new presses. A quick second click reaches a
// widget as a double click in place of its press (the window holds that press back), or
// as a press and then a double click (events sent to the widget directly): either way it
// is one press. So a double click stands for a press only while its button is not held
// down from a press the widget has seen.
class PressTracker {
public:
    // Notes a press or double click the widget received; true when it is a new press of
    // its button (false for any other event).
    bool isNewPress(const QMouseEvent& event);
    // Notes a release the widget received: its button is no longer held.
    void noteRelease(const QMouseEvent& event);

private:
    Qt::MouseButtons m_held;  // pressed in the widget and not released since
};

}  // namespace zembrix
