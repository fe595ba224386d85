#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace zembrix::testing {

// A stopwatch and scheduler that stand still until the test moves them.
// advance() fires every timer that falls due, in time order, with the clock set
// to each timer's due time while its callback runs.
class FakeClock final : public Stopwatch, public Scheduler {
public:
    FakeClock();
    ~FakeClock() override;

    std::int64_t elapsedMicros() const override { return m_nowMicros; }
    // Waiting moves the clock to the time, as the wait would take that long.
    void waitUntil(std::int64_t micros) const override { m_nowMicros = std::max(m_nowMicros, micros); }

    TimerPtr singleShot(std::chrono::milliseconds delay, Callback callback) override;
    TimerPtr periodic(std::chrono::milliseconds interval, Callback callback) override;
    void afterNextFrame(Callback callback) override;

    void advance(std::chrono::microseconds step);
    // From now on every timer runs this long after its due time, as on a busy event loop
    // (or before it, when negative, as a coarse platform timer may; never before "now").
    void setTimerLateness(std::chrono::microseconds lateness) { m_latenessMicros = lateness.count(); }
    // The slack the scheduler declares (none unless a test sets it, as on Qt's event loop).
    void setTimerSlack(std::chrono::microseconds slack) { m_slack = slack; }
    std::chrono::microseconds timerSlack() const override { return m_slack; }
    void advanceMillis(std::int64_t millis) { advance(std::chrono::milliseconds(millis)); }
    // Ends a frame: runs the callbacks waiting for it.
    void drawFrame();

    std::size_t activeTimerCount() const;
    std::size_t pendingFrameCallbacks() const { return m_frameCallbacks.size(); }

    struct Entry;

private:
    TimerPtr add(std::chrono::milliseconds interval, bool repeat, Callback callback);

    mutable std::int64_t m_nowMicros = 0;
    std::int64_t m_latenessMicros = 0;
    std::chrono::microseconds m_slack{0};
    std::uint64_t m_sequence = 0;
    std::vector<std::shared_ptr<Entry>> m_entries;
    std::vector<Callback> m_frameCallbacks;
};

}  // namespace zembrix::testing
