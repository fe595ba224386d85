// Prints what the runner's raw capture counts when XTest motion is injected at
// known report rates, and the CPU time the capturing process uses. Needs an X
// display (DISPLAY).
//   raw_rate_figures [seconds per rate] [rate ...]     (default: 2 s; 125 500 1000 4000 8000 Hz)
// For each rate: reports injected and counted, the rate actually injected (the
// injector's own pacing), the median of the 100 ms windows as the capture's
// lists give them, the nearest standard rate to it, and the CPU time of the
// capturing process for the whole run (start-up included) and, after taking off
// what the same run without motion costs (the first row, rate 0), per second of motion.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <vector>

#include "tests/e2e/raw_capture_host_process.h"
// Xlib's macros clash with Qt's names: last.
#include "tests/e2e/x_pointer_driver.h"

namespace {

int nearestStandard(double hz) {
    int best = 125;
    for (const int rate : {250, 500, 1000, 2000, 4000, 8000}) {
        if (!(std::abs(hz - best) < std::abs(hz - rate))) best = rate;
    }
    return best;
}

// The 100 ms windows of a capture: pairs of consecutive five-period lists.
// Windows without counts (before and after the motion) are left out, and so is
// the first and the last window with counts, which the motion only partly covers.
double medianWindowHz(const std::vector<std::vector<int>>& events) {
    std::vector<long> windows;
    for (std::size_t i = 0; i + 1 < events.size(); i += 2) {
        long sum = 0;
        for (const int n : events[i]) sum += n;
        for (const int n : events[i + 1]) sum += n;
        windows.push_back(sum);
    }
    std::vector<long> active;
    for (const long w : windows) {
        if (w > 0) active.push_back(w);
    }
    if (active.size() > 2) active = std::vector<long>(active.begin() + 1, active.end() - 1);
    if (active.empty()) return 0;
    std::sort(active.begin(), active.end());
    return static_cast<double>(active[active.size() / 2]) * 10.0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const double seconds = argc > 1 ? std::max(0.5, std::atof(argv[1])) : 2.0;
    std::vector<int> rates;
    for (int i = 2; i < argc; ++i) rates.push_back(std::atoi(argv[i]));
    if (rates.empty()) rates = {125, 500, 1000, 4000, 8000};

    quib::e2e::XPointerDriver x;
    if (!x.connected()) {
        std::fprintf(stderr, "raw_rate_figures: no X display\n");
        return 1;
    }
    std::printf("%8s %9s %9s %12s %12s %9s %8s %16s\n", "rate_hz", "injected", "counted", "injected_hz", "median_hz",
                "nearest", "cpu_ms", "motion_cpu_ms/s");
    rates.insert(rates.begin(), 0);
    long idleCpuMillis = 0;
    for (const int rate : rates) {
        quib::e2e::RawCaptureHostProcess host;
        if (!host.waitForLine("capturing") || !host.waitForEvents(1)) {
            std::fprintf(stderr, "raw_rate_figures: the capture did not start\n%s\n",
                         host.errorOutput().toLocal8Bit().constData());
            return 1;
        }
        const int injected = static_cast<int>(std::lround(rate * seconds));
        QElapsedTimer timer;
        timer.start();
        if (rate > 0) {
            x.moveAtRate(injected, rate);
        } else {
            QThread::msleep(static_cast<unsigned long>(seconds * 1000));
        }
        const double injectedSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        host.waitFor([&](const std::string&) { return host.totalCount() >= injected; }, 5'000);
        host.waitForEvents(4);  // the tail of the motion and a few empty periods
        host.signal(SIGTERM);
        host.finish();
        const double median = medianWindowHz(host.events());
        if (rate == 0) idleCpuMillis = host.cpuMillis();
        std::printf("%8d %9d %9lld %12.1f %12.1f %9d %8ld %16.1f\n", rate, injected,
                    static_cast<long long>(host.totalCount()), injected / injectedSeconds, median,
                    rate > 0 ? nearestStandard(median) : 0, host.cpuMillis(),
                    static_cast<double>(host.cpuMillis() - idleCpuMillis) / injectedSeconds);
        std::fflush(stdout);
    }
    return 0;
}
