#pragma once

namespace zembrix {

// Tells a thread that waits in poll() to stop: the thread polls fd() beside its own
// descriptors, and raise() makes fd() readable. POSIX only.
class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    // False when no pipe could be made: a thread must then not be started.
    bool valid() const { return m_pipe[0] >= 0; }
    int fd() const { return m_pipe[0]; }
    void raise();

private:
    int m_pipe[2] = {-1, -1};
};

}  // namespace zembrix
