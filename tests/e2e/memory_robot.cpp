// Plays the memory test in the real quib: watches the grid's nine cells on the
// screen while a sequence plays, waits for the grid to take input (its cells get
// a green outline), then clicks the cells back in order through XTest. After the
// requested number of passed rounds it clicks FINISH.
//
// Usage: memory_robot GRID_X GRID_Y GRID_W GRID_H FINISH_X FINISH_Y START_X START_Y ROUNDS [SHOT_DIR]
// The grid area is the grid widget's on the screen (root coordinates) as a run shows
// it; the grid of 330 x 330 logical pixels stands in its middle. The robot starts the
// run itself with START on the setup view, so that it sees the first cell. With
// SHOT_DIR it saves the window during playback and during input. Prints one line per round and "passed N" at the end;
// exits 1 when a round cannot be played.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/x11_robot.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using quib::e2e::X11Robot;

constexpr double kGridSide = 330.0;
constexpr double kGap = 10.0;
constexpr double kPitch = (kGridSide + kGap) / 3.0;
constexpr double kCellSide = (kGridSide - 2 * kGap) / 3.0;

int red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
int green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
int blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// Cyan (0x00E5FF); the green feedback flash has little blue.
bool isLit(std::uint32_t rgb) { return red(rgb) < 110 && green(rgb) > 150 && blue(rgb) > 190; }

struct Grid {
    double centreX = 0;
    double centreY = 0;
    int cellX(int cell) const { return static_cast<int>(centreX + (cell % 3 - 1) * kPitch); }
    int cellY(int cell) const { return static_cast<int>(centreY + (cell / 3 - 1) * kPitch); }
    // A point on the left edge of cell 0, where its outline is drawn.
    int outlineX() const { return static_cast<int>(centreX - kGridSide / 2.0); }
};

class Player {
public:
    Player(X11Robot& robot, Grid grid, std::string shotDir)
        : m_robot(robot), m_grid(grid), m_shotDir(std::move(shotDir)) {}

    int litCell() {
        for (int cell = 0; cell < 9; ++cell)
            if (isLit(m_robot.pixel(m_grid.cellX(cell), m_grid.cellY(cell)))) return cell;
        return -1;
    }

    // The cells' green outline while the grid takes input.
    bool acceptingInput() {
        const std::uint32_t rgb = m_robot.pixel(m_grid.outlineX(), m_grid.cellY(0));
        return green(rgb) - red(rgb) > 60 && green(rgb) > blue(rgb);
    }

    // Records the cells lit until the grid takes input; empty on a timeout.
    std::vector<int> watch(int round) {
        std::vector<int> sequence;
        int shown = -1;
        const auto deadline = Clock::now() + 30s;
        while (Clock::now() < deadline) {
            const int cell = litCell();
            if (cell != shown) {
                if (cell >= 0) {
                    sequence.push_back(cell);
                    if (round == 2 && sequence.size() == 1) shot("memory-running-playback", 150ms);
                }
                shown = cell;
            }
            if (cell < 0 && !sequence.empty() && acceptingInput()) return sequence;
            std::this_thread::sleep_for(1ms);
        }
        return {};
    }

    void repeat(const std::vector<int>& sequence, int round) {
        if (round == 3) shot("memory-running-input", 0ms);
        for (std::size_t i = 0; i < sequence.size(); ++i) {
            m_robot.click(m_grid.cellX(sequence[i]), m_grid.cellY(sequence[i]));
            std::this_thread::sleep_for(120ms);
        }
    }

    bool waitWhileAccepting() {
        const auto deadline = Clock::now() + 3s;
        while (acceptingInput()) {
            if (Clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

private:
    void shot(const char* name, std::chrono::milliseconds after) {
        if (m_shotDir.empty()) return;
        std::this_thread::sleep_for(after);
        const std::string command = "import -window \"$(xdotool search --onlyvisible --name '^quib$' | head -1)\" '" +
                                    m_shotDir + "/" + name + ".png'";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "memory_robot: could not save %s\n", name);
    }

    X11Robot& m_robot;
    Grid m_grid;
    std::string m_shotDir;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 10) {
        std::fprintf(stderr,
                     "usage: %s GRID_X GRID_Y GRID_W GRID_H FINISH_X FINISH_Y START_X START_Y ROUNDS [SHOT_DIR]\n",
                     argv[0]);
        return 2;
    }
    const auto number = [&](int index) { return std::atoi(argv[index]); };
    Grid grid;
    grid.centreX = number(1) + number(3) / 2.0;
    grid.centreY = number(2) + number(4) / 2.0;
    const int finishX = number(5);
    const int finishY = number(6);
    const int startX = number(7);
    const int startY = number(8);
    const int rounds = number(9);
    X11Robot robot;
    if (!robot.connected()) {
        std::fprintf(stderr, "memory_robot: %s\n", robot.error().c_str());
        return 1;
    }
    Player player(robot, grid, argc > 10 ? argv[10] : "");

    robot.click(startX, startY);
    robot.moveTo(finishX, finishY + 80);  // away from the grid
    for (int round = 1; round <= rounds; ++round) {
        const std::vector<int> sequence = player.watch(round);
        if (sequence.empty()) {
            std::printf("round %d: no sequence seen\n", round);
            return 1;
        }
        std::printf("round %d: cells", round);
        for (int cell : sequence) std::printf(" %d", cell);
        std::printf("\n");
        std::fflush(stdout);
        player.repeat(sequence, round);
        if (!player.waitWhileAccepting()) {
            std::printf("round %d: the grid still takes input after the sequence\n", round);
            return 1;
        }
    }
    // The last round's follow-up (650 ms) raises the level before FINISH.
    std::this_thread::sleep_for(900ms);
    robot.click(finishX, finishY);
    std::printf("passed %d\n", rounds);
    return 0;
}
