#pragma once

#include <QStringList>
#include <memory>

#include "zembrix/frame_timings.h"
#include "zembrix/message_bus.h"
#include "zembrix/platform_info.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/qt_scheduler.h"
#include "zembrix/stopwatch.h"

class QWidget;

namespace zembrix {

class EngineWindow;
class WindowManager;

// What the runner's window hands to the application: the clock, timers, frame
// timings, window management and the place where the app puts its root widget.
class Engine {
public:
    explicit Engine(EngineWindow& window);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Stopwatch& stopwatch() { return m_stopwatch; }
    // Arrival times of mouse and key presses, on the stopwatch's time base.
    PressArrivals& pressArrivals() { return m_pressArrivals; }
    Scheduler& scheduler() { return m_scheduler; }
    FrameTimings& frameTimings() { return m_frames; }
    WindowManager& windowManager() { return *m_windowManager; }
    // The bus between the runner (platformSide) and the app (appSide).
    MessageBus& messageBus() { return m_messageBus; }
    PlatformInfo platformInfo() const;

    void setRootWidget(QWidget* root);

private:
    EngineWindow& m_window;
    SteadyStopwatch m_stopwatch;
    FrameTimings m_frames;
    QtScheduler m_scheduler{m_frames};
    PressArrivals m_pressArrivals{m_stopwatch};
    std::unique_ptr<PressListener> m_pressListener;
    std::unique_ptr<WindowManager> m_windowManager;
    MessageBus m_messageBus;
};

}  // namespace zembrix
