// Prints how long quib takes from process start to its first drawn frame, and its
// resident memory on the home screen, beside the same figures of a bare Qt window
// (bare_window.cpp) started alternately with it in the same run. Needs an X display.
//   startup_figures [runs] [--steps]
// QUIB=/path/to/quib measures another build of quib. With --steps quib prints its
// start-up steps (QUIB_STARTUP_STEPS=1), shown per run with the time since launch.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/quib_process.h"
#include "tests/e2e/x11_robot.h"
#include "tests/support/sample_spread.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both programs fill their window with this colour in their first frame.
constexpr std::uint32_t kBackground = 0x0D0D1A;
constexpr auto kSettleTime = std::chrono::seconds(2);

struct Program {
    std::string name;
    std::string executable;
    std::string caption;
};

struct Launch {
    double startMs = 0;
    double rssMiB = 0;
};

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

double millisSinceEpochOf(Clock::time_point time) {
    return std::chrono::duration<double, std::milli>(time.time_since_epoch()).count();
}

// quib's step lines carry the monotonic clock's reading ("(clock 1234.567 ms)"); this
// shows each with the time since the launcher started the process.
void printSteps(const std::vector<std::string>& lines, Clock::time_point launched) {
    const double launchedMs = millisSinceEpochOf(launched);
    for (const std::string& line : lines) {
        if (line.rfind("startup step:", 0) != 0) continue;
        const std::size_t clock = line.find("(clock ");
        const double at = clock == std::string::npos ? 0.0 : std::strtod(line.c_str() + clock + 7, nullptr);
        std::printf("  %7.1f ms since launch | %s\n", at - launchedMs, line.c_str() + 14);
    }
}

std::optional<Launch> launchOnce(quib::e2e::X11Robot& robot, const Program& program, bool steps) {
    quib::e2e::QuibProcess process{program.executable};
    if (steps) {
        process.addEnvironment("QUIB_STARTUP_STEPS=1");
        process.readErrorOutputToo();
    }
    const Clock::time_point launched = Clock::now();
    if (!process.start()) {
        std::fprintf(stderr, "startup_figures: %s: %s\n", program.name.c_str(), process.error().c_str());
        return std::nullopt;
    }
    // Looked for every millisecond, so that finding the window adds no delay of its own.
    const auto window = robot.findWindow(program.caption, 1, 1, std::chrono::seconds(15), std::chrono::milliseconds(1));
    if (!window) {
        std::fprintf(stderr, "startup_figures: %s showed no window\n", program.name.c_str());
        return std::nullopt;
    }
    // The first frame has been drawn once the background is on screen.
    const auto deadline = launched + std::chrono::seconds(10);
    for (;;) {
        const quib::e2e::Rect area = robot.windowRect(*window);
        if (robot.pixel(area.x + 5, area.y + 400) == kBackground) break;
        if (Clock::now() > deadline) {
            std::fprintf(stderr, "startup_figures: %s drew no first frame\n", program.name.c_str());
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Launch launch;
    launch.startMs = std::chrono::duration<double, std::milli>(Clock::now() - launched).count();
    std::this_thread::sleep_for(kSettleTime);
    launch.rssMiB = residentKilobytes(process.pid()) / 1024.0;
    robot.requestClose(*window);
    process.waitForExit(std::chrono::seconds(10));
    if (steps) printSteps(process.lines(), launched);
    return launch;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    bool steps = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--steps") == 0) {
            steps = true;
        } else {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    const char* quibPath = std::getenv("QUIB");
    const Program quibProgram{"quib", quibPath && *quibPath ? quibPath : QUIB_EXECUTABLE, "quib"};
    const Program bareProgram{"bare window", BARE_WINDOW_EXECUTABLE, "bare window"};

    quib::e2e::X11Robot robot;
    if (!robot.connected()) {
        std::fprintf(stderr, "startup_figures: no X display\n");
        return 1;
    }
    std::printf("quib: %s\n", quibProgram.executable.c_str());
    std::vector<double> quibMs, quibMiB, bareMs, bareMiB;
    for (int run = 0; run < runs; ++run) {
        // Each run starts the other program first, so that neither always comes second.
        const bool quibFirst = run % 2 == 0;
        std::optional<Launch> quib, bare;
        for (int turn = 0; turn < 2; ++turn) {
            if ((turn == 0) == quibFirst) {
                quib = launchOnce(robot, quibProgram, steps);
                if (!quib) return 1;
            } else {
                bare = launchOnce(robot, bareProgram, false);
                if (!bare) return 1;
            }
        }
        std::printf("run %d: quib %.1f ms, %.1f MiB | bare window %.1f ms, %.1f MiB\n", run + 1, quib->startMs,
                    quib->rssMiB, bare->startMs, bare->rssMiB);
        std::fflush(stdout);
        quibMs.push_back(quib->startMs);
        quibMiB.push_back(quib->rssMiB);
        bareMs.push_back(bare->startMs);
        bareMiB.push_back(bare->rssMiB);
    }
    using quib::testing::spreadOf;
    const auto qMs = spreadOf(quibMs), bMs = spreadOf(bareMs);
    const auto qMiB = spreadOf(quibMiB), bMiB = spreadOf(bareMiB);
    std::printf(
        "row: start to window shown (%d runs): quib median %.0f ms (%.0f–%.0f), bare window median %.0f ms "
        "(%.0f–%.0f), ratio %.2f\n",
        runs, qMs.median, qMs.min, qMs.max, bMs.median, bMs.min, bMs.max, qMs.median / bMs.median);
    std::printf(
        "row: resident memory on the home screen (%d runs): quib median %.1f MiB (%.1f–%.1f), bare window median "
        "%.1f MiB (%.1f–%.1f), ratio %.2f\n",
        runs, qMiB.median, qMiB.min, qMiB.max, bMiB.median, bMiB.min, bMiB.max, qMiB.median / bMiB.median);
    return 0;
}
