#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "zembrix/stopwatch.h"

namespace zembrix {

// Which press: a mouse button or a key. Buttons are numbered as below on every
// platform; keys carry the platform's scan code, as the key event reports it.
enum class PressKind { button, key };
enum class PressButton : std::uint32_t { left = 1, right, middle, back, forward };

struct Press {
    PressKind kind = PressKind::button;
    std::uint32_t code = 0;
    // The native top-level window the press went to.
    std::uint64_t window = 0;
    // The window system's own time of the event (milliseconds, wrapping), which
    // Qt hands on as the event's timestamp: it tells two presses of one button apart.
    std::uint32_t eventTime = 0;

    friend bool operator==(const Press&, const Press&) = default;
};

// Where a press's time came from: its arrival in the process, or the handler
// that received it (when no arrival of this press was seen).
enum class StampSource { arrival, handler };

struct PressStamp {
    std::int64_t micros = 0;  // stopwatch reading
    StampSource source = StampSource::handler;
};

// Arrival times of presses, noted where the input first reaches the process and
// handed to the handler that receives the same press. A press noted twice in a row
// (the same kind, code, window and event time) is one press reported twice, and keeps
// its first arrival. A handler gets the latest
// arrival of its own press (same kind, code, window and event time) from the short window
// before its own time, and only once; arrivals older than that, or of presses
// that went elsewhere, are never handed out. Without one the handler's own time
// is the stamp. Both times come from the same stopwatch.
class PressArrivals {
public:
    static constexpr std::int64_t kMaxDelayMicros = 100'000;

    explicit PressArrivals(const Stopwatch& stopwatch) : m_stopwatch(stopwatch) {}

    // A press reached the process now, or at `micros` when it was seen there earlier
    // (a stopwatch reading; one later than now counts as now).
    void noteArrival(const Press& press);
    void noteArrival(const Press& press, std::int64_t micros);
    const Stopwatch& stopwatch() const { return m_stopwatch; }
    // The time of the press a handler is receiving now.
    PressStamp stampFor(const Press& press);

    std::size_t pendingCount() const { return m_arrivals.size(); }

private:
    struct Arrival {
        Press press;
        std::int64_t micros = 0;
    };
    void dropOlderThan(std::int64_t micros);

    const Stopwatch& m_stopwatch;
    std::deque<Arrival> m_arrivals;  // in arrival order
    std::optional<Press> m_lastNoted;
};

// Notes the arrival of each press on the window system's connection while it
// lives. One backend per window system; none where the platform has no native
// events to watch (listenForPresses then answers null and handlers keep their
// own times).
class PressListener {
public:
    virtual ~PressListener() = default;
};
std::unique_ptr<PressListener> listenForPresses(PressArrivals& arrivals);

}  // namespace zembrix
