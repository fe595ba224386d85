// Prints how long quib takes from process start to its first drawn frame, and its
// resident memory on the home screen. Needs an X display (DISPLAY).
//   startup_figures [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/quib_process.h"
#include "tests/e2e/x11_robot.h"

namespace {

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    quib::e2e::X11Robot robot;
    if (!robot.connected()) {
        std::fprintf(stderr, "startup_figures: no X display\n");
        return 1;
    }
    std::vector<double> startMs;
    std::vector<long> rssKb;
    for (int run = 0; run < runs; ++run) {
        quib::e2e::QuibProcess quib{QUIB_EXECUTABLE};
        const auto started = std::chrono::steady_clock::now();
        if (!quib.start()) return 1;
        const auto window = robot.findWindow("quib", 1, 1, std::chrono::seconds(15));
        if (!window) return 1;
        // The first frame has been drawn once the app's background is on screen.
        const auto deadline = started + std::chrono::seconds(10);
        for (;;) {
            const quib::e2e::Rect area = robot.windowRect(*window);
            if (robot.pixel(area.x + 5, area.y + 400) == 0x0D0D1A) break;
            if (std::chrono::steady_clock::now() > deadline) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        startMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        std::this_thread::sleep_for(std::chrono::seconds(2));  // settle on the home screen
        rssKb.push_back(residentKilobytes(quib.pid()));
        robot.requestClose(*window);
        quib.waitForExit(std::chrono::seconds(10));
    }
    std::sort(startMs.begin(), startMs.end());
    std::sort(rssKb.begin(), rssKb.end());
    std::printf("start-up to first drawn frame over %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", runs,
                startMs[startMs.size() / 2], startMs.front(), startMs.back());
    std::printf("resident memory on the home screen: median %.1f MiB (min %.1f, max %.1f)\n",
                rssKb[rssKb.size() / 2] / 1024.0, rssKb.front() / 1024.0, rssKb.back() / 1024.0);
    return 0;
}
