/*
 * Launches quib as a child process with a rewritten environment and hands its output to the tests
 * line by line. A pipe carries the output, and no thread reads it: readAvailable drains it while
 * waitForLine or waitForExit wait. running() also reaps the child, setting m_pid to -1 and keeping
 * the status that waitForExit decodes. Call start() first; stop(), which the destructor calls too,
 * ends the child before it removes a temporary home.
 */
#include "tests/e2e/quib_process.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace quib::e2e {

// m_ownsHome tests the member m_home, since the parameter has been moved from by then. This relies
// on m_home being declared before m_ownsHome in the class.
QuibProcess::QuibProcess(std::string executable, std::string home)
    : m_executable(std::move(executable)), m_home(std::move(home)), m_ownsHome(m_home.empty()) {}

QuibProcess::~QuibProcess() { stop(); }

bool QuibProcess::start() {
    if (m_ownsHome) {
        char home[] = "/tmp/quib-e2e-home.XXXXXX";
        if (!mkdtemp(home)) {
            m_error = "cannot create a temporary home";
            return false;
        }
        m_home = home;
    }

    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        m_error = "cannot create a pipe";
        return false;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string value = *entry;
        // Inherited values are dropped rather than followed by a second entry, because a lookup
        // such as getenv usually takes the first match.
        if (value.rfind("HOME=", 0) == 0 || value.rfind("XDG_DATA_HOME=", 0) == 0 ||
            value.rfind("XDG_CONFIG_HOME=", 0) == 0 || value.rfind("SDL_AUDIODRIVER=", 0) == 0) {
            continue;
        }
        environment.push_back(value);
    }
    environment.push_back("HOME=" + m_home);
    environment.push_back("XDG_DATA_HOME=" + m_home + "/data");
    environment.push_back("XDG_CONFIG_HOME=" + m_home + "/config");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    environment.insert(environment.end(), m_extraEnvironment.begin(), m_extraEnvironment.end());
    std::vector<char*> envp;
    // These pointers borrow the strings' storage, so environment must be complete here and outlive
    // the spawn.
    for (auto& value : environment) envp.push_back(value.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (m_mergeErrorOutput) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    std::string program = m_executable;
    char* argv[] = {program.data(), nullptr};
    const int spawned = posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, the pipe can report end of file once the child's copies
    // are gone.
    close(pipeFds[1]);
    // posix_spawn returns the error number itself, so strerror gets that and not errno.
    if (spawned != 0) {
        close(pipeFds[0]);
        m_pid = -1;
        m_error = std::string("cannot start quib: ") + std::strerror(spawned);
        return false;
    }
    m_stdout = pipeFds[0];
    // Non-blocking mode lets the read loop in readAvailable stop at an empty pipe instead of
    // hanging there.
    fcntl(m_stdout, F_SETFL, fcntl(m_stdout, F_GETFL) | O_NONBLOCK);
    return true;
}

bool QuibProcess::running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        m_exitStatus = status;
        return false;
    }
    return true;
}

std::optional<int> QuibProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Reading while waiting keeps quib from blocking on a full pipe, which would stop it from
        // ever exiting.
        readAvailable(20);
    }
    if (m_exitStatus < 0 || !WIFEXITED(m_exitStatus)) return std::nullopt;
    return WEXITSTATUS(m_exitStatus);
}

void QuibProcess::readAvailable(int timeoutMs) {
    if (m_stdout < 0) return;
    pollfd descriptor{m_stdout, POLLIN, 0};
    if (poll(&descriptor, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(m_stdout, buffer, sizeof buffer);
        if (got <= 0) break;
        m_partial.append(buffer, static_cast<std::size_t>(got));
    }
    std::size_t newline = 0;
    // An unfinished last line stays in m_partial: "rea" followed by "dy\nx" gives the line "ready"
    // and leaves "x".
    while ((newline = m_partial.find('\n')) != std::string::npos) {
        m_lines.push_back(m_partial.substr(0, newline));
        m_partial.erase(0, newline + 1);
    }
}

std::optional<std::string> QuibProcess::waitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        while (m_nextLine < m_lines.size()) {
            // The index moves past lines that don't match as well, so a later call can't find
            // them.
            const std::string& line = m_lines[m_nextLine++];
            if (line.rfind(prefix, 0) == 0) return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        readAvailable(static_cast<int>(std::min<long long>(left.count(), 50)));
    }
}

void QuibProcess::stop() {
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        // Allows about two seconds (100 times 20 ms) for a normal exit before SIGKILL.
        for (int i = 0; i < 100 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    if (m_stdout >= 0) {
        close(m_stdout);
        m_stdout = -1;
    }
    if (m_ownsHome && !m_home.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
        // An empty m_home makes a second stop() skip the removal.
        m_home.clear();
    }
}

}  // namespace quib::e2e
