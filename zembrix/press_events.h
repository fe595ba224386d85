#pragma once

#include "zembrix/press_arrivals.h"

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace zembrix {

// The press a Qt event reports, in the terms the arrivals are noted in; the
// window is the native top-level window of the receiving widget.
Press pressOf(const QMouseEvent& event, const QWidget& receiver);
Press pressOf(const QKeyEvent& event, const QWidget& receiver);

// The time of a press the receiving widget is handling now: its arrival where
// one was noted, the stopwatch's reading otherwise (also without arrivals).
PressStamp stampPress(PressArrivals* arrivals, const Stopwatch& stopwatch, const Press& press);

}  // namespace zembrix
