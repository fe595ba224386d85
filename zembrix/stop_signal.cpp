/*
 * Signals a stop through a pipe whose written byte is never read here, so the read end stays
 * readable afterwards.
 */
#include "zembrix/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zembrix {

StopSignal::StopSignal() {
    if (pipe2(m_pipe, O_CLOEXEC) != 0) m_pipe[0] = m_pipe[1] = -1;
}

StopSignal::~StopSignal() {
    for (const int fd : m_pipe) {
        if (fd >= 0) close(fd);
    }
}

void StopSignal::raise() {
    const char stop = 0;
    // Retries only when a signal interrupted the write.
    while (m_pipe[1] >= 0 && write(m_pipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
}

}  // namespace zembrix
