#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace quib::testing {

// Makes sure a Qt application object exists, so that results posted to the UI
// thread can be delivered. Kept until the test process ends.
inline void ensureQtApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "quib_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// Runs the event loop until the condition holds or the deadline passes (work on
// other threads delivers its results through the loop). Answers the condition.
inline bool processEventsUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a stretch of real time (for audio that must play for a while).
inline void processEventsFor(int millis) {
    QDeadlineTimer deadline(millis);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

}  // namespace quib::testing
