#include "zembrix/deadline_timer.h"

#include <algorithm>
#include <chrono>

namespace zembrix {

void DeadlineTimer::start(std::int64_t deadlineMicros, Callback callback) {
    m_deadlineMicros = deadlineMicros;
    m_callback = std::move(callback);
    arm();
}

void DeadlineTimer::cancel() {
    m_timer.reset();
    m_callback = nullptr;
}

void DeadlineTimer::arm() {
    const std::int64_t slack = m_scheduler.timerSlack().count();
    // Rounded up: due at most the slack before the deadline. More than the slack left
    // always means a delay of at least a millisecond.
    const std::int64_t aim = m_deadlineMicros - m_clock.elapsedMicros() - slack;
    const std::chrono::milliseconds delay{std::max<std::int64_t>(0, (aim + 999) / 1000)};
    m_timer = m_scheduler.singleShot(delay, [this, slack] {
        if (m_deadlineMicros - m_clock.elapsedMicros() > slack) {
            arm();
            return;
        }
        run();
    });
}

void DeadlineTimer::run() {
    m_clock.waitUntil(m_deadlineMicros);
    // Cleared first: the callback may start this timer again, or destroy it.
    const TimerPtr fired = std::move(m_timer);
    auto callback = std::move(m_callback);
    m_callback = nullptr;
    callback();
}

}  // namespace zembrix
