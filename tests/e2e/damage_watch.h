#pragma once

#include <chrono>
#include <optional>
#include <string>

struct _XDisplay;

namespace quib::e2e {

// Tells when a window's contents have changed on the screen: the X server reports each
// drawing into the window (the Damage extension) on a connection of its own. It sends
// the report as it starts the drawing, so the watch then makes a round trip: its answer
// comes once the drawing is done. A robot that grabs the pixels after such a report
// knows that what it sees was on the screen no later than that; polling alone would only
// know "between two grabs".
class DamageWatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit DamageWatch(unsigned long window);  // on the display named by DISPLAY
    ~DamageWatch();
    DamageWatch(const DamageWatch&) = delete;
    DamageWatch& operator=(const DamageWatch&) = delete;

    // False where the server has no Damage extension (or no display): then nothing is reported.
    bool available() const { return m_damage != 0; }
    std::string error() const { return m_error; }

    // Reads the reports that have come in, waiting up to `timeout` for one when none has
    // since the last reset. Answers when the first drawing reported since the reset was
    // on the screen, if any was reported.
    std::optional<Clock::time_point> wait(std::chrono::microseconds timeout);
    // Forgets the reports read so far: the next wait looks for a new drawing.
    void reset() { m_drawnSinceReset.reset(); }

private:
    bool drain();

    _XDisplay* m_display = nullptr;
    unsigned long m_damage = 0;
    int m_eventBase = 0;
    std::optional<Clock::time_point> m_drawnSinceReset;
    std::string m_error;
};

}  // namespace quib::e2e
