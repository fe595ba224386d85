/*
 * Drives a reaction test from outside, with mouse and key input going in and pixel colours and
 * printed lines coming back. Opening a window stores its id and rectangle, and the later searches,
 * clicks and pixel reads rest on that rectangle, so an open call has to come first. For quib the
 * order is then rows, START, and BEGIN or CONTINUE before each variant, with the results lines
 * read last; a reaction window goes straight to its trials. Steps report failure through their
 * return value and leave the reason in one shared error string.
 */
#include "tests/e2e/latency_robot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/e2e/damage_watch.h"
#include "tests/e2e/reaction_panel.h"

namespace quib::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Compared for exact equality, so a blended edge pixel or a hover shade does not count as accent.
constexpr std::uint32_t kAccent = 0x6C63FF;
using reaction_panel::kGo;
using reaction_panel::kRecorded;
using reaction_panel::kTooSoon;
using reaction_panel::kWaiting;
constexpr auto kPollInterval = std::chrono::microseconds(200);

double millisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

// Both references are kept for the robot's whole life, so the X11 robot and the process must
// outlive it.
LatencyRobot::LatencyRobot(X11Robot& robot, QuibProcess& quib) : m_robot(robot), m_quib(quib) {}

// Returns false so that a bool step can store its reason and leave in one statement. The message
// stays until the next failure and is not cleared by a success.
bool LatencyRobot::fail(const std::string& message) {
    m_error = message;
    return false;
}

// The pointer rests in a corner of the window, away from every control (no hover colours).
void LatencyRobot::parkPointer() { m_robot.moveTo(m_rect.x + 4, m_rect.y + 4); }

bool LatencyRobot::openLatencyScreen() {
    const auto window = m_robot.findWindow("quib", 600, 500, 20s);
    if (!window) return fail("quib's window did not appear");
    m_window = *window;
    // Read once and not refreshed: if the window moved or changed size later, every click and
    // pixel read would use stale coordinates.
    m_rect = m_robot.windowRect(m_window);
    // Needs m_rect, so it comes after the rectangle is read.
    parkPointer();
    // On the home screen the only accent-filled button is the latency card's OPEN.
    const auto open = findAccentButton(10s);
    if (!open) return fail("no OPEN button of the latency card");
    m_robot.click(open->first, open->second);
    parkPointer();
    // The view may still be changing after the click, so one miss earns a second look half a
    // second later.
    if (tickedBoxes().size() != 2) {
        std::this_thread::sleep_for(500ms);
        if (tickedBoxes().size() != 2) return fail("the idle view with two ticked variants did not appear");
    }
    return true;
}

bool LatencyRobot::openReactionWindow(const std::string& title) {
    const auto window = m_robot.findWindow(title, 600, 500, 20s);
    if (!window) return fail("the " + title + " did not appear");
    m_window = *window;
    m_rect = m_robot.windowRect(m_window);
    parkPointer();
    return true;
}

// Grabs the window again and again until a button is found, and returns its centre in screen
// coordinates. The first grab is made even with a timeout of zero.
std::optional<std::pair<int, int>> LatencyRobot::findAccentButton(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        const Image image = m_robot.grab(m_rect);
        // The first band of rows with many accent pixels (the filled button; its
        // text and icon split the colour into pieces) is the button.
        int top = -1, bottom = -1, left = 0, right = 0, widest = 0;
        for (int y = 0; y < image.height; ++y) {
            int count = 0, first = -1, last = -1, run = 0, longest = 0;
            for (int x = 0; x < image.width; ++x) {
                if (image.at(x, y) == kAccent) {
                    ++count;
                    if (first < 0) first = x;
                    last = x;
                    longest = std::max(longest, ++run);
                } else {
                    run = 0;
                }
            }
            // The total rejects thin traces of the colour, and the unbroken run rejects rows of
            // check boxes, which are at most 26 px wide. A row with runs of 40, 35 and 25 px
            // passes: 100 in all, 40 the longest.
            const bool rowHas = count >= 80 && longest >= 30;
            if (rowHas) {
                if (top < 0) top = y;
                bottom = y;
                // The widest row sets the horizontal bounds, so a shorter row at the button's top
                // or bottom cannot shift the centre.
                if (count > widest) {
                    widest = count;
                    left = first;
                    right = last;
                }
            } else if (top >= 0) {
                break;
            }
        }
        // A band needs at least 21 rows. With columns 100 to 219 and rows 300 to 339 the click
        // goes to (159, 319) from the window's corner. A thinner band leads to a new grab, not to
        // a search further down the same image.
        if (top >= 0 && bottom - top >= 20) {
            return std::make_pair(m_rect.x + (left + right) / 2, m_rect.y + (top + bottom) / 2);
        }
        std::this_thread::sleep_for(100ms);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

// Centres of the ticked check boxes (accent squares about 20 px wide), top to bottom.
std::vector<std::pair<int, int>> LatencyRobot::tickedBoxes() {
    const Image image = m_robot.grab(m_rect);
    std::vector<char> seen(image.pixels.size(), 0);
    std::vector<std::pair<int, int>> boxes;
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < image.height; ++y0) {
        for (int x0 = 0; x0 < image.width; ++x0) {
            const auto index0 = static_cast<std::size_t>(y0 * image.width + x0);
            if (seen[index0] || image.pixels[index0] != kAccent) continue;
            // One connected area of the accent colour and its bounds.
            int left = x0, right = x0, top = y0, bottom = y0;
            // An explicit stack keeps a large accent area, such as a filled button, from turning
            // into deep recursion.
            stack.assign(1, {x0, y0});
            seen[index0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                // Only side neighbours connect; areas touching at a corner stay separate.
                const std::pair<int, int> next[] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= image.width || ny >= image.height) continue;
                    const auto index = static_cast<std::size_t>(ny * image.width + nx);
                    if (seen[index] || image.pixels[index] != kAccent) continue;
                    // Marked when pushed, not when popped, so that no pixel enters the stack
                    // twice.
                    seen[index] = 1;
                    stack.emplace_back(nx, ny);
                }
            }
            // Both bounds are inclusive, hence the 1: columns 40 to 59 make a width of 20, which
            // is accepted. Larger accent areas such as buttons fall outside the range.
            const int width = right - left + 1;
            const int height = bottom - top + 1;
            if (width >= 14 && width <= 26 && height >= 14 && height <= 26) {
                boxes.emplace_back(m_rect.x + (left + right) / 2, m_rect.y + (top + bottom) / 2);
            }
        }
    }
    // selectRows relies on this order to take the first box as row 1 and the second as row 3.
    std::sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return boxes;
}

bool LatencyRobot::selectRows(const std::set<int>& rows) {
    // Rows 1 and 3 are ticked when the screen opens: they give the column and the row pitch.
    const auto boxes = tickedBoxes();
    if (boxes.size() != 2) return fail("expected rows 1 and 3 ticked");
    const int x = boxes[0].first;
    // Two rows lie between the boxes. With centres at y 300 and 420 the pitch is 60, which puts
    // row 2 at 360 and row 4 at 480.
    const double pitch = (boxes[1].second - boxes[0].second) / 2.0;
    auto rowY = [&](int row) { return static_cast<int>(boxes[0].second + (row - 1) * pitch); };
    // The starting state is assumed from the count of two, not read, so this works only on a view
    // whose ticks are still those it opened with.
    std::set<int> ticked{1, 3};
    // Tick first, then untick, so that the last ticked row is never unticked.
    for (int row : rows) {
        if (!ticked.count(row)) {
            m_robot.click(x, rowY(row));
            ticked.insert(row);
        }
    }
    // Walks a copy, because erasing from the set being walked would invalidate the loop's
    // iterator.
    for (int row : std::set<int>(ticked)) {
        if (!rows.count(row)) {
            m_robot.click(x, rowY(row));
            ticked.erase(row);
        }
    }
    parkPointer();
    std::this_thread::sleep_for(150ms);
    const auto now = tickedBoxes();
    // Compares the number of ticks only, not which rows carry them.
    if (now.size() != rows.size()) return fail("the idle view does not show the requested rows ticked");
    return true;
}

// True means that a button was found and clicked; whether the view changed shows only in the next
// step.
bool LatencyRobot::pressStart() {
    parkPointer();
    const auto start = findAccentButton(5s);
    if (!start) return fail("no START button");
    m_robot.click(start->first, start->second);
    parkPointer();
    std::this_thread::sleep_for(450ms);  // the cross-fade to the interstitial view
    return true;
}

bool LatencyRobot::pressBeginOrContinue() {
    parkPointer();
    const auto button = findAccentButton(5s);
    if (!button) return fail("no BEGIN / CONTINUE button");
    m_robot.click(button->first, button->second);
    parkPointer();
    return true;
}

// Samples one point at 15% of the width and 45% of the height, which in a 1280 by 800 window is
// (192, 360).
bool LatencyRobot::waitForPanelColour(std::uint32_t colour, std::chrono::milliseconds timeout) {
    const int px = m_rect.x + m_rect.width * 15 / 100;
    const int py = m_rect.y + m_rect.height * 45 / 100;
    const auto deadline = Clock::now() + timeout;
    while (Clock::now() < deadline) {
        if (m_robot.pixel(px, py) == colour) return true;
        std::this_thread::sleep_for(2ms);
    }
    return false;
}

void LatencyRobot::press(Answer answer) {
    if (answer == Answer::mouse) {
        m_robot.buttonDown(1);
    } else {
        m_robot.keyDown("space");
    }
}

void LatencyRobot::release(Answer answer) {
    if (answer == Answer::mouse) {
        m_robot.buttonUp(1);
    } else {
        m_robot.keyUp("space");
    }
}

// The vertical middle of the stimulus panel (where its word stands).
int LatencyRobot::panelCentreY() {
    const int px = m_rect.x + m_rect.width * 15 / 100;
    // Walks up and down this one-pixel column from the 45% point for as long as the waiting colour
    // lasts, so the panel must be showing that colour at the time of the call.
    const Image column = m_robot.grab({px, m_rect.y, 1, m_rect.height});
    const int start = m_rect.height * 45 / 100;
    int top = start, bottom = start;
    while (top > 0 && column.at(0, top - 1) == kWaiting) --top;
    while (bottom + 1 < column.height && column.at(0, bottom + 1) == kWaiting) ++bottom;
    return m_rect.y + (top + bottom) / 2;
}

// The audio stimulus keeps the panel dark and writes its word in green.
bool LatencyRobot::stimulusVisible(bool audio, int centreY) {
    if (!audio) return m_robot.pixel(m_rect.x + m_rect.width * 15 / 100, m_rect.y + m_rect.height * 45 / 100) == kGo;
    // One row across the middle half of the window is enough, as a single green pixel in it counts
    // as the word.
    const Image strip = m_robot.grab({m_rect.x + m_rect.width / 4, centreY, m_rect.width / 2, 1});
    return std::count(strip.pixels.begin(), strip.pixels.end(), kGo) > 0;
}

// Appends one measure per completed trial. After a failure, the trials already finished remain in
// the vector.
bool LatencyRobot::runVariant(const VariantRun& run, std::vector<TrialMeasure>& measures) {
    // A point of the stimulus panel well away from its centred word.
    const int px = m_rect.x + m_rect.width * 15 / 100;
    const int py = m_rect.y + m_rect.height * 45 / 100;
    const bool pictures = !run.screenshotPrefix.empty();
    // Presses do not move the pointer, so it has to rest on the panel before the first mouse
    // answer.
    m_robot.moveTo(px, py);
    std::optional<DamageWatch> damage;
    if (m_detection == Detection::drawing) {
        damage.emplace(m_window);
        if (!damage->available()) return fail(damage->error());
    }
    int centreY = 0;
    bool falseStartPending = run.falseStartFirst;
    for (int trial = 1; trial <= 5; ++trial) {
        if (!waitForPanelColour(kWaiting, 5s)) return fail("trial " + std::to_string(trial) + " did not start");
        if (centreY == 0) centreY = panelCentreY();
        if (pictures && trial == 1) screenshot(run.screenshotPrefix + "-wait.png");
        if (falseStartPending) {
            falseStartPending = false;
            std::this_thread::sleep_for(100ms);
            press(run.answer);
            const bool red = waitForPanelColour(kTooSoon, 1s);
            // Released before the result is checked, so that a failure does not leave the button
            // or key held down.
            release(run.answer);
            if (!red) return fail("an early press was not taken as a false start");
            if (pictures) screenshot(run.screenshotPrefix + "-false-start.png");
            if (!waitForPanelColour(kWaiting, 3s)) return fail("the trial did not start again after a false start");
        }
        // The stimulus is on screen from the drawing that turned the pixel green; the
        // robot's delay starts when it learns of it.
        Clock::time_point seen;
        const auto deadline = Clock::now() + 4s;
        for (;;) {
            std::optional<Clock::time_point> drawn;
            if (damage) {
                drawn = damage->wait(2ms);
                if (!drawn) {
                    if (Clock::now() > deadline) return fail("the stimulus never came");
                    continue;
                }
            }
            const std::uint32_t colour = m_robot.pixel(px, py);
            if (run.audio ? stimulusVisible(true, centreY) : colour == kGo) {
                // With damage reports this is the time the drawing was finished, not the later
                // moment of the pixel read; with polling it is the time just after the read.
                seen = drawn.value_or(Clock::now());
                break;
            }
            if (colour == kTooSoon) return fail("quib showed a false start the robot did not make");
            if (damage) continue;
            if (Clock::now() > deadline) return fail("the stimulus never came");
            // About every quarter of a millisecond: fine enough for the measurement, and
            // it leaves the processor to quib and the X server.
            std::this_thread::sleep_for(kPollInterval);
        }
        if (pictures && trial == 2) screenshot(run.screenshotPrefix + "-go.png");
        // The list wraps round when it is shorter than the trials: two delays are used in the
        // order 1, 2, 1, 2, 1.
        const auto delay =
            run.delays.empty() ? run.delay : run.delays[static_cast<std::size_t>(trial - 1) % run.delays.size()];
        const auto pressAt = seen + delay;
        // A sleep can overrun, so it ends 2 ms early and a busy loop covers the rest: for a 150 ms
        // delay, sleep to 148 ms, then spin.
        std::this_thread::sleep_until(pressAt - 2ms);
        while (Clock::now() < pressAt) {
        }
        const auto pressed = Clock::now();
        press(run.answer);
        m_robot.sync();
        const double serverMs = millisBetween(pressed, Clock::now());
        // Uses the actual moment of the press, not the planned one, so a late wake-up lengthens
        // the robot's delay instead of appearing as quib's error.
        const double robotDelay = millisBetween(seen, pressed);
        const bool recorded = waitForPanelColour(kRecorded, 2s);
        release(run.answer);
        if (!recorded) return fail("quib did not record trial " + std::to_string(trial));
        if (pictures && trial == 5) screenshot(run.screenshotPrefix + "-recorded.png");
        const auto line = m_quib.waitForLine("Latency reaction: ", 2s);
        if (!line) return fail("no reaction line for trial " + std::to_string(trial));
        // Builds from before presses were stamped on arrival print no stamp: "trial 1/5: 201 ms (...)".
        static const std::regex pattern(R"((?:, (\w+) time|trial \d+/\d+): (\d+) ms \((-?\d+) us\)$)");
        // A line ending in ", arrival time: 201 ms (200734 us)" gives the stamp "arrival", 201
        // stored and 200.734 ms recorded. Without a stamp the first group stays unmatched.
        std::smatch match;
        if (!std::regex_search(*line, match, pattern)) return fail("unreadable reaction line: " + *line);
        TrialMeasure measure;
        measure.answer = run.answer;
        measure.robotDelayMs = robotDelay;
        measure.serverMs = serverMs;
        measure.stamp = match[1].matched ? match[1].str() : "handler";
        measure.storedMs = std::stoi(match[2].str());
        measure.recordedMs = static_cast<double>(std::stoll(match[3].str())) / 1000.0;
        measures.push_back(measure);
    }
    return true;
}

// Collects lines until none comes for 300 ms, as the number of variants is not known here. An
// unreadable line discards the whole result.
std::optional<std::vector<std::pair<std::string, std::vector<int>>>> LatencyRobot::readResults() {
    std::vector<std::pair<std::string, std::vector<int>>> results;
    static const std::regex pattern(R"(^Latency results: (.+): ([\d, ]*) \(average (\d+) ms\)$)");
    auto line = m_quib.waitForLine("Latency results: ", 3s);
    while (line) {
        std::smatch match;
        if (!std::regex_match(*line, match, pattern)) {
            fail("unreadable results line: " + *line);
            return std::nullopt;
        }
        // The list is split at commas; stoi skips the space left in front of each later number.
        std::vector<int> values;
        std::stringstream stream(match[2].str());
        std::string item;
        while (std::getline(stream, item, ',')) values.push_back(std::stoi(item));
        results.emplace_back(match[1].str(), values);
        line = m_quib.waitForLine("Latency results: ", 300ms);
    }
    if (results.empty()) fail("no results lines");
    return results.empty() ? std::nullopt : std::make_optional(results);
}

// Always returns true: it only sends the key and gives the view time to change, without looking at
// the outcome.
bool LatencyRobot::restartFromResults() {
    m_robot.tapKey("r");
    std::this_thread::sleep_for(450ms);
    return true;
}

// Does not set the error string, and runVariant ignores the result, so a picture that cannot be
// saved does not stop a run.
bool LatencyRobot::screenshot(const std::string& path) {
    char command[512];
    std::snprintf(command, sizeof command, "import -window 0x%lx '%s' 2>/dev/null", m_window, path.c_str());
    return std::system(command) == 0;
}

}  // namespace quib::e2e
