#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace zembrix {

// A pending one-shot or periodic timer. Destroying the handle cancels the timer,
// so a timer owned by a screen's state ends with that state.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

using TimerPtr = std::unique_ptr<Timer>;

// Runs callbacks later on the UI thread.
class Scheduler {
public:
    using Callback = std::function<void()>;

    virtual ~Scheduler() = default;
    virtual TimerPtr singleShot(std::chrono::milliseconds delay, Callback callback) = 0;
    virtual TimerPtr periodic(std::chrono::milliseconds interval, Callback callback) = 0;
    // Runs the callback once, right after the next frame of the main window has been drawn.
    virtual void afterNextFrame(Callback callback) = 0;
    // How late a timer may wake up on this event loop beyond its whole milliseconds: a
    // timer that must not miss a time is armed this much early and waits out the rest.
    virtual std::chrono::microseconds timerSlack() const { return std::chrono::microseconds{0}; }
};

}  // namespace zembrix
