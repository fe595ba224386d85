#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/x11_robot.h"

namespace quib::e2e {

// One target the robot saw and pressed.
struct TargetPress {
    int x = 0;  // where the robot pressed, in window coordinates
    int y = 0;
    int diameter = 0;         // the disc's width as seen on the screen
    double robotDelayMs = 0;  // from the grab that first showed the disc to the press
    double atMs = 0;          // when the press was made, from the press on START
};

// Plays the precision test in a quib window that shows its setup view: presses
// START, then finds each green target in the window's pixels and presses the
// centre of it through XTest, a fixed delay after it first saw the target, until
// the run's time is nearly up.
class PrecisionRobot {
public:
    explicit PrecisionRobot(X11Robot& robot);

    // Finds quib's window.
    bool attach(std::chrono::milliseconds timeout);
    struct Play {
        int runSeconds = 10;
        std::chrono::microseconds delay{150'000};  // from seeing a target to pressing it
        bool pressTargets = true;                  // false: a run with nothing pressed
        std::string firstTargetPicture;            // when set, the window is saved when a target first shows
    };
    // Presses START and plays a run. Targets that appear in its last stretch are left
    // alone, so that no press can reach the results view.
    bool play(const Play& play, std::vector<TargetPress>& presses);

    // Mean time of one grab of the window, in milliseconds: how late the robot can see a target.
    double meanGrabMs() const { return m_grabs ? m_grabMsTotal / m_grabs : 0.0; }
    bool screenshot(const std::string& path);
    std::string error() const { return m_error; }
    Rect window() const { return m_rect; }

    // The centre of the target shown in the image and its width, if there is one.
    struct Found {
        int x = 0;
        int y = 0;
        int diameter = 0;
    };
    static std::optional<Found> findTarget(const Image& image);

private:
    std::optional<std::pair<int, int>> findStartButton(std::chrono::milliseconds timeout);
    Image grabWindow();
    void parkPointer();
    bool fail(const std::string& message);

    X11Robot& m_robot;
    unsigned long m_window = 0;
    Rect m_rect;
    std::string m_error;
    double m_grabMsTotal = 0;
    int m_grabs = 0;
};

}  // namespace quib::e2e
