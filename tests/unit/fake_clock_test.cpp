/*
 * Pins down the rules of FakeClock that other tests build on: time moves only through
 * advanceMillis, timers run inside that call with the clock showing their due time, and frame
 * callbacks wait for drawFrame. A timer lives only as long as its handle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zembrix/testing/fake_clock.h"

namespace zembrix::testing {
namespace {

using std::chrono::milliseconds;

TEST(FakeClock, FiresTimersInDueOrderAtTheirDueTime) {
    FakeClock clock;
    std::vector<std::pair<char, std::int64_t>> fired;
    // Created first but due last, so the order seen comes from the due times and not from the
    // order of creation.
    auto late = clock.singleShot(milliseconds(30), [&] { fired.push_back({'b', clock.elapsedMicros()}); });
    auto early = clock.singleShot(milliseconds(10), [&] { fired.push_back({'a', clock.elapsedMicros()}); });
    clock.advanceMillis(29);
    ASSERT_EQ(fired.size(), 1u);
    clock.advanceMillis(1);
    EXPECT_EQ(fired, (std::vector<std::pair<char, std::int64_t>>{{'a', 10'000}, {'b', 30'000}}));
    EXPECT_FALSE(late->isActive());
}

TEST(FakeClock, CancelledAndDestroyedTimersNeverFire) {
    FakeClock clock;
    int calls = 0;
    auto cancelled = clock.singleShot(milliseconds(5), [&] { ++calls; });
    cancelled->cancel();
    {
        auto dropped = clock.singleShot(milliseconds(5), [&] { ++calls; });
    }
    clock.advanceMillis(10);
    EXPECT_EQ(calls, 0);
}

TEST(FakeClock, PeriodicTimerRepeatsUntilCancelled) {
    FakeClock clock;
    int ticks = 0;
    TimerPtr timer = clock.periodic(milliseconds(100), [&] { ++ticks; });
    clock.advanceMillis(350);
    EXPECT_EQ(ticks, 3);
    timer->cancel();
    clock.advanceMillis(1000);
    EXPECT_EQ(ticks, 3);
}

// The first callback must see 10 ms, not the target of 25 ms: counted from 10 the second timer is
// due at 20 and still fires, counted from 25 it would be due at 35 and secondAt would stay -1.
TEST(FakeClock, TimerScheduledFromACallbackFiresInTheSameAdvanceWhenDue) {
    FakeClock clock;
    TimerPtr second;
    std::int64_t secondAt = -1;
    auto first = clock.singleShot(milliseconds(10), [&] {
        second = clock.singleShot(milliseconds(10), [&] { secondAt = clock.elapsedMicros(); });
    });
    clock.advanceMillis(25);
    EXPECT_EQ(secondAt, 20'000);
}

TEST(FakeClock, FrameCallbacksRunOnTheNextFrameOnly) {
    FakeClock clock;
    int runs = 0;
    clock.afterNextFrame([&] {
        ++runs;
        clock.afterNextFrame([&] { runs += 10; });
    });
    clock.drawFrame();
    EXPECT_EQ(runs, 1);
    clock.drawFrame();
    EXPECT_EQ(runs, 11);
}

}  // namespace
}  // namespace zembrix::testing
