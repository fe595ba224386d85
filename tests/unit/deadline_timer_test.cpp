#include <gtest/gtest.h>

#include <vector>

#include "zembrix/deadline_timer.h"
#include "zembrix/testing/fake_clock.h"

namespace zembrix {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using testing::FakeClock;

// Steps every 10 ms on a busy event loop whose timers all run 4 ms late: a chain of
// relative delays drifts by the lateness at every step, the deadlines do not.
TEST(DeadlineTimer, AChainOfDeadlinesKeepsToItsTimesWhereRelativeDelaysDrift) {
    FakeClock clock;
    clock.setTimerLateness(milliseconds(4));

    std::vector<std::int64_t> relative;
    TimerPtr relativeTimer;
    std::function<void()> relativeStep = [&] {
        relative.push_back(clock.elapsedMicros());
        if (relative.size() < 3) relativeTimer = clock.singleShot(milliseconds(10), relativeStep);
    };
    relativeTimer = clock.singleShot(milliseconds(10), relativeStep);

    std::vector<std::int64_t> absolute;
    DeadlineTimer timer(clock, clock);
    std::function<void()> absoluteStep = [&] {
        absolute.push_back(clock.elapsedMicros());
        if (absolute.size() < 3) timer.start(10'000 * static_cast<std::int64_t>(absolute.size() + 1), absoluteStep);
    };
    timer.start(10'000, absoluteStep);

    clock.advanceMillis(100);
    EXPECT_EQ(relative, (std::vector<std::int64_t>{14'000, 28'000, 42'000}));
    EXPECT_EQ(absolute, (std::vector<std::int64_t>{14'000, 24'000, 34'000}));
    EXPECT_FALSE(timer.isActive());
}

// The scheduler counts whole milliseconds; the callback never runs before its deadline,
// neither for a deadline between two milliseconds nor with a timer that runs early. A
// scheduler whose timers wake up late declares a slack: the timer is armed that much
// early and the stopwatch waits out the rest, so the callback runs on its deadline.
TEST(DeadlineTimer, NeverRunsBeforeItsDeadline) {
    struct Case {
        const char* name;
        std::int64_t slack;
        std::int64_t lateness;
        std::int64_t deadline;
        std::int64_t expected;
    };
    for (const Case& c :
         {Case{"on time, whole ms", 0, 0, 5'000, 5'000}, Case{"on time, between ms", 0, 0, 2'300, 3'000},
          Case{"early timers", 0, -800, 5'000, 5'000}, Case{"late timers", 0, 1'500, 2'300, 4'500},
          Case{"slack, whole ms", 1'500, 0, 5'000, 5'000}, Case{"slack, between ms", 1'500, 0, 2'300, 2'300},
          Case{"slack, timers late within it", 1'500, 400, 7'600, 7'600},
          Case{"slack, early timers", 1'500, -800, 2'300, 2'300},
          Case{"slack, timers later than it", 1'500, 1'500, 2'300, 2'500}}) {
        FakeClock clock;
        clock.setTimerSlack(microseconds(c.slack));
        clock.setTimerLateness(microseconds(c.lateness));
        std::vector<std::int64_t> runs;
        DeadlineTimer timer(clock, clock);
        timer.start(c.deadline, [&] { runs.push_back(clock.elapsedMicros()); });
        EXPECT_TRUE(timer.isActive()) << c.name;
        clock.advanceMillis(50);
        EXPECT_EQ(runs, std::vector<std::int64_t>{c.expected}) << c.name;
    }
}

TEST(DeadlineTimer, APassedDeadlineRunsOnTheNextTurnAndCancelOrRestartDropsTheOldOne) {
    FakeClock clock;
    clock.advanceMillis(10);
    std::vector<char> runs;
    DeadlineTimer timer(clock, clock);
    timer.start(3'000, [&] { runs.push_back('p'); });
    EXPECT_TRUE(runs.empty()) << "not inside start()";
    clock.advanceMillis(0);
    EXPECT_EQ(runs, std::vector<char>{'p'});

    timer.start(20'000, [&] { runs.push_back('a'); });
    timer.start(25'000, [&] { runs.push_back('b'); });
    EXPECT_EQ(timer.deadlineMicros(), 25'000);
    clock.advanceMillis(20);
    EXPECT_EQ(runs, (std::vector<char>{'p', 'b'}));

    timer.start(40'000, [&] { runs.push_back('c'); });
    timer.cancel();
    EXPECT_FALSE(timer.isActive());
    clock.advanceMillis(20);
    EXPECT_EQ(runs, (std::vector<char>{'p', 'b'}));
}

}  // namespace
}  // namespace zembrix
