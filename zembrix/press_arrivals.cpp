#include "zembrix/press_arrivals.h"

#include <algorithm>

namespace zembrix {
namespace {

// Enough for a burst of presses and key repeats between two handled events.
constexpr std::size_t kMaxPending = 64;

}  // namespace

void PressArrivals::noteArrival(const Press& press) { noteArrival(press, m_stopwatch.elapsedMicros()); }

void PressArrivals::noteArrival(const Press& press, std::int64_t micros) {
    // X reports a press for the device and again for the master device above it.
    if (m_lastNoted == press) return;
    m_lastNoted = press;
    const std::int64_t now = m_stopwatch.elapsedMicros();
    dropOlderThan(now - kMaxDelayMicros);
    if (m_arrivals.size() == kMaxPending) m_arrivals.pop_front();
    m_arrivals.push_back({press, std::min(micros, now)});
}

PressStamp PressArrivals::stampFor(const Press& press) {
    const std::int64_t now = m_stopwatch.elapsedMicros();
    dropOlderThan(now - kMaxDelayMicros);
    const auto latest = std::find_if(m_arrivals.rbegin(), m_arrivals.rend(),
                                     [&](const Arrival& arrival) { return arrival.press == press; });
    if (latest == m_arrivals.rend()) return {now, StampSource::handler};
    const std::int64_t micros = std::min(latest->micros, now);
    // Earlier arrivals of the same press never reached a handler: they are not
    // anyone's, and must not be taken by a later press that had no arrival.
    const auto consumed = latest.base();
    m_arrivals.erase(
        std::remove_if(m_arrivals.begin(), consumed, [&](const Arrival& arrival) { return arrival.press == press; }),
        consumed);
    return {micros, StampSource::arrival};
}

void PressArrivals::dropOlderThan(std::int64_t micros) {
    while (!m_arrivals.empty() && m_arrivals.front().micros < micros) m_arrivals.pop_front();
}

}  // namespace zembrix
