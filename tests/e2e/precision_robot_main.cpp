// Plays one precision run in the quib window on the current display, which must show
// the precision setup view: presses START, then presses the centre of every target a
// fixed delay after it appears. Prints one line per press and a summary:
//
//   press N: x X y Y diameter D delay MS at MS-SINCE-START
//   robot presses: N
//   robot grab: MS ms per look at the window
//
//   precision_robot [--seconds S] [--delay-ms D] [--leave-targets] [--first-target-picture FILE]
//
// --leave-targets presses START only (a run with nothing pressed); --first-target-picture
// saves the window as soon as a target shows.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/precision_robot.h"

using namespace quib::e2e;
using namespace std::chrono_literals;

int main(int argc, char** argv) {
    PrecisionRobot::Play play;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            play.runSeconds = std::stoi(argv[++i]);
        } else if (arg == "--delay-ms" && i + 1 < argc) {
            play.delay = std::chrono::milliseconds(std::stoi(argv[++i]));
        } else if (arg == "--leave-targets") {
            play.pressTargets = false;
        } else if (arg == "--first-target-picture" && i + 1 < argc) {
            play.firstTargetPicture = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--seconds S] [--delay-ms D] [--leave-targets] [--first-target-picture FILE]\n",
                         argv[0]);
            return 2;
        }
    }
    X11Robot x11;
    if (!x11.connected()) {
        std::fprintf(stderr, "precision_robot: %s\n", x11.error().c_str());
        return 1;
    }
    PrecisionRobot robot(x11);
    std::vector<TargetPress> presses;
    if (!robot.attach(20s) || !robot.play(play, presses)) {
        const std::string picture = "/tmp/precision_robot_failure.png";
        robot.screenshot(picture);
        std::fprintf(stderr, "precision_robot: %s (the window as it was: %s)\n", robot.error().c_str(),
                     picture.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const TargetPress& p = presses[i];
        std::printf("press %zu: x %d y %d diameter %d delay %.3f at %.0f\n", i + 1, p.x, p.y, p.diameter,
                    p.robotDelayMs, p.atMs);
    }
    std::printf("robot presses: %zu\n", presses.size());
    std::printf("robot grab: %.2f ms per look at the window\n", robot.meanGrabMs());
    return 0;
}
