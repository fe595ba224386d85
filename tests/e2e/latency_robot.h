#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/quib_process.h"
#include "tests/e2e/x11_robot.h"

namespace quib::e2e {

enum class Answer { mouse, keyboard };

// How the robot sees the stimulus come: woken by the server's report of drawing into
// the window (on the screen once the server has finished it; then the pixel is read),
// or by reading the pixel about every 0.2 ms.
enum class Detection { drawing, polling };

// One reaction: the robot's own delay from seeing the stimulus to pressing, and
// what quib recorded for it.
struct TrialMeasure {
    Answer answer = Answer::mouse;
    double robotDelayMs = 0;
    double recordedMs = 0;  // unrounded, from quib's diagnostic line
    int storedMs = 0;       // what the results show
    std::string stamp;      // where quib took the press's time: "arrival" or "handler"
    // From sending the press to the server's answer to a round trip sent right after it:
    // how long the press took to be handled by the server, at most.
    double serverMs = 0;
    double errorMs() const { return recordedMs - robotDelayMs; }
};

// Plays the latency test against the real quib window: finds its controls by
// their colours, watches the stimulus panel's pixels and answers a fixed delay
// after the panel turns green.
class LatencyRobot {
public:
    LatencyRobot(X11Robot& robot, QuibProcess& quib);

    // Waits for quib's window and opens the latency screen from the home screen.
    bool openLatencyScreen();
    // Waits for a reaction window with this title (tests/e2e/bare_reaction_window.cpp,
    // native_reaction_window.cpp), whose trials run by themselves: runVariant plays it
    // as it plays quib's panel.
    bool openReactionWindow(const std::string& title);
    // Ticks exactly these rows of the idle view (1 to 4, in declaration order).
    bool selectRows(const std::set<int>& rows);
    bool pressStart();
    bool pressBeginOrContinue();
    struct VariantRun {
        Answer answer = Answer::mouse;
        bool audio = false;  // the stimulus is the green "LISTEN — GO!" text, not the panel
        std::chrono::microseconds delay{200'000};
        std::vector<std::chrono::microseconds> delays;  // one per trial, in place of delay when given
        std::string screenshotPrefix;                   // when set, pictures of the running view are saved
        bool falseStartFirst = false;                   // press once during the first fore-period
    };
    // Runs the five trials of the current variant.
    bool runVariant(const VariantRun& run, std::vector<TrialMeasure>& measures);
    // After the last variant: the stored reactions per variant title, from the results lines.
    std::optional<std::vector<std::pair<std::string, std::vector<int>>>> readResults();
    // R in the results view: the same variants from the first one.
    bool restartFromResults();

    void setDetection(Detection detection) { m_detection = detection; }

    // Saves the window to a PNG file (through ImageMagick's import).
    bool screenshot(const std::string& path);
    std::string error() const { return m_error; }
    Rect window() const { return m_rect; }

private:
    std::optional<std::pair<int, int>> findAccentButton(std::chrono::milliseconds timeout);
    std::vector<std::pair<int, int>> tickedBoxes();
    bool waitForPanelColour(std::uint32_t colour, std::chrono::milliseconds timeout);
    bool stimulusVisible(bool audio, int centreY);
    int panelCentreY();
    void press(Answer answer);
    void release(Answer answer);
    bool fail(const std::string& message);
    void parkPointer();

    X11Robot& m_robot;
    QuibProcess& m_quib;
    unsigned long m_window = 0;
    Rect m_rect;
    Detection m_detection = Detection::drawing;
    std::string m_error;
};

}  // namespace quib::e2e
