/*
 * Checks where a new window is placed and which state it is put into, against a fake window
 * manager that holds plain fields and a log of calls. The position is tested as a calculation on
 * the display list and the cursor. Preparing the window is then run from several leftover states,
 * and each must end in the same normal window on the cursor's display.
 */
#include <gtest/gtest.h>

#include "app/main/window_preparation.h"
#include "zembrix/testing/fake_window_manager.h"

namespace quib {
namespace {

using zembrix::Display;
using zembrix::testing::FakeWindowManager;

// Two side-by-side displays; the primary one has a task bar at the bottom.
FakeWindowManager twoDisplays() {
    FakeWindowManager windows;
    windows.displayList = {
        Display{QStringLiteral("primary"), QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
        Display{QStringLiteral("right"), QRect(1920, 0, 2560, 1440), std::nullopt},
    };
    return windows;
}

struct CentringCase {
    // Becomes the suffix of the generated test name, so it must be unique within the suite and
    // hold only letters and digits.
    const char* name;
    QPoint cursor;
    QPoint expected;
};

class CentredWindowPosition : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentredWindowPosition, CentresOnTheDisplayUnderTheCursor) {
    FakeWindowManager windows = twoDisplays();
    windows.cursor = GetParam().cursor;
    EXPECT_EQ(centredWindowPosition(windows, kInitialWindowSize), GetParam().expected);
}

// For the 1280x800 window the primary display gives (1920 - 1280) / 2 = 320 and (1040 - 800) / 2 =
// 120; its full height of 1080 would give 140. The second gives 640 and 320, counted from its own
// origin at x = 1920.
INSTANTIATE_TEST_SUITE_P(Displays, CentredWindowPosition,
                         ::testing::Values(
                             // The work area (without the task bar) is what is centred on.
                             CentringCase{"CursorOnPrimary", QPoint(100, 100), QPoint(320, 120)},
                             // No work area known: the full area counts.
                             CentringCase{"CursorOnSecond", QPoint(2000, 50), QPoint(1920 + 640, 320)},
                             // Outside every display: the primary display.
                             CentringCase{"CursorNowhere", QPoint(-500, -500), QPoint(320, 120)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CentredWindowPosition, WindowLargerThanTheDisplayStartsLeftOfIt) {
    FakeWindowManager windows;
    // (1024 - 1280) / 2 = -128 and (768 - 800) / 2 = -16: the overhang is split evenly, and the
    // position is not clamped to the display's edge.
    windows.displayList = {Display{QStringLiteral("small"), QRect(0, 0, 1024, 768), std::nullopt}};
    EXPECT_EQ(centredWindowPosition(windows, kInitialWindowSize), QPoint(-128, -16));
}

struct StateCase {
    const char* name;
    bool fullScreen;
    bool maximized;
    bool minimized;
};

class PrepareWindow : public ::testing::TestWithParam<StateCase> {};

TEST_P(PrepareWindow, YieldsANormalCentredWindowWhateverStateItWasLeftIn) {
    FakeWindowManager windows = twoDisplays();
    // On the right display, so the expected position below is (2560, 320) and not the primary
    // display's (320, 120).
    windows.cursor = QPoint(2500, 700);
    windows.fullScreen = GetParam().fullScreen;
    windows.maximized = GetParam().maximized;
    windows.minimized = GetParam().minimized;
    bool done = false;

    // No event loop runs before the checks, so with the fake the callback must have been called by
    // the time this returns.
    prepareWindow(windows, [&] { done = true; });

    EXPECT_TRUE(done);
    EXPECT_FALSE(windows.fullScreen);
    EXPECT_FALSE(windows.maximized);
    EXPECT_FALSE(windows.minimized);
    EXPECT_EQ(windows.windowSize, QSize(1280, 800));
    EXPECT_EQ(windows.windowPosition, QPoint(1920 + 640, 320));
    EXPECT_EQ(windows.minimumSize, QSize(600, 500));
    EXPECT_EQ(windows.background, QColor(0, 0, 0, 0));
    EXPECT_FALSE(windows.skipTaskbar);
    EXPECT_EQ(windows.titleBarStyle, zembrix::TitleBarStyle::normal);
    EXPECT_TRUE(windows.windowButtonsVisible);
    EXPECT_TRUE(windows.visible);
    EXPECT_TRUE(windows.focused);
    // The state is left before the size is set, and the window is shown last.
    const auto& calls = windows.calls;
    EXPECT_LT(std::find(calls.begin(), calls.end(), "setTitleBarStyle"),
              std::find(calls.begin(), calls.end(), "setSize"));
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter log would wrap
    // around.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2], "show");
    EXPECT_EQ(calls.back(), "focus");
}

INSTANTIATE_TEST_SUITE_P(States, PrepareWindow,
                         ::testing::Values(StateCase{"Normal", false, false, false},
                                           StateCase{"FullScreen", true, false, false},
                                           StateCase{"Maximized", false, true, false},
                                           StateCase{"Minimized", false, false, true},
                                           StateCase{"MaximizedAndMinimized", false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quib
