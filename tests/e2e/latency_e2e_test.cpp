#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tests/e2e/latency_robot.h"

namespace quib::e2e {
namespace {

using namespace std::chrono_literals;

// How far recorded reactions may lie from the robot's own delay. Typically quib's
// figure is within a few tenths of a millisecond of the robot's (the way of the press
// through the X server to quib, against the robot learning of the drawing); the median
// must stay within a few milliseconds, and no single trial may be far off even on a
// busy machine.
constexpr double kMedianMinMs = -1.0;
constexpr double kMedianMaxMs = 4.0;
constexpr double kTrialMinMs = -5.0;
constexpr double kTrialMaxMs = 15.0;

class LatencyEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run through scripts/with_test_services.sh)";
        ASSERT_TRUE(x11.connected()) << x11.error();
        ASSERT_TRUE(quib.start()) << quib.error();
        ASSERT_TRUE(robot.openLatencyScreen()) << robot.error();
    }

    // Plays one single-variant session and checks every reaction against the robot's delay.
    void playSession(int row, Answer answer, const char* title) {
        ASSERT_TRUE(robot.selectRows({row})) << robot.error();
        ASSERT_TRUE(robot.pressStart()) << robot.error();
        ASSERT_TRUE(robot.pressBeginOrContinue()) << robot.error();
        std::vector<TrialMeasure> measures;
        LatencyRobot::VariantRun run;
        run.answer = answer;
        run.delay = 150ms;
        ASSERT_TRUE(robot.runVariant(run, measures)) << robot.error();
        const auto results = robot.readResults();
        ASSERT_TRUE(results) << robot.error();
        ASSERT_EQ(results->size(), 1u);
        EXPECT_EQ(results->front().first, title);
        ASSERT_EQ(measures.size(), 5u);
        std::vector<int> expectedStored;
        std::vector<double> errors;
        for (const auto& m : measures) {
            SCOPED_TRACE(testing::Message() << "robot " << m.robotDelayMs << " ms, quib " << m.recordedMs << " ms");
            EXPECT_GE(m.errorMs(), kTrialMinMs);
            EXPECT_LE(m.errorMs(), kTrialMaxMs);
            // Under X every press is seen on Qt's connection before the view gets it.
            EXPECT_EQ(m.stamp, "arrival");
            expectedStored.push_back(static_cast<int>(std::floor(m.recordedMs + 0.5)));
            errors.push_back(m.errorMs());
        }
        std::sort(errors.begin(), errors.end());
        const double median = errors[errors.size() / 2];
        testing::Message sorted;
        for (const double error : errors) sorted << error << " ";
        SCOPED_TRACE(testing::Message() << "errors (recorded minus the robot's delay), ms: " << sorted);
        EXPECT_GE(median, kMedianMinMs);
        EXPECT_LE(median, kMedianMaxMs);
        // The results view shows exactly the reactions measured, rounded.
        EXPECT_EQ(results->front().second, expectedStored);
        EXPECT_TRUE(quib.running());
    }

    X11Robot x11;
    QuibProcess quib{QUIB_EXECUTABLE};
    LatencyRobot robot{x11, quib};
};

TEST_F(LatencyEndToEnd, VisualMouseSessionRecordsTheRobotsDelay) { playSession(1, Answer::mouse, "Visual + Mouse"); }

TEST_F(LatencyEndToEnd, VisualKeyboardSessionRecordsTheRobotsDelay) {
    playSession(2, Answer::keyboard, "Visual + Keyboard");
}

}  // namespace
}  // namespace quib::e2e
