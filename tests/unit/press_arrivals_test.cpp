/*
 * Checks, on a fake clock, how a button or key press is given the time it reached the process when
 * its handler runs later. One table of scripts drives PressArrivals: each step notes an arrival or
 * asks for a stamp, and the stamp must carry the noted time or fall back to the handler's own. A
 * second table fills an EarlyPressTimes by kind, code and event time and takes from it twice, to
 * show which note matches and that a take uses it up. Both stores refuse entries older than
 * PressArrivals::kMaxDelayMicros and stay bounded when nothing is collected.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "zembrix/early_press_times.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/testing/fake_clock.h"

namespace zembrix {
namespace {

using testing::FakeClock;

constexpr std::uint64_t kView = 0x400001;
constexpr std::uint64_t kDialog = 0x600001;
constexpr auto kLeft = static_cast<std::uint32_t>(PressButton::left);
constexpr auto kRight = static_cast<std::uint32_t>(PressButton::right);
constexpr std::uint32_t kSpace = 65;

Press leftPress(std::uint32_t eventTime, std::uint64_t window = kView) {
    return {PressKind::button, kLeft, window, eventTime};
}

// One step of a script: a press reaching the process (noted at atMicros, seen
// there at seenAt when given), or a handler receiving a press and expecting its
// arrival time (nullopt: its own time).
struct Step {
    enum { arrives, handled } what;
    // Micros from the script's start, not clock readings. Steps must be listed in time order,
    // because the runner advances the clock by the difference from the step before.
    std::int64_t atMicros;
    Press press;
    // Zero is a real arrival time here, distinct from nullopt: the edge-of-window case arrives at
    // 0 and expects 0.
    std::optional<std::int64_t> expected = std::nullopt;
    // Set by position after expected, so an arriving step that uses it has to pass nullopt for
    // expected first.
    std::optional<std::int64_t> seenAt = std::nullopt;
};

struct Case {
    std::string name;
    std::vector<Step> steps;
};

class PressPairing : public ::testing::TestWithParam<Case> {};

TEST_P(PressPairing, HandsEachHandlerTheArrivalOfItsOwnPressOrItsOwnTime) {
    FakeClock clock;
    // Script time 0 is clock time 1'000'000 micros, which is why that base is added to times
    // passed in and to times compared below. A step at 500 runs at 1'000'500.
    clock.advanceMillis(1000);
    PressArrivals arrivals(clock);
    for (const Step& step : GetParam().steps) {
        // elapsedMicros() already includes earlier steps, so subtracting it turns the absolute
        // target into the remaining distance: from 200 to 900 the clock moves by 700.
        clock.advance(std::chrono::microseconds(1'000'000 + step.atMicros - clock.elapsedMicros()));
        if (step.what == Step::arrives) {
            if (step.seenAt) {
                arrivals.noteArrival(step.press, 1'000'000 + *step.seenAt);
            } else {
                arrivals.noteArrival(step.press);
            }
            continue;
        }
        const PressStamp stamp = arrivals.stampFor(step.press);
        if (step.expected) {
            EXPECT_EQ(stamp.source, StampSource::arrival) << "handled at " << step.atMicros;
            EXPECT_EQ(stamp.micros, 1'000'000 + *step.expected) << "handled at " << step.atMicros;
        } else {
            EXPECT_EQ(stamp.source, StampSource::handler) << "handled at " << step.atMicros;
            EXPECT_EQ(stamp.micros, 1'000'000 + step.atMicros) << "handled at " << step.atMicros;
        }
    }
}

// Two cases repeat an event time with opposite results. Left 7 noted at 100 and again at 300 with
// nothing between keeps 100, and the repeat leaves nothing for a second handler. With a key press
// between them the handler gets 300, and the note from 100 is gone by 950.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressPairing,
    ::testing::Values(
        Case{"NoArrivalFallsBackToTheHandler", {{Step::handled, 500, leftPress(7)}}},
        Case{"ArrivalOfTheSamePress", {{Step::arrives, 200, leftPress(7)}, {Step::handled, 1000, leftPress(7), 200}}},
        Case{"ArrivalSeenEarlierIsUsed",
             {{Step::arrives, 500, leftPress(7), std::nullopt, 200}, {Step::handled, 900, leftPress(7), 200}}},
        Case{"ArrivalSeenLaterCountsAsNoted",
             {{Step::arrives, 500, leftPress(7), std::nullopt, 700}, {Step::handled, 900, leftPress(7), 500}}},
        Case{"KeyMatchedByScanCode",
             {{Step::arrives, 100, {PressKind::key, kSpace + 1, kView, 7}},
              {Step::arrives, 200, {PressKind::key, kSpace, kView, 7}},
              {Step::handled, 900, {PressKind::key, kSpace, kView, 7}, 200}}},
        Case{"OtherButtonOrKindIsNotThisPress",
             {{Step::arrives, 200, {PressKind::button, kRight, kView, 7}},
              {Step::arrives, 300, {PressKind::key, kLeft, kView, 7}},
              {Step::handled, 900, leftPress(7)}}},
        Case{"PressOnAnotherWindowIsNeverUsed",
             {{Step::arrives, 200, leftPress(7, kDialog)}, {Step::handled, 900, leftPress(7)}}},
        Case{"PressThatNeverReachedTheViewIsNeverUsed",
             {{Step::arrives, 0, leftPress(5)}, {Step::handled, 40'000, leftPress(9)}}},
        Case{"ArrivalOlderThanTheWindowIsNeverUsed",
             {{Step::arrives, 0, leftPress(7)}, {Step::handled, PressArrivals::kMaxDelayMicros + 1, leftPress(7)}}},
        Case{"ArrivalAtTheEdgeOfTheWindowIsUsed",
             {{Step::arrives, 0, leftPress(7)}, {Step::handled, PressArrivals::kMaxDelayMicros, leftPress(7), 0}}},
        Case{"EachArrivalIsConsumedOnce",
             {{Step::arrives, 100, leftPress(7)},
              {Step::handled, 500, leftPress(7), 100},
              {Step::handled, 600, leftPress(7)}}},
        Case{"TwoPressesQueuedBeforeTheirHandlersKeepTheirOwnTimes",
             {{Step::arrives, 100, leftPress(7)},
              {Step::arrives, 300, leftPress(8)},
              {Step::handled, 900, leftPress(7), 100},
              {Step::handled, 950, leftPress(8), 300}}},
        Case{"OnePressReportedTwiceKeepsItsFirstArrival",
             {{Step::arrives, 100, leftPress(7)},
              {Step::arrives, 300, leftPress(7)},
              {Step::handled, 900, leftPress(7), 100},
              {Step::handled, 950, leftPress(7)}}},
        Case{"AnUnhandledPressIsDroppedOnceALaterOneIsPaired",
             {{Step::arrives, 100, leftPress(7)},
              {Step::arrives, 200, {PressKind::key, kSpace, kView, 8}},
              {Step::arrives, 300, leftPress(7)},
              {Step::handled, 900, leftPress(7), 300},
              {Step::handled, 950, leftPress(7)}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The clock never moves here, so age cannot thin the list; after 1000 notes only a cap on the
// count can hold it to 64.
TEST(PressArrivals, KeepsOnlyTheNewestArrivalsWhenNoneIsHandled) {
    FakeClock clock;
    PressArrivals arrivals(clock);
    for (std::uint32_t time = 0; time < 1000; ++time) arrivals.noteArrival(leftPress(time));
    EXPECT_LE(arrivals.pendingCount(), 64u);
    EXPECT_EQ(arrivals.stampFor(leftPress(999)).source, StampSource::arrival);
    EXPECT_EQ(arrivals.stampFor(leftPress(0)).source, StampSource::handler);
}

// take(kind, code, time) twice at `nowMicros` after the notes; nullopt: nothing to take.
struct EarlyCase {
    std::string name;
    std::vector<std::pair<Press, std::int64_t>> noted;  // press (window unused), micros
    Press asked;
    std::int64_t nowMicros;
    std::optional<std::int64_t> expected;
    // The default says a second identical take finds nothing, either because the first used up the
    // match or because there was none.
    std::optional<std::int64_t> expectedNext = std::nullopt;
};

class EarlyTimes : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(EarlyTimes, TakesTheEarliestTimeOfTheSamePressOnce) {
    EarlyPressTimes times;
    for (const auto& [press, micros] : GetParam().noted) times.note(press.kind, press.code, press.eventTime, micros);
    const Press& asked = GetParam().asked;
    const auto now = GetParam().nowMicros;
    EXPECT_EQ(times.take(asked.kind, asked.code, asked.eventTime, now), GetParam().expected);
    // The same question again: with notes at 100 and 300 for one event time the takes give 100,
    // then 300, so a take removes one entry and not all matches.
    EXPECT_EQ(times.take(asked.kind, asked.code, asked.eventTime, now), GetParam().expectedNext);
}

constexpr std::int64_t kLong = PressArrivals::kMaxDelayMicros;
const Press kSpaceAt7{PressKind::key, kSpace, 0, 7};

// Keys need kind, code and event time to agree; buttons only kind and event time. The age limit is
// inclusive: a note at 0 is still given at kLong and refused at kLong + 1, and a note at 600 is
// refused when now is 500.
INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyTimes,
    ::testing::Values(
        EarlyCase{"KeyBySameCodeAndTime", {{kSpaceAt7, 100}}, kSpaceAt7, 500, 100},
        EarlyCase{"KeyWithAnotherCode", {{{PressKind::key, kSpace + 1, 0, 7}, 100}}, kSpaceAt7, 500, std::nullopt},
        EarlyCase{"KeyAtAnotherTime", {{{PressKind::key, kSpace, 0, 8}, 100}}, kSpaceAt7, 500, std::nullopt},
        // The raw report numbers the device's button before a left-handed map swaps it.
        EarlyCase{"ButtonByTimeAlone", {{{PressKind::button, kRight, 0, 7}, 100}}, leftPress(7), 500, 100},
        EarlyCase{"ButtonIsNotAKey", {{{PressKind::key, kLeft, 0, 7}, 100}}, leftPress(7), 500, std::nullopt},
        EarlyCase{"TwoInOneMillisecondInTurn", {{leftPress(7), 100}, {leftPress(7), 300}}, leftPress(7), 500, 100, 300},
        EarlyCase{"NotedAfterNowIsNotUsed", {{leftPress(7), 600}}, leftPress(7), 500, std::nullopt},
        EarlyCase{"OlderThanTheWindowIsNotUsed", {{leftPress(7), 0}}, leftPress(7), kLong + 1, std::nullopt},
        EarlyCase{"AtTheEdgeOfTheWindowIsUsed", {{leftPress(7), 0}}, leftPress(7), kLong, 0}),
    [](const ::testing::TestParamInfo<EarlyCase>& info) { return info.param.name; });

TEST(EarlyTimes, KeepsOnlyTheNewestWhenNoneIsTaken) {
    EarlyPressTimes times;
    for (std::uint32_t time = 0; time < 1000; ++time) times.note(PressKind::button, kLeft, time, time);
    EXPECT_EQ(times.pendingCount(), EarlyPressTimes::kMaxPending);
    EXPECT_EQ(times.take(PressKind::button, kLeft, 999, 1000), 999);
    EXPECT_EQ(times.take(PressKind::button, kLeft, 0, 1000), std::nullopt);
}

}  // namespace
}  // namespace zembrix
