/*
 * Runs a PulseAudio server of its own for tests, with a null sink as output and a socket inside
 * the given directory. start() checks for the programs, writes the client files, spawns the server
 * and then polls with pactl until a client is really answered. m_pid ties the steps together: it
 * is positive while there is a server to kill, and both kill() and a failed start reset it to -1.
 * Functions that answer a QString return an empty one on success and the reason on failure.
 */
#include "tests/support/private_sound_server.h"

#include "tests/support/child_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/wait.h>

namespace quib::testing {
namespace {

// With no client for this long the server quits by itself: the last guard, should it
// ever escape both the destructor and the death signal.
constexpr int kExitIdleSeconds = 30;
// Checked only between attempts, so a start can overrun it: a client launched after 9.9 seconds
// may use its own 2 seconds, which ends the wait near 11.9.
constexpr int kStartTimeoutMs = 10000;
// A server that has accepted the connection answers a client within milliseconds.
constexpr int kClientTimeoutMs = 2000;
constexpr int kCookieBytes = 256;

std::string local(const QString& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

PrivateSoundServer::PrivateSoundServer(const QString& directory)
    : m_directory(directory),
      m_socket(QDir(directory).filePath(QStringLiteral("pulse.sock"))),
      m_clientConfig(QDir(directory).filePath(QStringLiteral("client.conf"))),
      m_cookie(QDir(directory).filePath(QStringLiteral("cookie"))),
      m_logFile(QDir(directory).filePath(QStringLiteral("pulse.log"))),
      m_runtimeDir(QDir(directory).filePath(QStringLiteral("runtime"))) {}

PrivateSoundServer::~PrivateSoundServer() { kill(); }

std::vector<std::pair<QByteArray, QByteArray>> PrivateSoundServer::clientEnvironment() const {
    return {
        {"PULSE_SERVER", address().toLocal8Bit()},
        {"PULSE_CLIENTCONFIG", m_clientConfig.toLocal8Bit()},
        {"PULSE_COOKIE", m_cookie.toLocal8Bit()},
        {"DISPLAY", {}},
    };
}

QString PrivateSoundServer::writeClientFiles() const {
    QFile config(m_clientConfig);
    // Without autospawn = no, a client that cannot reach this server could start another one by
    // itself.
    const QByteArray text = "autospawn = no\ncookie-file = " + m_cookie.toLocal8Bit() + '\n';
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write(text) != text.size()) {
        return QStringLiteral("cannot write %1").arg(m_clientConfig);
    }
    // The server admits anyone; a cookie of our own only keeps clients from making
    // one in $HOME.
    QFile cookie(m_cookie);
    if (!cookie.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        cookie.write(QByteArray(kCookieBytes, '\0')) != kCookieBytes) {
        return QStringLiteral("cannot write %1").arg(m_cookie);
    }
    return {};
}

QString PrivateSoundServer::start() {
    // A second call while a server is held does nothing.
    if (m_pid > 0) return {};
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) return QStringLiteral("pulseaudio is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
        return QStringLiteral("pactl is not installed");
    // The directory becomes XDG_RUNTIME_DIR, which is expected to be accessible to its owner
    // alone. mkpath() also succeeds when it already exists.
    if (!QDir().mkpath(m_runtimeDir) ||
        !QFile::setPermissions(m_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QStringLiteral("cannot make %1").arg(m_runtimeDir);
    }
    if (const QString failure = writeClientFiles(); !failure.isEmpty()) return failure;
    // spawnChild() appends, so an old log would otherwise turn up in this run's failure messages.
    QFile::remove(m_logFile);

    // Staying in the foreground keeps the server the direct child, so its pid can be waited for
    // and killed. With -n the default script is not loaded, which leaves just the two modules
    // named here. No shell is involved, so each --load text stays one argument despite its spaces.
    const pid_t child = spawnChild(
        {
            local(program),
            "--daemonize=no",
            "--system=false",
            "--use-pid-file=no",
            "-n",
            "--exit-idle-time=" + std::to_string(kExitIdleSeconds),
            "--load=module-null-sink sink_name=quib_test rate=48000",
            "--load=module-native-protocol-unix socket=" + local(m_socket) + " auth-anonymous=1",
        },
        {searchPathEntry(), "HOME=" + local(m_directory), "XDG_RUNTIME_DIR=" + local(m_runtimeDir)}, m_logFile);
    if (child < 0)
        return QStringLiteral("cannot start the server: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    m_pid = child;

    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!answersClient()) {
        // waitpid() has reaped the server here, so the pid is forgotten at once; a later kill()
        // could otherwise hit a process that reused the number.
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return QStringLiteral("the server ended at start:\n%1").arg(log());
        }
        if (deadline.hasExpired()) {
            kill();
            return QStringLiteral("the server did not answer a client at %1:\n%2").arg(m_socket, log());
        }
        QThread::msleep(20);
    }
    return {};
}

bool PrivateSoundServer::answersClient() const {
    // Saves starting a client while the server has not yet made its socket.
    if (!QFileInfo::exists(m_socket)) return false;
    std::vector<std::string> environment = {searchPathEntry(), "HOME=" + local(m_directory),
                                            "XDG_RUNTIME_DIR=" + local(m_runtimeDir)};
    for (const auto& [name, value] : clientEnvironment()) {
        // The child's environment starts from nothing, so leaving out an entry with an empty value
        // means the variable is unset for pactl.
        if (!value.isEmpty()) environment.push_back(name.toStdString() + '=' + value.toStdString());
    }
    // The client writes to the server's log, so its complaints also appear in the message of a
    // failed start. One that hangs is killed by waitForExit() and counts as no answer.
    const pid_t client =
        spawnChild({local(QStandardPaths::findExecutable(QStringLiteral("pactl"))), "info"}, environment, m_logFile);
    return client > 0 && waitForExit(client, kClientTimeoutMs) == 0;
}

void PrivateSoundServer::kill() {
    // Makes repeated calls harmless, such as the destructor's after a failed start, and keeps -1
    // from reaching killProcessGroup().
    if (m_pid <= 0) return;
    killProcessGroup(m_pid);
    m_pid = -1;
}

QString PrivateSoundServer::log() const {
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

}  // namespace quib::testing
