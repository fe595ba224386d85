// Measures the machine rather than quib: sleeps 1 ms at a time until it gets SIGTERM or
// SIGINT, and then prints how late those sleeps woke up. A measurement run beside it shows
// whether the whole machine stalled (both cores taken by something else, or the virtual
// machine itself held up) at the moments quib was late: no program on it can be on time
// by less than such a stall.
//
// Usage: wake_lateness LABEL   prints one "row: LABEL: ..." line on its way out.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

std::atomic<bool> g_stop{false};

void requestStop(int) { g_stop.store(true); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LABEL\n", argv[0]);
        return 2;
    }
    std::signal(SIGTERM, requestStop);
    std::signal(SIGINT, requestStop);

    using Clock = std::chrono::steady_clock;
    constexpr auto kSleep = std::chrono::milliseconds(1);
    constexpr double kStallMs = 5.0;
    long wakeUps = 0;
    long stalls = 0;
    double sumLateMs = 0.0;
    double worstLateMs = 0.0;
    while (!g_stop.load()) {
        const auto before = Clock::now();
        std::this_thread::sleep_for(kSleep);
        const double lateMs = std::chrono::duration<double, std::milli>(Clock::now() - before - kSleep).count();
        ++wakeUps;
        sumLateMs += lateMs;
        if (lateMs > worstLateMs) worstLateMs = lateMs;
        if (lateMs > kStallMs) ++stalls;
    }
    std::printf("row: %s: a 1 ms sleep woke up late by mean %.2f ms, worst %.2f ms; %ld of %ld over %.0f ms late\n",
                argv[1], wakeUps > 0 ? sumLateMs / static_cast<double>(wakeUps) : 0.0, worstLateMs, stalls, wakeUps,
                kStallMs);
    return 0;
}
