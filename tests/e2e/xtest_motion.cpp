// Injects relative pointer motion through XTest at a fixed rate, the way a
// mouse with that report rate would move the pointer. Each event is one raw
// report for XInput2. Usage: xtest_motion RATE_HZ DURATION_MS
// Prints the number of events sent and the rate achieved.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long nowNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepUntil(long long deadline) {
    timespec at{};
    at.tv_sec = static_cast<time_t>(deadline / 1000000000LL);
    at.tv_nsec = static_cast<long>(deadline % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

}  // namespace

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
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xtest_motion: cannot open the display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "xtest_motion: the X server has no XTest extension\n");
        return 1;
    }

    const long long period = 1000000000LL / rate;
    const long long total = rate * durationMs / 1000;
    const long long start = nowNanos();
    for (long long i = 0; i < total; ++i) {
        // Absolute deadlines: a late wake-up sends the missed events at once, so the
        // count per 100 ms stays right even when the scheduler is slow.
        sleepUntil(start + i * period);
        XTestFakeRelativeMotionEvent(display, (i % 2 == 0) ? 1 : -1, 0, CurrentTime);
        XFlush(display);
    }
    XSync(display, False);
    const double seconds = static_cast<double>(nowNanos() - start) / 1e9;
    std::printf("sent %lld events in %.3f s: %.1f Hz\n", total, seconds, static_cast<double>(total) / seconds);
    XCloseDisplay(display);
    return 0;
}
