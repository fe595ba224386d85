#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "zembrix/press_arrivals.h"

namespace zembrix {

// Times at which presses reached the process on a path quicker than the UI thread's
// (a thread of its own that reads the window system's raw input reports), noted by
// that thread and taken on the UI thread when the same press comes through the
// toolkit's connection. A press is known by its kind, its code and the window
// system's event time; buttons by their kind and time alone, since the raw report
// numbers the device's button before the user's button map is applied.
class EarlyPressTimes {
public:
    // Enough for a burst of presses and key repeats between two handled ones.
    static constexpr std::size_t kMaxPending = 64;

    void note(PressKind kind, std::uint32_t code, std::uint32_t eventTime, std::int64_t micros);
    // The earliest noted time of this press, taken once; only a time no later than
    // `nowMicros` and at most PressArrivals::kMaxDelayMicros before it.
    std::optional<std::int64_t> take(PressKind kind, std::uint32_t code, std::uint32_t eventTime,
                                     std::int64_t nowMicros);
    std::size_t pendingCount();

private:
    struct Noted {
        PressKind kind;
        std::uint32_t code;
        std::uint32_t eventTime;
        std::int64_t micros;
    };

    std::mutex m_mutex;
    std::deque<Noted> m_noted;  // in the order noted
};

}  // namespace zembrix
