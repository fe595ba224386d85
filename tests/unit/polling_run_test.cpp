#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pages/polling/polling_run.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "zembrix/testing/fake_clock.h"

namespace quib::polling {
namespace {

using Times = std::vector<std::int64_t>;

TEST(PollingRunLiveRate, CountsTheLast500MsFromTheEnd) {
    struct Case {
        const char* name;
        Times timestamps;
        std::int64_t now;
        double expected;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 1000, 0.0},
        {"an entry exactly 500 ms old counts", {499, 500, 700, 1000}, 1000, 6.0},
        // the walk stops at the first older entry, even with newer ones before it
        {"stops at the first older entry", {950, 100, 700, 800}, 1000, 4.0},
        {"all too old", {10, 20}, 1000, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(PollingRun::liveRate(c.timestamps, c.now), c.expected);
    }
}

class PollingRunTest : public ::testing::Test {
protected:
    PollingRunTest() { testing::ensureCoreApplication(); }

    std::unique_ptr<PollingRun> makeState(PollingMode mode, int seconds = 5) {
        PollingRunConfig config{seconds, mode, QString(),
                                [this](RunRecording run) { finished.push_back(run.timestamps); }, std::nullopt};
        auto state = std::make_unique<PollingRun>(std::move(config), clock, clock, service, [this] { ++redraws; });
        testing::deliverMessages();
        return state;
    }

    zembrix::MessageBus bus;
    testing::FakeRawMousePlatform platform{bus};
    zembrix::testing::FakeClock clock;
    RawMouseService service{bus.appSide(), clock};
    std::vector<Times> finished;
    int redraws = 0;
};

TEST_F(PollingRunTest, FrameworkRunRecordsPointerMovesAndShowsTheLiveRate) {
    clock.advanceMillis(12345);  // the run clock starts with the view
    auto state = makeState(PollingMode::framework);
    EXPECT_EQ(state->remainingMs(), 5000);
    EXPECT_EQ(state->secondsLeft(), 5);
    EXPECT_EQ(state->lastEventMs(), -9999);
    EXPECT_FALSE(state->isMoving());
    EXPECT_FALSE(state->sourceStarted());
    ASSERT_NE(state->source(), nullptr);
    EXPECT_EQ(state->source()->label(), QStringLiteral("Framework"));

    // A move every 2 ms for the first second: 500 Hz.
    for (int t = 1; t <= 1000; ++t) {
        clock.advanceMillis(1);
        if (t % 2 == 0) state->onHover();
    }
    // The tick at 1000 ms ran before the move at 1000 ms: 500..998 are the last 500 ms.
    EXPECT_EQ(redraws, 10);
    EXPECT_DOUBLE_EQ(state->liveHz(), 500.0);
    EXPECT_EQ(state->remainingMs(), 4000);
    EXPECT_EQ(state->secondsLeft(), 4);
    EXPECT_TRUE(state->isMoving());
    EXPECT_EQ(state->timestamps().size(), 500u);
    EXPECT_EQ(state->lastEventMs(), 1000);

    // The mouse stops: still moving 200 ms later, no longer at 300 ms.
    clock.advanceMillis(200);
    EXPECT_TRUE(state->isMoving());
    clock.advanceMillis(100);
    EXPECT_FALSE(state->isMoving());
    EXPECT_DOUBLE_EQ(state->liveHz(), 202.0);  // 800..1000
}

TEST_F(PollingRunTest, EndsOnTheFirstTickWithNoTimeLeft) {
    auto state = makeState(PollingMode::framework, 3);
    clock.advanceMillis(50);
    state->onHover();
    clock.advanceMillis(2850);  // up to the tick at 2900
    EXPECT_EQ(state->remainingMs(), 100);
    EXPECT_EQ(state->secondsLeft(), 1);
    const int redrawsBefore = redraws;
    EXPECT_TRUE(finished.empty());

    clock.advanceMillis(100);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], (Times{50}));
    // The last tick changes nothing on screen: the countdown never shows 0.
    EXPECT_EQ(redraws, redrawsBefore);
    EXPECT_EQ(state->secondsLeft(), 1);
    EXPECT_TRUE(state->isFinished());
    EXPECT_EQ(clock.activeTimerCount(), 0u);

    clock.advanceMillis(1000);
    state->onHover();
    EXPECT_EQ(finished.size(), 1u);
}

TEST_F(PollingRunTest, RawRunTakesTheSourcesBatchesAndIgnoresPointerMoves) {
    auto state = makeState(PollingMode::raw, 3);
    EXPECT_TRUE(state->sourceStarted());
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"isSupported", "startCapture", "listen"}));

    Times expected;
    for (int batch = 1; batch <= 59; ++batch) {  // one batch of 5 packets every 50 ms
        clock.advanceMillis(50);
        platform.sendCounts({1, 1, 1, 1, 1});
        testing::deliverMessages();
        state->onHover();
        for (int k = 0; k < 5; ++k) expected.push_back((batch - 1) * 50 + k * 10);
    }
    // At the tick of 2900 ms the batch of that moment has not arrived yet: 2400..2840 are 45 times.
    EXPECT_DOUBLE_EQ(state->liveHz(), 90.0);
    EXPECT_EQ(state->lastEventMs(), 2940);

    clock.advanceMillis(50);  // the tick at 3000 ends the run and stops the source
    testing::deliverMessages();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0], expected);
    EXPECT_EQ(platform.count("cancel"), 1);
    EXPECT_EQ(platform.count("stopCapture"), 1);

    state->dispose();  // the view going away stops the source a second time
    testing::deliverMessages();
    EXPECT_EQ(platform.count("stopCapture"), 2);
    EXPECT_EQ(platform.count("cancel"), 1);
}

TEST_F(PollingRunTest, DisposalStopsEverythingAndNothingFinishesAfterIt) {
    auto state = makeState(PollingMode::raw, 3);
    clock.advanceMillis(1000);
    state->dispose();
    testing::deliverMessages();
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    EXPECT_FALSE(platform.listening());
    EXPECT_EQ(platform.count("stopCapture"), 1);

    platform.sendCounts({1, 1, 1, 1, 1});
    testing::deliverMessages();
    clock.advanceMillis(5000);
    EXPECT_TRUE(state->timestamps().empty());
    EXPECT_TRUE(finished.empty());
}

TEST_F(PollingRunTest, ASourceResolvedAfterDisposalIsNeitherKeptNorStarted) {
    platform.holdProbes();
    auto state = makeState(PollingMode::automatic);
    state->onHover();  // until the source runs, moves are recorded by the view
    EXPECT_EQ(state->timestamps().size(), 1u);
    state->dispose();
    platform.answerHeldProbes();
    testing::deliverMessages();
    EXPECT_EQ(state->source(), nullptr);
    EXPECT_FALSE(state->sourceStarted());
    EXPECT_EQ(platform.count("startCapture"), 0);
    EXPECT_EQ(platform.count("stopCapture"), 0);
}

}  // namespace
}  // namespace quib::polling
