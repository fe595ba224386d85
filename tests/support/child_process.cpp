/*
 * Starts test programs with fork() and execve(), waits for them and kills them as a group. The pid
 * that spawnChild() answers stays valid until the child is reaped, which waitForExit() or
 * killProcessGroup() does; after that the number may belong to another process and must not be
 * passed in again.
 */
#include "tests/support/child_process.h"

#include <QDeadlineTimer>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quib::testing {
namespace {

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& string : strings) result.push_back(string.data());
    result.push_back(nullptr);
    return result;
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

pid_t spawnChild(std::vector<std::string> arguments, std::vector<std::string> environment, const QString& logFile) {
    // Everything the child needs is made here: between fork() and exec it may only
    // make system calls.
    std::vector<char*> argv = pointers(arguments);
    std::vector<char*> envp = pointers(environment);
    const int input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output = ::open(logFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (input < 0 || output < 0) {
        const int error = errno;
        if (input >= 0) ::close(input);
        if (output >= 0) ::close(output);
        errno = error;
        return -1;
    }
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        // The death signal covers only a parent that ends after prctl(), so the pid taken before
        // fork() is compared to catch one that ended earlier.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(126);
        ::dup2(input, STDIN_FILENO);
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The cleanup calls below may overwrite errno, which the caller needs when fork() failed.
    const int error = errno;
    ::close(input);
    ::close(output);
    if (child > 0) ::setpgid(child, child);  // either side may get there first
    errno = error;
    return child;
}

int waitForExit(pid_t child, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    int status = 0;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // An interrupted call is retried; any other failure, such as a child already reaped, ends
        // the wait.
        if (ended < 0 && errno != EINTR) return -1;
        if (deadline.hasExpired()) {
            killProcessGroup(child);
            return -1;
        }
        QThread::msleep(5);
    }
}

void killProcessGroup(pid_t child) {
    // Needs a positive pid, as kill() gives zero and negative numbers a wider meaning. The second
    // call covers a child whose group cannot be signalled.
    if (::kill(-child, SIGKILL) != 0) ::kill(child, SIGKILL);
    reap(child);
}

std::string searchPathEntry() {
    const char* path = std::getenv("PATH");
    return std::string("PATH=") + (path != nullptr && *path != '\0' ? path : "/usr/bin:/bin");
}

}  // namespace quib::testing
