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
    const std::int64_t left = std::max<std::int64_t>(0, m_deadlineMicros - m_clock.elapsedMicros());
    // Rounded up: a timer due on a whole millisecond before the deadline would show the change early.
    const std::chrono::milliseconds delay{(left + 999) / 1000};
    m_timer = m_scheduler.singleShot(delay, [this] {
        if (m_clock.elapsedMicros() < m_deadlineMicros) {
            arm();
            return;
        }
        // Cleared first: the callback may start this timer again, or destroy it.
        const TimerPtr fired = std::move(m_timer);
        auto callback = std::move(m_callback);
        m_callback = nullptr;
        callback();
    });
}

}  // namespace zembrix
