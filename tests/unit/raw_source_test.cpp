#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/raw_mouse/raw_source.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "zembrix/testing/fake_clock.h"

namespace quib {
namespace {

using Times = std::vector<std::int64_t>;

struct SpreadCase {
    const char* name;
    Times elements;
    std::int64_t lastBatchMs;
    std::int64_t nowMs;
    Times expected;
};

TEST(RawEventSourceSpreading, SpreadsCountsOverTheTimeSinceThePreviousBatch) {
    const std::vector<SpreadCase> cases = {
        // slot 10; element 0 holds two packets, the second half a slot later
        {"two-zero-one-zero-zero over 50 ms", {2, 0, 1, 0, 0}, 1000, 1050, {1000, 1005, 1020}},
        {"slot 1.0", {0, 0, 1, 0, 0}, 1000, 1005, {1002}},
        // slot 2.5: element 1 starts at round(2.5) = 3, a tie rounded away from zero
        {"slot 2.5", {1, 1}, 1000, 1005, {1000, 1003}},
        // slot 1.4: offsets 0, round(0.4667) = 0, round(0.9333) = 1
        {"count 3 with slot 1.4", {3, 0, 0, 0, 0}, 1000, 1007, {1000, 1000, 1001}},
        {"only zeros", {0, 0, 0, 0, 0}, 1000, 1050, {}},
        {"first batch after start", {1, 1, 1, 1, 1}, 0, 50, {0, 10, 20, 30, 40}},
        // a late listener's long list: ten periods over 100 ms
        {"ten periods", {1, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 0, 100, {0, 90, 95}},
        {"microsecond times", {250000, 260000}, 1000, 1050, {250, 260}},
        // one element at the threshold turns the whole list into microsecond times
        {"mixed with a microsecond time", {999, 100000}, 1000, 1050, {0, 100}},
        // the same millisecond as the previous batch: every packet at that millisecond
        {"same millisecond", {2, 0, 1}, 1050, 1050, {1050, 1050, 1050}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Times out;
        RawEventSource::appendBatchTimes(c.elements, c.lastBatchMs, c.nowMs, out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(RawEventSourceSpreading, ElementsBelowTheThresholdAreCounts) {
    Times out;
    RawEventSource::appendBatchTimes(Times{99999}, 0, 1, out);
    ASSERT_EQ(out.size(), 99999u);
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out.back(), 1);
}

TEST(RawEventSourceSpreading, AppendsToWhatIsAlreadyThere) {
    Times out{7};
    RawEventSource::appendBatchTimes(Times{1, 1}, 0, 10, out);
    EXPECT_EQ(out, (Times{7, 0, 5}));
}

TEST(RawEventSourceSpreading, MicrosecondTimesAreSpreadTheSameWayWithoutRounding) {
    const std::vector<SpreadCase> cases = {
        // two reports of one 10 ms period are put 5 ms apart
        {"steady periods",
         {2, 2, 0, 0, 1},
         1'000'000,
         1'050'000,
         {1'000'000, 1'005'000, 1'010'000, 1'015'000, 1'040'000}},
        // slot 3333.33: the millisecond spreading would put these at whole milliseconds
        {"slot of a third", {1, 1, 1}, 0, 10'000, {0, 3333, 6667}},
        {"microsecond times", {250000, 260123}, 0, 50'000, {250000, 260123}},
        {"same microsecond", {2}, 5000, 5000, {5000, 5000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Times out;
        RawEventSource::appendBatchMicros(c.elements, c.lastBatchMs, c.nowMs, out);
        EXPECT_EQ(out, c.expected);
    }
}

// The source against the real message bus, with the runner played by the test.
class RawEventSourceTest : public ::testing::Test {
protected:
    RawEventSourceTest() { testing::ensureCoreApplication(); }

    void start() {
        source.start([this](const Times& batch) { batches.push_back(batch); });
        testing::deliverMessages();
    }

    // The runner sends counts after the clock has moved on.
    void countsAfter(std::int64_t millis, const std::vector<std::int32_t>& counts) {
        clock.advanceMillis(millis);
        platform.sendCounts(counts);
        testing::deliverMessages();
    }

    zembrix::MessageBus bus;
    testing::FakeRawMousePlatform platform{bus};
    zembrix::testing::FakeClock clock;
    RawEventSource source{bus.appSide(), clock};
    std::vector<Times> batches;
};

TEST_F(RawEventSourceTest, StartAsksForACaptureThenListensOnItsOwnClock) {
    clock.advanceMillis(5000);  // the shared clock has long been running
    start();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"startCapture", "listen"}));
    EXPECT_TRUE(source.isSubscribed());
    EXPECT_EQ(source.label(), QStringLiteral("Raw"));
    EXPECT_TRUE(source.deliversEvents());

    countsAfter(50, {2, 0, 1, 0, 0});
    countsAfter(50, {0, 0, 0, 0, 0});
    countsAfter(50, {1, 0, 0, 0, 0});
    // Times since start; the batch of zeros gives no call but moves the spreading base.
    EXPECT_EQ(batches, (std::vector<Times>{{0, 5, 20}, {100}}));
    EXPECT_EQ(source.lastBatchMs(), 150);
}

TEST_F(RawEventSourceTest, IgnoresEventsThatAreNotListsAndDropsOnlyABadEvent) {
    start();
    clock.advanceMillis(50);
    platform.sendEvent(zembrix::EncodableValue(std::int32_t{3}));
    platform.sendEvent(zembrix::EncodableList{});
    platform.sendEvent(zembrix::EncodableList{std::int32_t{1}, std::string("x")});
    testing::deliverMessages();
    EXPECT_TRUE(batches.empty());
    EXPECT_EQ(source.lastBatchMs(), 0);

    // Later events are handled, spread from the last good batch (here the start).
    platform.sendEvent(zembrix::EncodableList{std::int32_t{1}, std::int32_t{1}});
    testing::deliverMessages();
    EXPECT_EQ(batches, (std::vector<Times>{{0, 25}}));
}

TEST_F(RawEventSourceTest, SixtyFourBitElementsAreTheReportsOwnMicrosecondTimes) {
    Times micros;
    source.setOnBatchMicros([&micros](const Times& batch) { micros.insert(micros.end(), batch.begin(), batch.end()); });
    start();
    EXPECT_FALSE(source.timesMeasured());
    // Counts first: spread over the 50 ms since start.
    countsAfter(50, {1, 0, 0, 0, 1});
    // Then the reports' own times, uneven and below 100000 µs: kept as they are, never spread or read as counts.
    clock.advanceMillis(50);
    platform.sendEvent(zembrix::EncodableList{std::int64_t{50'125}, std::int64_t{50'250}, std::int64_t{99'999}});
    testing::deliverMessages();
    EXPECT_EQ(batches, (std::vector<Times>{{0, 40}, {50, 50, 99}}));
    EXPECT_EQ(micros, (Times{0, 40'000, 50'125, 50'250, 99'999}));
    EXPECT_TRUE(source.timesMeasured());
    EXPECT_EQ(source.lastBatchMs(), 100);
}

TEST_F(RawEventSourceTest, StopCancelsThenStopsTheCaptureOnEveryCall) {
    start();
    source.stop();
    testing::deliverMessages();
    EXPECT_FALSE(source.isSubscribed());
    EXPECT_FALSE(platform.listening());
    source.stop();
    testing::deliverMessages();
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"startCapture", "listen", "cancel", "stopCapture", "stopCapture"}));

    // Nothing reaches the source after it stopped.
    countsAfter(50, {5, 5, 5, 5, 5});
    EXPECT_TRUE(batches.empty());
}

TEST_F(RawEventSourceTest, StopOnASourceThatNeverStartedOnlyStopsTheCapture) {
    source.stop();
    testing::deliverMessages();
    EXPECT_EQ(platform.calls, (std::vector<std::string>{"stopCapture"}));
}

TEST_F(RawEventSourceTest, EventsForADestroyedSourceAreDropped) {
    auto doomed = std::make_unique<RawEventSource>(bus.appSide(), clock);
    int calls = 0;
    doomed->start([&calls](const Times&) { ++calls; });
    testing::deliverMessages();
    clock.advanceMillis(50);
    platform.sendCounts({1, 1, 1, 1, 1});
    doomed.reset();
    testing::deliverMessages();
    EXPECT_EQ(calls, 0);
}

// A source dropped while capturing ends the capture; one that is not capturing
// sends nothing (the page drops label-only sources while another one captures).
TEST_F(RawEventSourceTest, DroppingASourceStopsOnlyACaptureItStarted) {
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(RawEventSource&)> use;
        Calls expected;
    };
    const std::vector<Case> cases = {
        {"never started", [](RawEventSource&) {}, {}},
        {"started", [](RawEventSource& s) { s.start({}); }, {"startCapture", "listen", "cancel", "stopCapture"}},
        {"started and stopped",
         [](RawEventSource& s) {
             s.start({});
             s.stop();
         },
         {"startCapture", "listen", "cancel", "stopCapture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.calls.clear();
        auto dropped = std::make_unique<RawEventSource>(bus.appSide(), clock);
        c.use(*dropped);
        testing::deliverMessages();
        dropped.reset();
        testing::deliverMessages();
        EXPECT_EQ(platform.calls, c.expected);
        EXPECT_FALSE(platform.listening());
    }
}

}  // namespace
}  // namespace quib
