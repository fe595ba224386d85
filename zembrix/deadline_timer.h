#pragma once

#include <cstdint>
#include <functional>

#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace zembrix {

// Runs a callback at an absolute time on the stopwatch rather than after a delay, so
// that a schedule of many steps keeps to its times however late one step ran: each
// step is armed against its own deadline, never against the moment the previous one
// happened. The scheduler counts whole milliseconds and its timers wake up a little
// late, so the timer is armed the scheduler's slack early and the stopwatch waits out
// the rest on the spot; a timer that runs earlier still (a coarse platform timer) is
// armed again for what is left. The callback never runs before its deadline.
// Destroying the timer cancels it.
class DeadlineTimer final {
public:
    using Callback = std::function<void()>;

    DeadlineTimer(const Stopwatch& clock, Scheduler& scheduler) : m_clock(clock), m_scheduler(scheduler) {}
    DeadlineTimer(const DeadlineTimer&) = delete;
    DeadlineTimer& operator=(const DeadlineTimer&) = delete;

    // Replaces any pending deadline. A deadline already passed runs on the next turn of the event loop.
    void start(std::int64_t deadlineMicros, Callback callback);
    void cancel();
    bool isActive() const { return m_timer != nullptr; }
    std::int64_t deadlineMicros() const { return m_deadlineMicros; }

private:
    void arm();
    void run();

    const Stopwatch& m_clock;
    Scheduler& m_scheduler;
    std::int64_t m_deadlineMicros = 0;
    Callback m_callback;
    TimerPtr m_timer;
};

}  // namespace zembrix
