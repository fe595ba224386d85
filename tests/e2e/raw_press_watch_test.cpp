#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "tests/e2e/x11_robot.h"
#include "zembrix/early_press_times.h"
#include "zembrix/raw_press_watch_x11.h"

namespace quib::e2e {
namespace {

using namespace std::chrono_literals;

// The watch reads on its own thread: wait (briefly) for what it has noted.
bool eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(RawPressWatch, NotesButtonAndKeyPressesButNoWheelSteps) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through scripts/with_test_services.sh)";
    X11Robot robot;
    ASSERT_TRUE(robot.connected()) << robot.error();
    zembrix::SteadyStopwatch stopwatch;
    zembrix::EarlyPressTimes times;
    zembrix::RawPressWatch watch(stopwatch, times);
    // It connects on its thread; tap until it is listening.
    ASSERT_TRUE(eventually([&] {
        robot.tapKey("Shift_L");
        return times.pendingCount() > 0;
    }));
    // A tap sent before the one first seen may still be on its way.
    std::this_thread::sleep_for(200ms);
    const std::size_t afterKeys = times.pendingCount();

    robot.buttonDown(4);  // a wheel step
    robot.buttonUp(4);
    robot.buttonDown(3);
    robot.buttonUp(3);
    robot.sync();
    EXPECT_TRUE(eventually([&] { return times.pendingCount() == afterKeys + 1; }));
    robot.tapKey("Shift_L");
    EXPECT_TRUE(eventually([&] { return times.pendingCount() == afterKeys + 2; }));
}

}  // namespace
}  // namespace quib::e2e
