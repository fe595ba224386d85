// Plays the latency test in the real quib as a robot with a fixed reaction delay
// and prints how far quib's recorded reactions are from that delay.
//
//   latency_robot <quib> [--rounds N] [--delay-ms D] [--home DIR]   measure: N sessions
//       of Visual + Mouse and Visual + Keyboard (5 trials each per session); each
//       session's stored reactions are printed as "session N: TITLE: MS MS ...";
//       quib runs on the data in DIR when given
//   latency_robot <quib> --screenshots DIR             save pictures of every view
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/latency_robot.h"

using namespace quib::e2e;
using namespace std::chrono_literals;

namespace {

struct Summary {
    int count = 0;
    double mean = 0;
    double sd = 0;
    double min = 0;
    double max = 0;
};

Summary summarise(const std::vector<double>& values) {
    Summary s;
    s.count = static_cast<int>(values.size());
    if (values.empty()) return s;
    s.min = s.max = values[0];
    double sum = 0;
    for (double v : values) {
        sum += v;
        s.min = std::min(s.min, v);
        s.max = std::max(s.max, v);
    }
    s.mean = sum / s.count;
    double squares = 0;
    for (double v : values) squares += (v - s.mean) * (v - s.mean);
    s.sd = s.count > 1 ? std::sqrt(squares / (s.count - 1)) : 0.0;
    return s;
}

int fail(LatencyRobot& robot) {
    const std::string picture = "/tmp/latency_robot_failure.png";
    robot.screenshot(picture);
    std::fprintf(stderr, "latency_robot: %s (the window as it was: %s)\n", robot.error().c_str(), picture.c_str());
    return 1;
}

int measure(LatencyRobot& robot, int rounds, std::chrono::microseconds delay) {
    if (!robot.selectRows({1, 2}) || !robot.pressStart()) return fail(robot);
    std::vector<TrialMeasure> measures;
    for (int round = 1; round <= rounds; ++round) {
        if (round > 1 && !robot.restartFromResults()) return fail(robot);
        LatencyRobot::VariantRun mouse{Answer::mouse, false, delay, {}, {}, false};
        LatencyRobot::VariantRun keyboard{Answer::keyboard, false, delay, {}, {}, false};
        if (!robot.pressBeginOrContinue() || !robot.runVariant(mouse, measures)) return fail(robot);
        std::this_thread::sleep_for(1s);  // the follow-up pause and the cross-fade
        if (!robot.pressBeginOrContinue() || !robot.runVariant(keyboard, measures)) return fail(robot);
        const auto results = robot.readResults();
        if (!results) return fail(robot);
        for (const auto& [title, reactions] : *results) {
            std::printf("session %d: %s:", round, title.c_str());
            for (int ms : reactions) std::printf(" %d", ms);
            std::printf("\n");
        }
        std::this_thread::sleep_for(400ms);
    }
    std::vector<double> mouseErrors, keyboardErrors;
    std::printf("%-9s %12s %12s %10s  %s\n", "input", "robot (ms)", "quib (ms)", "error (ms)", "stamp");
    for (const auto& m : measures) {
        std::printf("%-9s %12.3f %12.3f %10.3f  %s\n", m.answer == Answer::mouse ? "mouse" : "keyboard", m.robotDelayMs,
                    m.recordedMs, m.errorMs(), m.stamp.c_str());
        (m.answer == Answer::mouse ? mouseErrors : keyboardErrors).push_back(m.errorMs());
    }
    for (const auto& [name, errors] : {std::pair{"mouse", mouseErrors}, std::pair{"keyboard", keyboardErrors}}) {
        const Summary s = summarise(errors);
        std::printf("%s: %d trials, error mean %.2f ms, sd %.2f ms, min %.2f ms, max %.2f ms\n", name, s.count, s.mean,
                    s.sd, s.min, s.max);
    }
    return 0;
}

int screenshots(LatencyRobot& robot, const std::string& dir) {
    const std::vector<std::chrono::microseconds> human{231ms, 245ms, 210ms, 199ms, 260ms};
    const std::vector<std::chrono::microseconds> ears{188ms, 204ms, 176ms, 221ms, 193ms};
    if (!robot.selectRows({1, 2, 3, 4})) return fail(robot);
    robot.screenshot(dir + "/latency-idle.png");
    if (!robot.pressStart()) return fail(robot);
    robot.screenshot(dir + "/latency-interstitial.png");
    std::vector<TrialMeasure> measures;
    const LatencyRobot::VariantRun runs[] = {
        {Answer::mouse, false, 200ms, human, dir + "/latency-running", true},
        {Answer::keyboard, false, 200ms, {214ms, 238ms, 205ms, 226ms, 219ms}, {}, false},
        {Answer::mouse, true, 200ms, ears, dir + "/latency-running-audio", false},
        {Answer::keyboard, true, 200ms, {201ms, 185ms, 213ms, 197ms, 208ms}, {}, false},
    };
    bool first = true;
    for (const auto& run : runs) {
        if (!first) {
            std::this_thread::sleep_for(1s);
            if (&run == &runs[1]) robot.screenshot(dir + "/latency-interstitial-next.png");
        }
        first = false;
        if (!robot.pressBeginOrContinue() || !robot.runVariant(run, measures)) return fail(robot);
    }
    if (!robot.readResults()) return fail(robot);
    std::this_thread::sleep_for(600ms);
    robot.screenshot(dir + "/latency-results.png");
    std::printf("screenshots saved in %s\n", dir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <quib> [--rounds N] [--delay-ms D] [--home DIR] [--screenshots DIR]\n",
                     argv[0]);
        return 2;
    }
    int rounds = 4;
    int delayMs = 200;
    std::string screenshotDir;
    std::string home;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::stoi(argv[++i]);
        } else if (arg == "--delay-ms" && i + 1 < argc) {
            delayMs = std::stoi(argv[++i]);
        } else if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (arg == "--screenshots" && i + 1 < argc) {
            screenshotDir = argv[++i];
        } else {
            std::fprintf(stderr, "latency_robot: unknown argument %s\n", arg.c_str());
            return 2;
        }
    }
    X11Robot x11;
    if (!x11.connected()) {
        std::fprintf(stderr, "latency_robot: %s\n", x11.error().c_str());
        return 1;
    }
    QuibProcess quib(argv[1], home);
    if (!quib.start()) {
        std::fprintf(stderr, "latency_robot: %s\n", quib.error().c_str());
        return 1;
    }
    LatencyRobot robot(x11, quib);
    if (!robot.openLatencyScreen()) return fail(robot);
    return screenshotDir.empty() ? measure(robot, rounds, std::chrono::milliseconds(delayMs))
                                 : screenshots(robot, screenshotDir);
}
