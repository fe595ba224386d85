#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quib::testing {

// A PulseAudio server of a test's own: a null sink at 48000 Hz and a socket in the
// test's directory, clients admitted without a cookie.
//
// It depends on nothing outside that directory: it runs with an environment of its
// own (its own home and runtime directory, no display, no session bus), so neither
// the user's files nor a shared sound server or bus next to it can change how it
// starts. A server that reaches a session bus on which another PulseAudio already
// holds the bus name quits right after it has opened its socket, for example.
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

    // Starts the server and waits until a client has connected to it and been
    // answered (an open socket alone does not show that). Answers why it does not
    // run, or an empty text when it does. Call it on a thread that outlives the server.
    QString start();
    // Kills the server (and anything it started) and reaps it. Does nothing when
    // it does not run.
    void kill();

    pid_t pid() const { return m_pid; }
    // For PULSE_SERVER.
    QString address() const { return QStringLiteral("unix:") + m_socket; }
    // The variables that make a PulseAudio client in this process use this server
    // and nothing else: its address, a client configuration that never spawns a
    // server and reads its cookie from the server's directory (not from $HOME), and
    // no display to read a server address from. An empty value means "unset".
    std::vector<std::pair<QByteArray, QByteArray>> clientEnvironment() const;
    QString log() const;

private:
    QString writeClientFiles() const;
    // Runs `pactl info` against the server: true when a client was served.
    bool answersClient() const;

    QString m_directory;
    QString m_socket;
    QString m_clientConfig;
    QString m_cookie;
    QString m_logFile;
    QString m_runtimeDir;
    pid_t m_pid = -1;
};

}  // namespace quib::testing
