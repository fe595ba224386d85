/*
 * Pairs a press noted on one thread with the same press handled later on another, through one
 * mutex-guarded queue.
 */
#include "zembrix/early_press_times.h"

#include <algorithm>

namespace zembrix {

void EarlyPressTimes::note(PressKind kind, std::uint32_t code, std::uint32_t eventTime, std::int64_t micros) {
    const std::lock_guard lock(m_mutex);
    // When full, the oldest entry makes room, so presses that are never taken cannot grow the
    // queue.
    if (m_noted.size() == kMaxPending) m_noted.pop_front();
    m_noted.push_back({kind, code, eventTime, micros});
}

std::optional<std::int64_t> EarlyPressTimes::take(PressKind kind, std::uint32_t code, std::uint32_t eventTime,
                                                  std::int64_t nowMicros) {
    const std::lock_guard lock(m_mutex);
    const auto oldest = nowMicros - PressArrivals::kMaxDelayMicros;
    // Stale entries go first, whatever their press, so an old time cannot match; one exactly at
    // the limit stays.
    m_noted.erase(std::remove_if(m_noted.begin(), m_noted.end(), [&](const Noted& n) { return n.micros < oldest; }),
                  m_noted.end());
    // The queue is in noting order, so the first match is the earliest; later duplicates stay
    // queued.
    const auto match = std::find_if(m_noted.begin(), m_noted.end(), [&](const Noted& n) {
        return n.kind == kind && n.eventTime == eventTime && (kind == PressKind::button || n.code == code) &&
               n.micros <= nowMicros;
    });
    if (match == m_noted.end()) return std::nullopt;
    const std::int64_t micros = match->micros;
    m_noted.erase(match);
    return micros;
}

std::size_t EarlyPressTimes::pendingCount() {
    const std::lock_guard lock(m_mutex);
    return m_noted.size();
}

}  // namespace zembrix
