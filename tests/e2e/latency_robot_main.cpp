// Plays the latency test in the real quib as a robot with a fixed reaction delay
// and prints how far quib's recorded reactions are from that delay.
//
//   latency_robot <quib> [--rounds N] [--delay-ms D] [--home DIR] [--label NAME]
//                 [--quib NAME PATH]... [--bare PROGRAM] [--native PROGRAM]
//                 [--detect drawing|polling]
//       measure: N sessions of Visual + Mouse and Visual + Keyboard (5 trials each per
//       session), each in a quib started for it; each session's stored reactions are
//       printed as "session N: TITLE: MS MS ..."; quib runs on the data in DIR when
//       given. Each --quib adds another build, --bare the bare reaction window and
//       --native the reaction window without a toolkit, played by the same code in blocks of as many trials, one block
//       per program a round, in reverse order every other round. Every trial is printed, then per program and input the
//       error's figures and a "row: " line (NAME names quib there). The robot sees the stimulus come through the
//       server's reports of drawing into the window (--detect drawing, the default) or by reading the pixel every 0.2
//       ms (--detect polling).
//   latency_robot <quib> --screenshots DIR             save pictures of every view
#include <algorithm>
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

// One program the robot measures: quib, or a reaction window that runs its trials by itself.
struct Program {
    std::string label;
    std::string executable;
    std::string window;  // the reaction window's title; empty for quib
};

struct ProgramMeasure {
    std::string program;
    TrialMeasure trial;
};

const char* inputName(Answer answer) { return answer == Answer::mouse ? "mouse" : "keyboard"; }

constexpr int kAttemptsPerBlock = 3;

// Plays one block in a fresh process of the program: 5 mouse and 5 keyboard trials.
// quib's stored reactions are printed as "session N: TITLE: MS MS ...".
bool playBlock(X11Robot& x11, const Program& program, const std::string& home, int round,
               std::chrono::microseconds delay, Detection detection, std::vector<ProgramMeasure>& measures) {
    QuibProcess process(program.executable, program.window.empty() ? home : std::string());
    if (!process.start()) {
        std::fprintf(stderr, "latency_robot: %s\n", process.error().c_str());
        return false;
    }
    LatencyRobot robot(x11, process);
    robot.setDetection(detection);
    auto failed = [&robot] {
        fail(robot);
        return false;
    };
    const LatencyRobot::VariantRun mouse{Answer::mouse, false, delay, {}, {}, false};
    const LatencyRobot::VariantRun keyboard{Answer::keyboard, false, delay, {}, {}, false};
    std::vector<TrialMeasure> trials;
    if (!program.window.empty()) {
        if (!robot.openReactionWindow(program.window) || !robot.runVariant(mouse, trials) ||
            !robot.runVariant(keyboard, trials)) {
            return failed();
        }
    } else {
        if (!robot.openLatencyScreen() || !robot.selectRows({1, 2}) || !robot.pressStart()) return failed();
        if (!robot.pressBeginOrContinue() || !robot.runVariant(mouse, trials)) return failed();
        std::this_thread::sleep_for(1s);  // the follow-up pause and the cross-fade
        if (!robot.pressBeginOrContinue() || !robot.runVariant(keyboard, trials)) return failed();
        const auto results = robot.readResults();
        if (!results) return failed();
        for (const auto& [title, reactions] : *results) {
            std::printf("session %d: %s:", round, title.c_str());
            for (int ms : reactions) std::printf(" %d", ms);
            std::printf("\n");
        }
    }
    // Each trial as it comes, so that a run cut short still shows what it measured.
    for (const auto& trial : trials) {
        measures.push_back({program.label, trial});
        std::printf("trial: %s, %s: robot %.3f ms, recorded %.3f ms, error %.3f ms, server %.3f ms, %s\n",
                    program.label.c_str(), inputName(trial.answer), trial.robotDelayMs, trial.recordedMs,
                    trial.errorMs(), trial.serverMs, trial.stamp.c_str());
    }
    std::fflush(stdout);
    return true;
}

// Rounds of one block per program; the order alternates from round to round, so
// that a change of load on the machine falls on every program alike.
int measure(X11Robot& x11, const std::vector<Program>& programs, const std::string& home, int rounds,
            std::chrono::microseconds delay, Detection detection) {
    std::vector<ProgramMeasure> measures;
    for (int round = 1; round <= rounds; ++round) {
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const Program& program = programs[round % 2 == 1 ? i : programs.size() - 1 - i];
            // A block that fails on the way (a click lost on a busy machine) is played
            // again in a fresh process; only whole blocks count.
            int attempt = 1;
            while (!playBlock(x11, program, home, round, delay, detection, measures)) {
                if (++attempt > kAttemptsPerBlock) return 1;
                std::fprintf(stderr, "latency_robot: %s, round %d: playing the block again\n", program.label.c_str(),
                             round);
            }
        }
    }
    // "server": from sending the press to the X server's answer to the next request.
    std::printf("%-12s %-9s %12s %12s %10s %11s  %s\n", "program", "input", "robot (ms)", "recorded", "error (ms)",
                "server (ms)", "stamp");
    for (const auto& [program, m] : measures) {
        std::printf("%-12s %-9s %12.3f %12.3f %10.3f %11.3f  %s\n", program.c_str(), inputName(m.answer),
                    m.robotDelayMs, m.recordedMs, m.errorMs(), m.serverMs, m.stamp.c_str());
    }
    for (const auto& program : programs) {
        for (Answer answer : {Answer::mouse, Answer::keyboard}) {
            std::vector<double> errors;
            double worst = 0;
            int overOneMs = 0;
            int slowServer = 0;
            for (const auto& [name, m] : measures) {
                if (name != program.label || m.answer != answer) continue;
                if (m.serverMs > 1.0) ++slowServer;
                errors.push_back(m.errorMs());
                worst = std::max(worst, std::abs(m.errorMs()));
                if (std::abs(m.errorMs()) > 1.0) ++overOneMs;
            }
            const Summary s = summarise(errors);
            std::printf(
                "%s, %s: %d trials, error mean %.2f ms, sd %.2f ms, min %.2f ms, max %.2f ms; the server "
                "took over 1 ms to handle the press in %d\n",
                program.label.c_str(), inputName(answer), s.count, s.mean, s.sd, s.min, s.max, slowServer);
            std::printf(
                "row: reaction recorded - true delay, %s, %s: mean %.2f ms, SD %.2f ms, largest error %.2f ms, "
                "%d of %d over 1 ms\n",
                inputName(answer), program.label.c_str(), s.mean, s.sd, worst, overOneMs, s.count);
        }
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
        std::fprintf(stderr,
                     "usage: %s <quib> [--rounds N] [--delay-ms D] [--home DIR] [--label NAME] [--quib NAME PATH] "
                     "[--bare PROGRAM] [--native PROGRAM] [--detect drawing|polling] [--screenshots DIR]\n",
                     argv[0]);
        return 2;
    }
    int rounds = 4;
    int delayMs = 200;
    std::string screenshotDir;
    std::string home;
    std::string label = "quib";
    std::string bare;
    std::string native;
    Detection detection = Detection::drawing;
    std::vector<Program> others;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::stoi(argv[++i]);
        } else if (arg == "--delay-ms" && i + 1 < argc) {
            delayMs = std::stoi(argv[++i]);
        } else if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (arg == "--label" && i + 1 < argc) {
            label = argv[++i];
        } else if (arg == "--detect" && i + 1 < argc &&
                   (argv[i + 1] == std::string("drawing") || argv[i + 1] == std::string("polling"))) {
            detection = argv[++i] == std::string("polling") ? Detection::polling : Detection::drawing;
        } else if (arg == "--quib" && i + 2 < argc) {
            others.push_back({argv[i + 1], argv[i + 2], {}});
            i += 2;
        } else if (arg == "--bare" && i + 1 < argc) {
            bare = argv[++i];
        } else if (arg == "--native" && i + 1 < argc) {
            native = argv[++i];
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
    if (screenshotDir.empty()) {
        std::vector<Program> programs{{label, argv[1], {}}};
        programs.insert(programs.end(), others.begin(), others.end());
        if (!bare.empty()) programs.push_back({"bare window", bare, "bare window"});
        if (!native.empty()) programs.push_back({"window without a toolkit", native, "window without a toolkit"});
        return measure(x11, programs, home, rounds, std::chrono::milliseconds(delayMs), detection);
    }
    QuibProcess quib(argv[1], home);
    if (!quib.start()) {
        std::fprintf(stderr, "latency_robot: %s\n", quib.error().c_str());
        return 1;
    }
    LatencyRobot robot(x11, quib);
    if (!robot.openLatencyScreen()) return fail(robot);
    return screenshots(robot, screenshotDir);
}
