#pragma once

#include <QElapsedTimer>
#include <cstdint>

namespace zembrix {

// A monotonic clock read in microseconds. Production code uses SteadyStopwatch;
// tests use a fake that only moves when they advance it.
class Stopwatch {
public:
    virtual ~Stopwatch() = default;
    virtual std::int64_t elapsedMicros() const = 0;
    std::int64_t elapsedMillis() const { return elapsedMicros() / 1000; }
    // Returns once the clock has reached the time, without giving up the thread: for the
    // last fraction of a millisecond before a deadline that a timer cannot hit.
    virtual void waitUntil(std::int64_t micros) const = 0;
};

class SteadyStopwatch final : public Stopwatch {
public:
    SteadyStopwatch() { m_timer.start(); }
    std::int64_t elapsedMicros() const override { return m_timer.nsecsElapsed() / 1000; }
    void waitUntil(std::int64_t micros) const override {
        while (elapsedMicros() < micros) {
        }
    }

private:
    QElapsedTimer m_timer;
};

}  // namespace zembrix
