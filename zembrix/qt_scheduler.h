#pragma once

#include "zembrix/scheduler.h"

namespace zembrix {

class FrameTimings;

// Timers of the Qt event loop (precise, on the UI thread); after-frame callbacks
// come from the main window's frame timings.
class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(FrameTimings& frames) : m_frames(frames) {}

    TimerPtr singleShot(std::chrono::milliseconds delay, Callback callback) override;
    TimerPtr periodic(std::chrono::milliseconds interval, Callback callback) override;
    void afterNextFrame(Callback callback) override;
    // Qt's timers count whole milliseconds, and the event loop wakes up a little after them.
    std::chrono::microseconds timerSlack() const override { return std::chrono::microseconds{1500}; }

private:
    FrameTimings& m_frames;
};

}  // namespace zembrix
