#pragma once

#include <memory>
#include <thread>

#include "zembrix/early_press_times.h"
#include "zembrix/stop_signal.h"
#include "zembrix/stopwatch.h"

namespace zembrix {

// Notes when each button and key press reaches the process, on a thread and an X
// connection of its own that get the server's raw input reports (XInput 2.1): it
// wakes once per press, where the toolkit's connection goes through its reader thread
// and then the UI thread, which may be busy. Stops when destroyed. Where the server
// has no XInput 2.1 nothing is noted and presses keep the UI thread's times.
class RawPressWatch {
public:
    RawPressWatch(const Stopwatch& stopwatch, EarlyPressTimes& times);
    ~RawPressWatch();
    RawPressWatch(const RawPressWatch&) = delete;
    RawPressWatch& operator=(const RawPressWatch&) = delete;

private:
    void run();

    const Stopwatch& m_stopwatch;
    EarlyPressTimes& m_times;
    StopSignal m_stop;
    std::thread m_thread;
};

}  // namespace zembrix
