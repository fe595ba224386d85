/*
 * Runs callbacks from the Qt event loop. Each timer handle owns its QTimer, so dropping the handle
 * stops the timer. After-frame callbacks go to the frame timings instead and return no handle to
 * cancel them by.
 */
#include "zembrix/qt_scheduler.h"

#include <QTimer>

#include "zembrix/frame_timings.h"

namespace zembrix {
namespace {

class QtTimer final : public Timer {
public:
    QtTimer(std::chrono::milliseconds interval, bool repeat, Scheduler::Callback callback)
        : m_callback(std::move(callback)) {
        // Qt's default coarse timers may be off by 5 percent of the interval, which is 50 ms in a
        // second.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(!repeat);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            // Copy first: the callback may destroy this timer.
            auto callback = m_callback;
            callback();
        });
        m_timer.start(interval);
    }

    void cancel() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    Scheduler::Callback m_callback;
};

}  // namespace

TimerPtr QtScheduler::singleShot(std::chrono::milliseconds delay, Callback callback) {
    return std::make_unique<QtTimer>(delay, false, std::move(callback));
}

TimerPtr QtScheduler::periodic(std::chrono::milliseconds interval, Callback callback) {
    return std::make_unique<QtTimer>(interval, true, std::move(callback));
}

void QtScheduler::afterNextFrame(Callback callback) { m_frames.runAfterNextFrame(std::move(callback)); }

}  // namespace zembrix
