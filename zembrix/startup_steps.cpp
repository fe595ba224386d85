#include "zembrix/startup_steps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace zembrix::startup_steps {
namespace {

using Clock = std::chrono::steady_clock;

bool readEnabled() {
    const char* value = std::getenv("QUIB_STARTUP_STEPS");
    return value && *value && std::strcmp(value, "0") != 0;
}

// Resident memory in KiB as the kernel counts it; -1 where there is no /proc.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

double millisOf(Clock::time_point time) {
    return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

}  // namespace

bool enabled() {
    static const bool on = readEnabled();
    return on;
}

void mark(const char* name) {
    if (!enabled()) return;
    static Clock::time_point previous{};
    const Clock::time_point now = Clock::now();
    const double sincePrevious = previous == Clock::time_point{} ? 0.0 : millisOf(now) - millisOf(previous);
    const long rss = residentKilobytes();
    std::fprintf(stderr, "startup step: %-28s %8.2f ms  (clock %.3f ms)  rss %.1f MiB\n", name, sincePrevious,
                 millisOf(now), rss / 1024.0);
    std::fflush(stderr);
    // The reading of memory is not part of the next step.
    previous = Clock::now();
}

}  // namespace zembrix::startup_steps
