// Injects relative pointer motion through XTest at a fixed rate, the way a mouse
// with that report rate would move the pointer; each event is one raw report for
// XInput2. Usage: xtest_motion RATE_HZ DURATION_MS
// Prints the number of events sent and the rate achieved.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/e2e/x_pointer_driver.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RATE_HZ DURATION_MS\n", argv[0]);
        return 2;
    }
    const long rate = std::strtol(argv[1], nullptr, 10);
    const long durationMs = std::strtol(argv[2], nullptr, 10);
    if (rate <= 0 || rate > 100000 || durationMs <= 0) {
        std::fprintf(stderr, "xtest_motion: bad rate or duration\n");
        return 2;
    }
    quib::e2e::XPointerDriver driver;
    if (!driver.connected()) {
        std::fprintf(stderr, "xtest_motion: cannot open the display\n");
        return 1;
    }
    const int total = static_cast<int>(rate * durationMs / 1000);
    const auto start = std::chrono::steady_clock::now();
    driver.moveAtRate(total, static_cast<int>(rate));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("sent %d events in %.3f s: %.1f Hz\n", total, seconds, total / seconds);
    return 0;
}
