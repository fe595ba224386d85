/*
 * Runs timers and frame callbacks on a clock that moves only on request. The clock and the timer
 * handles share Entry objects: cancelling marks an entry inactive, and advance() later removes it
 * and runs the remaining ones as they fall due. Frame callbacks are kept apart and run only in
 * drawFrame().
 */
#include "zembrix/testing/fake_clock.h"

#include <algorithm>

namespace zembrix::testing {

struct FakeClock::Entry {
    std::int64_t dueMicros = 0;
    std::int64_t intervalMicros = 0;
    bool repeat = false;
    bool active = true;
    // Breaks ties between equal due times: the lower number runs first.
    std::uint64_t sequence = 0;
    Callback callback;
};

namespace {

class FakeTimer final : public Timer {
public:
    // Holds the entry weakly, so a handle may outlive the clock; cancel() then does nothing.
    explicit FakeTimer(std::weak_ptr<FakeClock::Entry> entry) : m_entry(std::move(entry)) {}
    ~FakeTimer() override { cancel(); }
    void cancel() override {
        if (auto entry = m_entry.lock()) entry->active = false;
    }
    bool isActive() const override {
        auto entry = m_entry.lock();
        return entry && entry->active;
    }

private:
    std::weak_ptr<FakeClock::Entry> m_entry;
};

}  // namespace

FakeClock::FakeClock() = default;
FakeClock::~FakeClock() = default;

TimerPtr FakeClock::add(std::chrono::milliseconds interval, bool repeat, Callback callback) {
    auto entry = std::make_shared<Entry>();
    entry->intervalMicros = std::chrono::duration_cast<std::chrono::microseconds>(interval).count();
    entry->dueMicros = m_nowMicros + entry->intervalMicros;
    entry->repeat = repeat;
    entry->sequence = m_sequence++;
    entry->callback = std::move(callback);
    m_entries.push_back(entry);
    return std::make_unique<FakeTimer>(entry);
}

TimerPtr FakeClock::singleShot(std::chrono::milliseconds delay, Callback callback) {
    return add(delay, false, std::move(callback));
}

TimerPtr FakeClock::periodic(std::chrono::milliseconds interval, Callback callback) {
    // A zero interval would never move the due time on, and advance() would loop forever.
    return add(std::max(interval, std::chrono::milliseconds(1)), true, std::move(callback));
}

void FakeClock::afterNextFrame(Callback callback) { m_frameCallbacks.push_back(std::move(callback)); }

void FakeClock::advance(std::chrono::microseconds step) {
    const std::int64_t target = m_nowMicros + step.count();
    for (;;) {
        std::erase_if(m_entries, [](const auto& entry) { return !entry->active; });
        auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a->dueMicros != b->dueMicros ? a->dueMicros < b->dueMicros : a->sequence < b->sequence;
        });
        if (next == m_entries.end()) break;
        // Lateness shifts the run time but not dueMicros, and the clock never steps back: due at
        // 10 ms with a lateness of -3 ms runs at 7 ms, or at 8 ms if the clock already stands
        // there.
        const std::int64_t runsAt = std::max(m_nowMicros, (*next)->dueMicros + m_latenessMicros);
        if (runsAt > target) break;
        auto entry = *next;
        m_nowMicros = runsAt;
        if (entry->repeat) {
            // Counts from the due time, not the run time, so lateness does not add up: every 10 ms
            // with 3 ms lateness runs at 13, 23 and 33 ms. Rescheduling before the callback lets
            // the callback cancel the timer.
            entry->dueMicros += entry->intervalMicros;
            entry->sequence = m_sequence++;
        } else {
            entry->active = false;
        }
        auto callback = entry->callback;
        callback();
    }
    // A callback may have moved the clock past the target through waitUntil().
    m_nowMicros = std::max(m_nowMicros, target);
}

void FakeClock::drawFrame() {
    // Taken out first, so a callback requested while these run waits for the next frame.
    auto callbacks = std::move(m_frameCallbacks);
    m_frameCallbacks.clear();
    for (auto& callback : callbacks) callback();
}

std::size_t FakeClock::activeTimerCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const auto& entry) { return entry->active; }));
}

}  // namespace zembrix::testing
