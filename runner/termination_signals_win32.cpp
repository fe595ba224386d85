#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>

#include <windows.h>

#include "runner/termination_signals.h"

namespace quib::runner {
namespace {

// Runs on a thread of the console: asks the main thread to quit.
// A second request ends the process at once, as a second signal does elsewhere.
std::atomic<bool> quitRequested{false};

BOOL WINAPI onConsoleControl(DWORD type) {
    if (quitRequested.exchange(true)) TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return FALSE;
    QMetaObject::invokeMethod(
        application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // For a closing console the process ends as soon as this handler returns;
    // waiting here lets the main thread finish (the process then exits from main).
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void quitOnTerminationRequests() { SetConsoleCtrlHandler(&onConsoleControl, TRUE); }

}  // namespace quib::runner
