#pragma once

#include <QString>
#include <sys/types.h>

namespace quib::testing {

// A PulseAudio server of a test's own: a null sink at 48000 Hz and a socket in the
// test's directory, clients admitted without a cookie.
//
// It never outlives its test: the destructor kills it, it gets SIGKILL when the
// thread that started it ends (an abort or a kill of the test process included), and
// it quits by itself once it has had no client for a while. Its output goes to a log
// file, never to the test's own output: ctest waits for every holder of that pipe.
//
// It is started with fork() and exec, not QProcess: QProcess starts children with
// clone(CLONE_VM | CLONE_VFORK), which ThreadSanitizer does not follow, and from then
// on it misreads the locking in the whole process (reports races that cannot happen).
class PrivateSoundServer {
public:
    // Files go to `directory`, which must exist and outlive the server.
    explicit PrivateSoundServer(const QString& directory);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // Starts the server and waits until it takes clients. Answers why it does not
    // run, or an empty text when it does. Call it on a thread that outlives the server.
    QString start();
    // Kills the server (and anything it started) and reaps it. Does nothing when
    // it does not run.
    void kill();

    pid_t pid() const { return m_pid; }
    // For PULSE_SERVER.
    QString address() const { return QStringLiteral("unix:") + m_socket; }
    // For PULSE_CLIENTCONFIG: a client that never spawns a server of its own when
    // this one is gone.
    QString clientConfig() const { return m_clientConfig; }
    QString log() const;

private:
    QString m_socket;
    QString m_clientConfig;
    QString m_logFile;
    QString m_runtimeDir;
    QString m_home;
    pid_t m_pid = -1;
};

}  // namespace quib::testing
