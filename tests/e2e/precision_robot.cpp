#include "tests/e2e/precision_robot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tests/e2e/damage_watch.h"

namespace quib::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kGreen = 0x00E676;  // targets and the START button
constexpr int kScanStep = 8;                // finer than the smallest target (36 px across)
constexpr int kSmallestDiameter = 30;       // below this a green patch is not a whole target

double millisBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The run of green through (x, y) along one axis: [first, last].
std::pair<int, int> runAt(const Image& image, int x, int y, bool horizontal) {
    int first = horizontal ? x : y;
    int last = first;
    const int limit = horizontal ? image.width : image.height;
    auto green = [&](int at) { return horizontal ? image.at(at, y) == kGreen : image.at(x, at) == kGreen; };
    while (first > 0 && green(first - 1)) --first;
    while (last + 1 < limit && green(last + 1)) ++last;
    return {first, last};
}

}  // namespace

PrecisionRobot::PrecisionRobot(X11Robot& robot) : m_robot(robot) {}

bool PrecisionRobot::fail(const std::string& message) {
    m_error = message;
    return false;
}

// The pointer rests in a corner of the window, away from every control and target.
void PrecisionRobot::parkPointer() { m_robot.moveTo(m_rect.x + 2, m_rect.y + 2); }

bool PrecisionRobot::attach(std::chrono::milliseconds timeout) {
    const auto window = m_robot.findWindow("quib", 600, 500, timeout);
    if (!window) return fail("quib's window did not appear");
    m_window = *window;
    m_rect = m_robot.windowRect(m_window);
    return true;
}

Image PrecisionRobot::grabWindow() {
    const auto before = Clock::now();
    Image image = m_robot.grab(m_rect);
    m_grabMsTotal += millisBetween(before, Clock::now());
    m_grabs += 1;
    return image;
}

std::optional<PrecisionRobot::Found> PrecisionRobot::findTarget(const Image& image) {
    for (int y = kScanStep / 2; y < image.height; y += kScanStep) {
        for (int x = kScanStep / 2; x < image.width; x += kScanStep) {
            if (image.at(x, y) != kGreen) continue;
            // Across, then down through the middle, then across again through the middle:
            // the middles of the disc's widest runs are its centre.
            auto [left, right] = runAt(image, x, y, true);
            const int midX = (left + right) / 2;
            const auto [top, bottom] = runAt(image, midX, y, false);
            const int midY = (top + bottom) / 2;
            std::tie(left, right) = runAt(image, midX, midY, true);
            const int width = right - left + 1;
            const int height = bottom - top + 1;
            if (width < kSmallestDiameter || height < kSmallestDiameter || std::abs(width - height) > 3) continue;
            // A pixel's centre lies half a pixel past the position a press on it reports,
            // so the disc's centre is half a pixel past the middle of its pixels.
            const int cx = (left + right + 1) / 2;
            const int cy = (top + bottom + 1) / 2;
            // A disc leaves the corners of its square empty; a green button or chip does not.
            const int dx = width * 45 / 100;
            const int dy = height * 45 / 100;
            bool cornerGreen = false;
            for (const auto& [sx, sy] : {std::pair{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}) {
                const int px = cx + sx * dx;
                const int py = cy + sy * dy;
                cornerGreen = cornerGreen || (px >= 0 && py >= 0 && px < image.width && py < image.height &&
                                              image.at(px, py) == kGreen);
            }
            if (cornerGreen) continue;
            return Found{cx, cy, width};
        }
    }
    return std::nullopt;
}

// The START button: the lowest band of rows with a wide run of green (the selected
// duration chip above it is green too, but narrower).
std::optional<std::pair<int, int>> PrecisionRobot::findStartButton(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    do {
        const Image image = grabWindow();
        int top = -1, bottom = -1, left = 0, right = 0;
        for (int y = image.height - 1; y >= 0; --y) {
            int first = -1, last = -1, count = 0;
            for (int x = 0; x < image.width; ++x) {
                if (image.at(x, y) != kGreen) continue;
                ++count;
                if (first < 0) first = x;
                last = x;
            }
            if (count >= 100) {
                if (bottom < 0) {
                    bottom = y;
                    left = first;
                    right = last;
                }
                top = y;
            } else if (bottom >= 0) {
                break;
            }
        }
        if (bottom >= 0 && bottom - top >= 20) return std::make_pair((left + right) / 2, (top + bottom) / 2);
        std::this_thread::sleep_for(100ms);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

bool PrecisionRobot::play(const Play& play, std::vector<TargetPress>& presses) {
    parkPointer();
    const auto start = findStartButton(5s);
    if (!start) return fail("no START button");
    m_robot.moveTo(m_rect.x + start->first, m_rect.y + start->second);
    m_robot.buttonDown(1);
    const auto runStart = Clock::now();
    m_robot.buttonUp(1);
    parkPointer();
    // The setup view, with its green chip and button, fades out first.
    std::this_thread::sleep_for(350ms);

    // Nothing is pressed after this: a press must reach quib before its run ends, also on a
    // busy machine.
    const auto runEnd = runStart + std::chrono::seconds(play.runSeconds);
    const auto lastPress = runEnd - 1s;
    bool pictureTaken = play.firstTargetPicture.empty();
    // With the Damage extension a target is seen when the server reports the drawing that
    // showed it (then the grab confirms it); without, at the start of the grab that showed it.
    DamageWatch damage(m_window);
    while (Clock::now() < lastPress) {
        auto seen = Clock::now();
        if (damage.available()) {
            const auto drawn = damage.wait(2ms);
            if (!drawn) continue;
            // A drawing that comes during the grab answers the next wait.
            seen = *drawn;
        }
        const auto target = findTarget(grabWindow());
        if (!target) {
            if (!damage.available()) std::this_thread::sleep_for(1ms);
            continue;
        }
        if (!pictureTaken) pictureTaken = screenshot(play.firstTargetPicture);
        if (!play.pressTargets) break;
        const auto pressAt = seen + play.delay;
        if (pressAt > lastPress) break;
        std::this_thread::sleep_until(pressAt - 2ms);
        while (Clock::now() < pressAt) {
        }
        // Moves and presses in one go, as a quick hand would.
        m_robot.moveTo(m_rect.x + target->x, m_rect.y + target->y);
        m_robot.buttonDown(1);
        const auto pressed = Clock::now();
        m_robot.buttonUp(1);
        presses.push_back(
            {target->x, target->y, target->diameter, millisBetween(seen, pressed), millisBetween(runStart, pressed)});
        // The pressed target goes away at once; wait for that before looking for the next
        // (which may already have taken its place).
        const auto gone = Clock::now() + 1s;
        auto same = [&target](const std::optional<Found>& now) {
            return now && std::abs(now->x - target->x) <= 2 && std::abs(now->y - target->y) <= 2 &&
                   std::abs(now->diameter - target->diameter) <= 2;
        };
        while (Clock::now() < gone && same(findTarget(grabWindow()))) std::this_thread::sleep_for(1ms);
        parkPointer();
    }
    // Leave the rest of the run alone.
    std::this_thread::sleep_until(runEnd + 200ms);
    return true;
}

bool PrecisionRobot::screenshot(const std::string& path) {
    char command[512];
    std::snprintf(command, sizeof command, "import -window 0x%lx '%s' 2>/dev/null", m_window, path.c_str());
    return std::system(command) == 0;
}

}  // namespace quib::e2e
