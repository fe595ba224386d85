#include "tests/support/private_sound_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quib::testing {
namespace {

// With no client for this long the server quits by itself: the last guard, should it
// ever escape both the destructor and the death signal.
constexpr int kExitIdleSeconds = 30;
constexpr int kStartTimeoutMs = 10000;

std::string local(const QString& text) { return text.toLocal8Bit().toStdString(); }

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& string : strings) result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

PrivateSoundServer::PrivateSoundServer(const QString& directory)
    : m_socket(QDir(directory).filePath(QStringLiteral("pulse.sock"))),
      m_clientConfig(QDir(directory).filePath(QStringLiteral("client.conf"))),
      m_logFile(QDir(directory).filePath(QStringLiteral("pulse.log"))),
      m_runtimeDir(QDir(directory).filePath(QStringLiteral("runtime"))),
      m_home(directory) {}

PrivateSoundServer::~PrivateSoundServer() { kill(); }

QString PrivateSoundServer::start() {
    if (m_pid > 0) return {};
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) return QStringLiteral("pulseaudio is not installed");
    if (!QDir().mkpath(m_runtimeDir) ||
        !QFile::setPermissions(m_runtimeDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QStringLiteral("cannot make %1").arg(m_runtimeDir);
    }
    QFile config(m_clientConfig);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) || config.write("autospawn = no\n") < 0) {
        return QStringLiteral("cannot write %1").arg(m_clientConfig);
    }
    config.close();

    // Everything the child needs is made here: between fork() and exec it may only
    // make system calls.
    std::vector<std::string> arguments = {
        local(program),
        "--daemonize=no",
        "--system=false",
        "--use-pid-file=no",
        "-n",
        "--exit-idle-time=" + std::to_string(kExitIdleSeconds),
        "--load=module-null-sink sink_name=quib_test rate=48000",
        "--load=module-native-protocol-unix socket=" + local(m_socket) + " auth-anonymous=1",
    };
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        if (entry.starts_with("XDG_RUNTIME_DIR=") || entry.starts_with("HOME=")) continue;
        environment.push_back(entry);
    }
    environment.push_back("XDG_RUNTIME_DIR=" + local(m_runtimeDir));
    environment.push_back("HOME=" + local(m_home));
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);

    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = ::open(local(m_logFile).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (input < 0 || output < 0) {
        if (input >= 0) ::close(input);
        if (output >= 0) ::close(output);
        return QStringLiteral("cannot open the server's log %1").arg(m_logFile);
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Its own process group, so that kill() reaches whatever it starts; and
        // SIGKILL as soon as the thread that started it is gone, however that happens.
        ::setpgid(0, 0);
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(126);
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(input);
    ::close(output);
    if (child < 0) return QStringLiteral("fork failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    ::setpgid(child, child);  // either side may get there first
    m_pid = child;

    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!QFileInfo::exists(m_socket)) {
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return QStringLiteral("the server ended at start:\n%1").arg(log());
        }
        if (deadline.hasExpired()) {
            kill();
            return QStringLiteral("the server did not open %1:\n%2").arg(m_socket, log());
        }
        QThread::msleep(10);
    }
    return {};
}

void PrivateSoundServer::kill() {
    if (m_pid <= 0) return;
    if (::kill(-m_pid, SIGKILL) != 0) ::kill(m_pid, SIGKILL);
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
}

QString PrivateSoundServer::log() const {
    QFile file(m_logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

}  // namespace quib::testing
