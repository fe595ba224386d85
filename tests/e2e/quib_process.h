#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quib::e2e {

// The real quib, started on the current display with a private home and data
// directory and no sound device; its standard output is read line by line.
class QuibProcess {
public:
    // A home of its own, removed when quib stops; or the given one, kept (so that
    // another quib can start on the same data).
    explicit QuibProcess(std::string executable, std::string home = {});
    ~QuibProcess();
    QuibProcess(const QuibProcess&) = delete;
    QuibProcess& operator=(const QuibProcess&) = delete;

    // Before start(): one more NAME=value for quib's environment; quib's standard
    // error read with its standard output.
    void addEnvironment(std::string assignment) { m_extraEnvironment.push_back(std::move(assignment)); }
    void readErrorOutputToo() { m_mergeErrorOutput = true; }

    bool start();
    bool running();
    std::string error() const { return m_error; }

    // The next unread line that begins with the prefix; earlier lines are skipped.
    std::optional<std::string> waitForLine(const std::string& prefix, std::chrono::milliseconds timeout);
    // Every line read so far.
    const std::vector<std::string>& lines() const { return m_lines; }

    // The exit code once the process has ended by itself; empty on timeout or a crash.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    pid_t pid() const { return m_pid; }
    void stop();

private:
    void readAvailable(int timeoutMs);
    int m_exitStatus = -1;  // waitpid status once reaped

    std::string m_executable;
    std::string m_home;
    bool m_ownsHome = true;
    pid_t m_pid = -1;
    int m_stdout = -1;
    std::string m_partial;
    std::vector<std::string> m_lines;
    std::size_t m_nextLine = 0;
    std::string m_error;
    std::vector<std::string> m_extraEnvironment;
    bool m_mergeErrorOutput = false;
};

}  // namespace quib::e2e
