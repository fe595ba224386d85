#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "zembrix/stop_signal.h"

struct _XDisplay;

namespace quib::e2e {

// Tells when a window's contents have changed on the screen: the X server reports each
// drawing into the window (the Damage extension) on a connection of its own, read by a
// thread of its own, so that a report is timed when it comes and not when the robot,
// busy grabbing pixels, next looks. The server sends the report as it starts the
// drawing, so the thread then makes a round trip: its answer comes once the drawing is
// done. A robot that grabs the pixels after such a report knows that what it sees was on
// the screen no later than that; polling alone would only know "between two grabs".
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

    // When the first drawing since the last call was on the screen, waiting up to
    // `timeout` for one when there was none; each drawing is answered once.
    std::optional<Clock::time_point> wait(std::chrono::microseconds timeout);

private:
    void run();

    _XDisplay* m_display = nullptr;
    unsigned long m_damage = 0;
    int m_eventBase = 0;
    std::string m_error;
    zembrix::StopSignal m_stop;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_drawn;
    std::optional<Clock::time_point> m_firstUnanswered;
};

}  // namespace quib::e2e
