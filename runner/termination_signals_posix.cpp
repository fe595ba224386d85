#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "runner/termination_signals.h"

namespace quib::runner {
namespace {

// The self-pipe: the signal handler only writes a byte; the event loop reads it.
int signalPipe[2] = {-1, -1};

// Set by the first request; a second one ends the process at once (a quit that
// hangs can still be cut short; the next start restores what it left changed).
volatile std::sig_atomic_t quitRequested = 0;

extern "C" void onTerminationSignal(int number) {
    if (quitRequested) {
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    quitRequested = 1;
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void quitOnTerminationRequests() {
    if (signalPipe[0] >= 0) return;
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char buffer[64];
        while (read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        // exit() rather than quit(): nothing may veto it.
        QCoreApplication::exit(0);
    });

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

}  // namespace quib::runner
