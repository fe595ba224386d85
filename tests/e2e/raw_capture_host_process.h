/*
 * Starts a child process in the constructor and collects its standard output line by line. Reading
 * happens inside waitFor (which waitForLine and waitForEvents call) and finish, so output moves
 * only while the caller waits. Both hand each line to take, which stores it and picks out the
 * count lists and the CPU time. The totals and lists therefore cover just the lines consumed so
 * far, not all the child has printed.
 */
#pragma once

// Runs raw_capture_host (or another program that prints the same lines) and reads
// what it prints.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <csignal>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace quib::e2e {

class RawCaptureHostProcess {
public:
#ifdef RAW_CAPTURE_HOST
    explicit RawCaptureHostProcess(QStringList arguments = {},
                                   QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
        : RawCaptureHostProcess(QStringLiteral(RAW_CAPTURE_HOST), std::move(arguments), std::move(environment)) {}
#endif
    RawCaptureHostProcess(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& environment) {
        m_process.setProcessEnvironment(environment);
        // Keeps error text out of the parsed lines; errorOutput reads it separately.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(program, arguments);
        // The result is not checked here: after a failed start the state is NotRunning, so the
        // first waitFor returns false.
        m_process.waitForStarted(10'000);
    }
    // A test that leaves early on a failed assertion must not leave its child running.
    ~RawCaptureHostProcess() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5'000);
        }
    }
    RawCaptureHostProcess(const RawCaptureHostProcess&) = delete;
    RawCaptureHostProcess& operator=(const RawCaptureHostProcess&) = delete;

    // Reads lines until one satisfies the condition; false at the deadline or
    // when the process has ended.
    bool waitFor(const std::function<bool(const std::string&)>& condition, int timeoutMs = 10'000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            // Drains buffered lines before looking at the state, so the last output of an ended
            // process can still match.
            while (m_process.canReadLine()) {
                std::string line = m_process.readLine().trimmed().toStdString();
                // Taken before the test, so a condition may use totalCount() or lines() with this
                // line included.
                take(line);
                // Later lines stay buffered for the next wait.
                if (condition(line)) return true;
            }
            if (m_process.state() == QProcess::NotRunning) return false;
            m_process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 200)));
        }
        return false;
    }

    bool waitForLine(const std::string& wanted, int timeoutMs = 10'000) {
        return waitFor([&](const std::string& line) { return line == wanted; }, timeoutMs);
    }

    // Waits for the next count lists, n of them.
    bool waitForEvents(int n, int timeoutMs = 10'000) {
        int seen = 0;
        // Other lines leave the counter alone, and lists consumed by earlier waits do not count.
        return waitFor([&](const std::string& line) { return line.rfind("counts", 0) == 0 && ++seen == n; }, timeoutMs);
    }

    // One command on the process's standard input.
    void write(const char* command) {
        m_process.write(command);
        // Without a running event loop, QProcess sends its buffered bytes during waits like this.
        m_process.waitForBytesWritten(1'000);
    }

    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }

    // Waits for the end and reads the rest of the output.
    bool finish(int timeoutMs = 10'000) {
        const bool ended = m_process.waitForFinished(timeoutMs);
        while (m_process.canReadLine()) take(m_process.readLine().trimmed().toStdString());
        return ended;
    }

    QProcess& process() { return m_process; }
    const std::vector<std::vector<int>>& events() const { return m_events; }
    std::int64_t totalCount() const {
        std::int64_t total = 0;
        for (const auto& event : m_events) {
            for (const int count : event) total += count;
        }
        return total;
    }
    // Every line read so far, in order.
    const std::vector<std::string>& lines() const { return m_lines; }
    long cpuMillis() const { return m_cpuMillis; }
    // Reading empties the buffer, so a second call returns only newer text.
    QString errorOutput() { return QString::fromUtf8(m_process.readAllStandardError()); }

private:
    void take(const std::string& line) {
        m_lines.push_back(line);
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "counts") {
            std::vector<int> counts;
            // "counts 3 0 2" is stored as {3, 0, 2} and adds 5 to totalCount.
            for (int n = 0; in >> n;) counts.push_back(n);
            m_events.push_back(counts);
        } else if (word == "cpu_ms") {
            in >> m_cpuMillis;
        }
    }

    QProcess m_process;
    std::vector<std::string> m_lines;
    std::vector<std::vector<int>> m_events;
    // Stays -1 until a cpu_ms line has been read.
    long m_cpuMillis = -1;
};

}  // namespace quib::e2e
