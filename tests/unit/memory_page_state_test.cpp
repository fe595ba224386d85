/*
 * Drives the memory round engine and its page state on a fake clock with scripted random draws, so
 * stages, reaction times and notifications can be checked exactly. One fixture holds a bare run:
 * it queues draws, moves the clock, draws frames and presses cells, while callbacks collect
 * summaries and count changes. The other holds the page, which creates its own runs and takes keys
 * and direct calls. Draws must be queued before the clock reaches the step using them. A
 * playback's first cell lights only after a drawn frame and a further advance of the clock, even
 * by zero.
 */
#include "app/pages/memory/memory_page_state.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "app/pages/memory/length_progression.h"
#include "app/pages/memory/memory_run.h"
#include "app/pages/memory/result_metrics.h"
#include "app/ui/test_flow.h"
#include "tests/support/qstring_printer.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"

namespace quib::memory {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MetricCard and outside the unnamed one below. The colour suffix keeps two cards that differ only
// in colour from printing alike in a failure.
void PrintTo(const MetricCard& card, std::ostream* out) {
    *out << card.label.toStdString() << ": " << card.value.toStdString()
         << (card.valueColor == MetricValueColor::difficulty ? " (difficulty colour)" : "");
}

namespace {

using zembrix::testing::FakeClock;
using zembrix::testing::ScriptedRandom;

constexpr double kNoExtraGrowth = 0.99;  // above every difficulty's extraGrowthChance
// Lies below the chance on each difficulty, so a pass with this as its second draw gains an extra
// 0.35 of growth.
constexpr double kExtraGrowthDraw = 0.0;

// ---- The round engine ----

class MemoryRunTest : public ::testing::Test {
protected:
    // A run whose view is shown at once (play: its playback starts with the next frame), or
    // one still waiting to be shown.
    void start(MemoryDifficulty difficulty, std::initializer_list<int> firstCells = {}, bool play = true) {
        auto scripted = std::make_unique<ScriptedRandom>();
        // Kept before ownership moves into the run, so that tests can go on queueing draws. It
        // does not own the object and dangles once the run is destroyed.
        random = scripted.get();
        random->setDefaultInt(0);  // cell 0 unless a test queues other cells
        // Queued before the run is built, because the constructor already draws the first
        // sequence.
        random->queueInts(firstCells);
        // Replacing the pointer destroys the run of an earlier start() and ends its timers. The
        // collected summaries and the change count are not cleared, so a test that starts twice
        // must compare against a saved count.
        run = std::make_unique<MemoryRun>(
            difficulty, [this](const MemorySummary& summary) { finished.push_back(summary); }, clock, clock,
            std::move(scripted), [this] { ++changes; });
        if (play) {
            run->start();
            // The playback waits for a frame after start(). Without this one the first cell would
            // never light, however far the clock moved.
            clock.drawFrame();
        }
        roundStartMicros = clock.elapsedMicros();
    }

    // Moves the clock to the given time after the start of the current round.
    void at(std::int64_t ms) {
        // The target is absolute, so the step is whatever remains: at(810) after at(560) advances
        // 250 ms. Calls within a round must therefore go forward in time. A step of zero still has
        // a use, since it runs a timer that is due right now, such as the one lighting the first
        // cell.
        clock.advance(std::chrono::microseconds(roundStartMicros + ms * 1000 - clock.elapsedMicros()));
    }

    std::int64_t playbackMs() const {
        // The gap after the last cell counts too: three medium cells take 3 * (560 + 250) = 2430
        // ms, and the waiting stage starts exactly there.
        return run->sequenceLength() * (run->config().highlightMs + run->config().gapMs);
    }

    void reachInput() {
        at(playbackMs() + run->config().waitAfterSequenceMs);
        // A failed ASSERT leaves only this helper, not the test that called it, so later failures
        // in the same test may just follow from this one.
        ASSERT_EQ(run->stage(), RoundStage::input);
    }

    // The middle of a 100 by 100 cell scores a precision of 1 if the cell is the expected one, and
    // 0 if it is not.
    void pressCentre(int cell) { run->onCellPressed(cell, 50.0, 50.0, 100.0, 100.0); }

    // Repeats the current sequence; the progression then draws r1 and r2 and the next
    // round draws nextCells (cell 0 for any not given).
    void passRound(double r1, double r2, std::initializer_list<int> nextCells = {}) {
        reachInput();
        const std::vector<int> cells = run->sequence();
        for (int cell : cells) pressCentre(cell);
        ASSERT_EQ(run->stage(), RoundStage::feedback);
        // The progression draws its two doubles and the new round its cells when the follow-up
        // timer fires, so both queues must be filled before the clock moves on. The first double
        // scales the spread, the second decides on the extra growth.
        random->queueDoubles({r1, r2});
        random->queueInts(nextCells);
        clock.advance(kNextRoundDelay);
        ASSERT_EQ(run->stage(), RoundStage::watching);
        clock.drawFrame();  // the new round's texts are on screen: its playback starts
        // Taken at the frame, not at the end of the delay, because the new round's schedule counts
        // from the moment its texts are on screen.
        roundStartMicros = clock.elapsedMicros();
    }

    // Declared before the run so that it is destroyed after it: a dying run still has timers to
    // cancel on this clock.
    FakeClock clock;
    ScriptedRandom* random = nullptr;
    std::unique_ptr<MemoryRun> run;
    std::vector<MemorySummary> finished;
    int changes = 0;
    // Clock time from which at() counts. A test that begins a round without start() or passRound()
    // has to set it itself.
    std::int64_t roundStartMicros = 0;
};

TEST_F(MemoryRunTest, FirstRoundHasOneCellAndNoNotificationBeforeItIsShown) {
    start(MemoryDifficulty::medium, {6});
    // start() has drawn a frame but not advanced the clock since, so the first cell's timer has
    // not run yet and nothing visible has changed.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(random->lastBound(), kCellCount);
    EXPECT_EQ(run->level(), 1);
    EXPECT_EQ(run->sequence(), std::vector<int>{6});
    EXPECT_EQ(run->statusText(), QStringLiteral("Watch (1) \u2022 wait 4.0s"));
    EXPECT_EQ(run->stage(), RoundStage::watching);
    EXPECT_FALSE(run->acceptingInput());
}

TEST_F(MemoryRunTest, TheFirstRoundPlaysFromStartOnly) {
    // Without play neither start() nor a frame has reached the run, yet its sequence and status
    // line are already there, so the view can show them before the playback.
    start(MemoryDifficulty::hard, {5}, /*play=*/false);
    EXPECT_EQ(run->sequence(), std::vector<int>{5});
    EXPECT_EQ(run->statusText(), QStringLiteral("Watch (1) \u2022 wait 6.5s"));
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    clock.advanceMillis(2000);
    EXPECT_EQ(run->litCell(), -1);
    EXPECT_EQ(run->stage(), RoundStage::watching);
    EXPECT_EQ(changes, 0);

    run->start();
    EXPECT_EQ(changes, 0) << "nothing shown changes until the first cell lights";
    // Counted before the second call: a repeated start() that queued another playback would show
    // up as a larger number here.
    const std::size_t timers = run->pendingTimerCount();
    run->start();  // a second call does nothing
    EXPECT_EQ(run->pendingTimerCount(), timers);
    clock.drawFrame();
    roundStartMicros = clock.elapsedMicros();
    // Advances by zero, which is enough to run the timer armed by the frame just drawn.
    at(0);
    EXPECT_EQ(run->litCell(), 5);
    EXPECT_EQ(changes, 1);
    // Hard lights a cell for 380 ms and leaves 150 ms after it, so the single cell ends its
    // playback at 530 ms, and the 6.5 s wait counts from there.
    at(380);
    EXPECT_EQ(run->litCell(), -1);
    at(530);
    EXPECT_EQ(run->stage(), RoundStage::waiting);
    at(530 + 6500);
    EXPECT_EQ(run->stage(), RoundStage::input);

    // A run finished or left before it was shown never plays.
    for (const bool finish : {true, false}) {
        start(MemoryDifficulty::easy, {}, /*play=*/false);
        if (finish)
            run->finishNow();
        else
            run->dispose();
        // Calling start() after the run has ended must arm nothing, whichever way it ended.
        run->start();
        EXPECT_EQ(clock.activeTimerCount(), 0u);
    }
}

TEST_F(MemoryRunTest, MediumPlaysThreeCellsOnScheduleThenWaitsThenTakesInput) {
    start(MemoryDifficulty::medium);
    // Gains of 0.76 grow the length to 2 after the second pass and to 3 after the third.
    passRound(0.5, kExtraGrowthDraw);
    // Fraction by fraction: 0.35 + 0.5 * 0.12 + 0.35 = 0.76 per pass. The first leaves 0.76, the
    // second reaches 1.52 and turns the whole part into one more cell, the third goes from 0.52 to
    // 1.28 and adds another.
    passRound(0.5, kExtraGrowthDraw);
    passRound(0.5, kExtraGrowthDraw, {2, 2, 7});
    ASSERT_EQ(run->sequence(), (std::vector<int>{2, 2, 7}));
    EXPECT_EQ(run->statusText(), QStringLiteral("Watch (3) \u2022 wait 4.0s"));
    // The rounds passed above have already counted clicks and changes, so only the differences
    // from here on mean something.
    const std::int64_t clicksBefore = run->totalClicks();
    const int changesAtStart = changes;

    struct Sample {
        std::int64_t ms;
        int lit;
        RoundStage stage;
    };
    // Samples sit in pairs on both sides of each edge, such as 559 and 560, so a step that comes
    // one millisecond early or late fails. Each cell takes 560 ms lit and 250 ms dark, so the
    // second lights at 810 and the third at 1620; the input stage opens at 2430 + 4000 = 6430.
    const Sample samples[] = {
        {0, 2, RoundStage::watching},     {559, 2, RoundStage::watching},   {560, -1, RoundStage::watching},
        {809, -1, RoundStage::watching},  {810, 2, RoundStage::watching},   {1369, 2, RoundStage::watching},
        {1370, -1, RoundStage::watching}, {1619, -1, RoundStage::watching}, {1620, 7, RoundStage::watching},
        {2179, 7, RoundStage::watching},  {2180, -1, RoundStage::watching}, {2429, -1, RoundStage::watching},
        {2430, -1, RoundStage::waiting},  {6429, -1, RoundStage::waiting},  {6430, -1, RoundStage::input},
    };
    for (const Sample& sample : samples) {
        at(sample.ms);
        SCOPED_TRACE(sample.ms);
        EXPECT_EQ(run->litCell(), sample.lit);
        EXPECT_EQ(run->stage(), sample.stage);
        EXPECT_EQ(run->acceptingInput(), sample.stage == RoundStage::input);
        for (int cell = 0; cell < kCellCount; ++cell) {
            EXPECT_EQ(run->cellLookFor(cell), cell == sample.lit ? CellLook::lit : CellLook::resting) << cell;
        }
        // Cell 2 is the first one expected, so these presses would count as correct if they were
        // accepted. That makes sure they are dropped for their stage and not for their cell.
        if (sample.stage != RoundStage::input) pressCentre(sample.lit >= 0 ? sample.lit : 2);
    }
    EXPECT_EQ(run->totalClicks(), clicksBefore) << "presses before the input stage are not counted";
    // Three cells lit and put out, the wait and the input stage.
    EXPECT_EQ(changes - changesAtStart, 8);
    EXPECT_EQ(run->statusText(), QStringLiteral("Repeat the pattern"));
    EXPECT_EQ(run->pendingTimerCount(), 0u) << "fired timers leave the list";
}

// On a busy event loop every timer runs 4 ms late: each change still comes 4 ms after
// its own time from the round's start, however many steps came before it.
TEST_F(MemoryRunTest, PlaybackKeepsToItsScheduleFromTheRoundsStartWhenTimersRunLate) {
    start(MemoryDifficulty::easy);
    passRound(0.5, kExtraGrowthDraw);
    passRound(0.5, kExtraGrowthDraw, {4, 8});
    ASSERT_EQ(run->sequence(), (std::vector<int>{4, 8}));
    // Set only now, so the two rounds that built up the length still ran on time and the helper's
    // stage checks held.
    clock.setTimerLateness(std::chrono::milliseconds(4));

    // Sampled every millisecond: (ms from the round's start, lit cell, stage) at each change.
    std::vector<std::tuple<std::int64_t, int, RoundStage>> changes;
    // The step of 1 ms finds the exact time of each change, and the loop runs past the last one
    // expected at 4244 ms. The local list hides the fixture's change counter inside this test.
    for (std::int64_t ms = 0; ms <= 4300; ++ms) {
        at(ms);
        if (changes.empty() || std::get<1>(changes.back()) != run->litCell() ||
            std::get<2>(changes.back()) != run->stage())
            changes.emplace_back(ms, run->litCell(), run->stage());
    }
    // Easy: each cell lit for 800 ms, 320 ms apart, then the 2 s wait; the first cell's
    // timer too is armed once the round's frame is on screen, and runs 4 ms late.
    using W = RoundStage;
    // Delays do not add up. If each timer were armed from the late run of the one before, the
    // first cell would go out at 808, the second light at 1132 and the input stage open at 4264.
    EXPECT_EQ(changes, (std::vector<std::tuple<std::int64_t, int, RoundStage>>{{0, -1, W::watching},
                                                                               {4, 4, W::watching},
                                                                               {804, -1, W::watching},
                                                                               {1124, 8, W::watching},
                                                                               {1924, -1, W::watching},
                                                                               {2244, -1, W::waiting},
                                                                               {4244, -1, W::input}}));
}

TEST_F(MemoryRunTest, EachLitCellReportsItsScheduleAndTheFrameThatShowedIt) {
    start(MemoryDifficulty::easy);
    std::vector<CellOnset> onsets;
    run->setOnCellShown([&onsets](const CellOnset& onset) { onsets.push_back(onset); });
    // Gains of 0.57 (0.18 + 0.5 * 0.08 + 0.35 extra) grow the length to 2 after two passes.
    passRound(0.5, kExtraGrowthDraw);
    at(0);
    // The second round's cell is lit and shown here as well, and its report is then thrown away,
    // so the list holds only onsets of the two-cell round.
    clock.drawFrame();
    onsets.clear();
    passRound(0.5, kExtraGrowthDraw, {4, 8});
    ASSERT_EQ(run->sequence(), (std::vector<int>{4, 8}));

    at(3);
    clock.drawFrame();  // the first cell lit at 0 reaches the screen 3 ms late
    at(1120 + 5);       // the second is due at 800 + 320 ms; its timer ran on time
    // The second cell has been lit since 1120 ms, but no frame has been drawn after that. An onset
    // is reported by the frame that shows the cell, not by the timer that lights it.
    EXPECT_EQ(onsets.size(), 1u) << "nothing before its frame ends";
    at(1120 + 12);
    clock.drawFrame();
    ASSERT_EQ(onsets.size(), 2u);
    const std::int64_t round = roundStartMicros;
    EXPECT_EQ(onsets[0].cell, 4);
    EXPECT_EQ(onsets[0].dueMicros, round);
    EXPECT_EQ(onsets[0].firedMicros, round);
    // Due and fired times agree because the timers ran on time; only the frame came later, 3 ms
    // for the first cell and 12 ms for the second.
    EXPECT_EQ(onsets[0].shownMicros, round + 3'000);
    EXPECT_EQ(onsets[1].cell, 8);
    EXPECT_EQ(onsets[1].dueMicros, round + 1'120'000);
    EXPECT_EQ(onsets[1].firedMicros, round + 1'120'000);
    EXPECT_EQ(onsets[1].shownMicros, round + 1'132'000);

    // A run that ends before the frame reports nothing more.
    passRound(0.5, kExtraGrowthDraw);
    // The callback refers to a list in this test, so the run goes first and the frame after it
    // must find nobody left to report to.
    run.reset();
    onsets.clear();
    clock.drawFrame();
    EXPECT_TRUE(onsets.empty());
}

// What changes before a playback (a new round's texts and badge, the end of the view's fade)
// is drawn in a frame of its own: the first cell lights once that frame is on screen, at
// once, and the round's schedule counts from there. A frame that comes after the run has
// ended, or after a restart, starts nothing.
TEST_F(MemoryRunTest, PlaybackStartsOnceTheFrameBeforeItIsOnScreen) {
    start(MemoryDifficulty::easy, {}, /*play=*/false);
    std::vector<CellOnset> onsets;
    run->setOnCellShown([&onsets](const CellOnset& onset) { onsets.push_back(onset); });
    run->start();
    // Time alone does not start the playback; 30 ms pass with no frame drawn, and no cell lights.
    clock.advanceMillis(30);
    EXPECT_EQ(run->litCell(), -1) << "the first round waits for the frame too";

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        // In the second pass of the loop this is taken after the new round's texts were announced,
        // so the one change counted below is the cell being lit.
        const int changesBefore = changes;
        clock.advanceMillis(7);
        EXPECT_EQ(run->litCell(), -1);
        clock.drawFrame();  // the round's texts are on screen
        const std::int64_t playbackStart = clock.elapsedMicros();
        EXPECT_EQ(run->litCell(), -1) << "the cell lights in a frame after that one";
        // The frame only arms a timer for the same instant. Advancing by zero runs it, which puts
        // the cell's change after the frame and not inside it.
        clock.advanceMillis(0);
        EXPECT_EQ(run->litCell(), 0);
        EXPECT_EQ(changes, changesBefore + 1);
        clock.advanceMillis(2);
        clock.drawFrame();
        ASSERT_EQ(onsets.size(), static_cast<std::size_t>(round));
        // The due time is the end of the frame that showed the texts. The 30 ms and 7 ms spent
        // waiting before it are not charged to the schedule.
        EXPECT_EQ(onsets.back().dueMicros, playbackStart);
        EXPECT_EQ(onsets.back().shownMicros, playbackStart + 2'000);
        // Easy lights a cell for 800 ms from the playback's start.
        roundStartMicros = playbackStart;
        // Uses the start noted just above, since this loop draws its frames itself and does not go
        // through passRound().
        at(799);
        EXPECT_EQ(run->litCell(), 0);
        at(800);
        EXPECT_EQ(run->litCell(), -1);

        reachInput();
        pressCentre(0);
        // Gains of 0.18 add up to 0.36 after both rounds, and two passes stay below easy's limit
        // of five without growth, so neither rule lengthens the sequence.
        random->queueDoubles({0.0, kNoExtraGrowth});  // the length stays at one
        // The delay is split at the end of the flash, because clearing the flash is a change of
        // its own. Counted after it, the new round must announce itself exactly once.
        clock.advance(kFeedbackFlash);
        const int changesAfterFlash = changes;
        clock.advance(kNextRoundDelay - kFeedbackFlash);
        ASSERT_EQ(run->stage(), RoundStage::watching);
        EXPECT_EQ(run->statusText(), QStringLiteral("Watch (1) \u2022 wait 2.0s"));
        EXPECT_EQ(changes, changesAfterFlash + 1) << "the round's texts alone";
    }

    // A round waiting for its frame plays nothing once the run has ended or restarted.
    run->finishNow();
    // The finished run had a round waiting for just this frame. It must not start now, and the
    // second that follows gives any leftover timer the time to show itself.
    clock.drawFrame();
    clock.advanceMillis(1000);
    EXPECT_EQ(run->litCell(), -1);
    EXPECT_EQ(run->pendingTimerCount(), 0u);

    start(MemoryDifficulty::easy, {}, /*play=*/false);
    run->start();
    run->dispose();
    clock.drawFrame();
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(MemoryRunTest, StageTextsFollowTheRound) {
    start(MemoryDifficulty::easy, {4});
    // The end of the playback, gap included, is the first instant of the wait, so its text appears
    // here and not a moment later.
    at(playbackMs());
    EXPECT_EQ(run->statusText(), QStringLiteral("Wait... keep the pattern in memory"));
    reachInput();
    pressCentre(4);
    EXPECT_EQ(run->statusText(), QStringLiteral("Correct. Next round..."));
    EXPECT_EQ(run->stage(), RoundStage::feedback);
}

TEST_F(MemoryRunTest, EasyStallForcesGrowthAfterFivePassedRounds) {
    start(MemoryDifficulty::easy);
    for (int round = 1; round <= 4; ++round) {
        // A first draw of 0 leaves the bare base gain of 0.18. Five passes reach only 0.90, so the
        // growth seen after the fifth comes from the stall limit and not from the fraction.
        passRound(0.0, kNoExtraGrowth);
        ASSERT_EQ(run->sequenceLength(), 1) << round;
        EXPECT_EQ(run->roundsSinceGrowth(), round);
    }
    passRound(0.0, kNoExtraGrowth);
    EXPECT_EQ(run->sequenceLength(), 2);
    EXPECT_EQ(run->sequence().size(), 2u);
    EXPECT_EQ(run->roundsSinceGrowth(), 0);
    EXPECT_NEAR(run->growthProgress(), 5 * 0.18, 1e-9) << "forced growth keeps the fraction";
    EXPECT_EQ(run->level(), 6);
    EXPECT_EQ(run->roundsPassed(), 5);
    // The sequence now has two cells, but only sequences of one have been repeated so far, and the
    // longest one counts just those.
    EXPECT_EQ(run->longestSequence(), 1);
}

TEST(MemoryProgression, StallLimitForcesGrowthOnEveryDifficulty) {
    struct Case {
        MemoryDifficulty difficulty;
        int stallLimit;
        double gain;  // growthBase, no extra growth
    };
    for (const Case& c : {Case{MemoryDifficulty::easy, 5, 0.18}, Case{MemoryDifficulty::medium, 4, 0.35},
                          Case{MemoryDifficulty::hard, 3, 0.55}}) {
        SCOPED_TRACE(c.stallLimit);
        // The fields are level, length, growth fraction and rounds since growth. Starting two
        // below the limit the pass makes it one below, which must not force anything; starting one
        // below, the pass reaches it. The gains stay under 1, so the fraction alone never adds a
        // cell.
        const LengthProgress beforeLimit{1, 1, 0.0, c.stallLimit - 2};
        const LengthProgress atLimit{1, 1, 0.0, c.stallLimit - 1};

        const LengthProgress stalled = advanceAfterPassedRound(c.difficulty, beforeLimit, 0.0, kNoExtraGrowth);
        EXPECT_EQ(stalled.sequenceLength, 1);
        EXPECT_EQ(stalled.roundsSinceGrowth, c.stallLimit - 1);

        const LengthProgress forced = advanceAfterPassedRound(c.difficulty, atLimit, 0.0, kNoExtraGrowth);
        EXPECT_EQ(forced.sequenceLength, 2);
        EXPECT_EQ(forced.roundsSinceGrowth, 0);
        EXPECT_NEAR(forced.growthProgress, c.gain, 1e-12);
        EXPECT_EQ(forced.level, 2);
    }
}

TEST_F(MemoryRunTest, HardGrowsByTwoFromProgressPointNineFiveWithGainOnePointZeroEight) {
    start(MemoryDifficulty::hard);
    passRound(0.5, kNoExtraGrowth);   // +0.65 -> 0.65
    passRound(0.25, kNoExtraGrowth);  // +0.60 -> 1.25: length 2
    passRound(0.75, kNoExtraGrowth);  // +0.70 -> 0.95
    ASSERT_EQ(run->sequenceLength(), 2);
    ASSERT_NEAR(run->growthProgress(), 0.95, 1e-9);
    ASSERT_EQ(run->roundsSinceGrowth(), 1);

    // 0.95 + 1.08 = 2.03, so a single pass adds two cells and carries 0.03 over. The whole part is
    // added, not just one cell.
    passRound(0.9, 0.1);  // 0.55 + 0.9 * 0.20 + 0.35 = 1.08
    EXPECT_EQ(run->sequenceLength(), 4);
    EXPECT_EQ(run->sequence().size(), 4u);
    EXPECT_NEAR(run->growthProgress(), 0.03, 1e-9);
    EXPECT_EQ(run->roundsSinceGrowth(), 0);
    EXPECT_EQ(run->level(), 5);
    // The last repeated sequence had two cells; the four-cell one is only about to be played.
    EXPECT_EQ(run->longestSequence(), 2);
}

TEST(MemoryProgression, ExtraGrowthOnlyBelowTheChance) {
    // Medium: base 0.35, spread 0.12, extra chance 0.14.
    EXPECT_NEAR(advanceAfterPassedRound(MemoryDifficulty::medium, {}, 0.5, 0.13).growthProgress, 0.76, 1e-12);
    // The comparison is strict: a draw equal to the chance gets no extra growth, leaving 0.35 +
    // 0.5 * 0.12 = 0.41.
    EXPECT_NEAR(advanceAfterPassedRound(MemoryDifficulty::medium, {}, 0.5, 0.14).growthProgress, 0.41, 1e-12);
}

TEST(MemoryProgression, LengthIsAtLeastLevelOverDivisor) {
    struct Case {
        MemoryDifficulty difficulty;
        std::int64_t levelBefore;
        std::int64_t expectedLength;
    };
    // The minimum uses the level after the pass and rounds down. On hard a level of 9 still allows
    // one cell while 10 demands two; on easy the step comes between 19 and 20. The fraction stays
    // under 1 and the stall limit is not reached, so only the minimum can lengthen the sequence.
    for (const Case& c :
         {Case{MemoryDifficulty::hard, 8, 1}, Case{MemoryDifficulty::hard, 9, 2}, Case{MemoryDifficulty::easy, 18, 1},
          Case{MemoryDifficulty::easy, 19, 2}, Case{MemoryDifficulty::medium, 13, 2}}) {
        SCOPED_TRACE(c.levelBefore);
        const LengthProgress next =
            advanceAfterPassedRound(c.difficulty, {c.levelBefore, 1, 0.0, 0}, 0.0, kNoExtraGrowth);
        EXPECT_EQ(next.level, c.levelBefore + 1);
        EXPECT_EQ(next.sequenceLength, c.expectedLength);
        EXPECT_EQ(next.roundsSinceGrowth, 1) << "the minimum is not counted as growth";
    }
}

TEST_F(MemoryRunTest, WrongFirstClickFailsTheRoundAndRepeatsTheLength) {
    start(MemoryDifficulty::easy, {4});
    reachInput();
    // The press then comes 300 ms into the input stage, and that time is recorded although the
    // cell is wrong.
    clock.advanceMillis(300);
    const int changesBefore = changes;
    pressCentre(5);

    EXPECT_EQ(changes - changesBefore, 1);
    EXPECT_EQ(run->totalClicks(), 1);
    EXPECT_EQ(run->correctClicks(), 0);
    EXPECT_EQ(run->roundsFailed(), 1);
    EXPECT_EQ(run->clickPrecisions(), std::vector<double>{0.0}) << "a centred wrong press still scores 0";
    EXPECT_EQ(run->reactionTimesMs(), std::vector<double>{300.0});
    EXPECT_EQ(run->stage(), RoundStage::feedback);
    EXPECT_FALSE(run->acceptingInput());
    EXPECT_EQ(run->statusText(), QStringLiteral("Wrong. Repeating this level..."));
    EXPECT_EQ(run->cellLookFor(5), CellLook::wrong) << "the clicked cell turns red";
    EXPECT_EQ(run->cellLookFor(4), CellLook::resting);

    pressCentre(4);
    EXPECT_EQ(run->totalClicks(), 1) << "no input during feedback";

    // The red lasts only for the flash, while the round stays in feedback until the longer repeat
    // delay is over.
    clock.advance(kFeedbackFlash);
    EXPECT_EQ(run->cellLookFor(5), CellLook::resting);

    // A repeated round keeps level, length and growth fraction but draws new cells, here 8 in
    // place of 4. No doubles are queued, as a failed round does not run the progression.
    random->queueInts({8});
    clock.advance(kRepeatRoundDelay - kFeedbackFlash);
    EXPECT_EQ(run->stage(), RoundStage::watching);
    EXPECT_EQ(run->level(), 1);
    EXPECT_EQ(run->sequenceLength(), 1);
    EXPECT_EQ(run->sequence(), std::vector<int>{8});
    EXPECT_EQ(run->growthProgress(), 0.0);

    run->finishNow();
    ASSERT_EQ(finished.size(), 1u);
    const MemorySummary& summary = finished.front();
    EXPECT_EQ(summary.precisionPercent, 0.0);
    EXPECT_EQ(summary.avgReactionMs, 300.0);
    EXPECT_EQ(summary.totalClicks, 1);
    EXPECT_EQ(summary.roundsFailed, 1);
    EXPECT_EQ(summary.roundsPassed, 0);
}

TEST_F(MemoryRunTest, TheSummaryKeepsEveryEndedRoundButNotTheOneUnderWay) {
    start(MemoryDifficulty::medium);
    // More cells are queued than the next round draws, and the rest stay in the queue for later
    // ones. As they are all 2, it does not matter which round uses them.
    passRound(0.5, kExtraGrowthDraw, {2, 2, 2});
    passRound(0.5, kExtraGrowthDraw, {2, 2, 2});
    // Noted before the wrong press, with the result it is about to get: level 3, two cells,
    // failed.
    const MemoryRound third{run->level(), run->sequenceLength(), false};
    reachInput();
    pressCentre(7);  // the sequence is all cell 2
    random->queueInts({2, 2, 2});
    // Done by hand because passRound() can only pass a round. The fourth round is a repeat of
    // level 3 and reaches its input stage, but it has no result yet when the run is finished.
    clock.advance(kRepeatRoundDelay);
    clock.drawFrame();
    roundStartMicros = clock.elapsedMicros();
    reachInput();
    run->finishNow();
    ASSERT_EQ(finished.size(), 1u);
    const std::vector<MemoryRound> rounds = finished.front().rounds;
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_EQ(rounds[0], (MemoryRound{1, 1, true}));
    EXPECT_TRUE(rounds[1].passed);
    EXPECT_EQ(rounds[1].level, 2);
    EXPECT_EQ(rounds[2], third);
    EXPECT_EQ(third.level, 3);
}

TEST_F(MemoryRunTest, LaterClicksAreTimedFromThePreviousClickAndScoredByDistance) {
    start(MemoryDifficulty::medium);
    passRound(0.5, kExtraGrowthDraw);
    passRound(0.5, kExtraGrowthDraw, {1, 6});
    ASSERT_EQ(run->sequence(), (std::vector<int>{1, 6}));
    reachInput();
    clock.advanceMillis(400);
    // The score falls in a straight line with the distance from the centre: a quarter of the way
    // in on both axes is half the distance to the corner, so 0.5.
    run->onCellPressed(1, 25.0, 25.0, 100.0, 100.0);  // halfway to the corner
    EXPECT_EQ(run->stage(), RoundStage::input);
    EXPECT_EQ(run->inputIndex(), 1);
    clock.advance(std::chrono::microseconds(250'500));
    pressCentre(6);

    const auto& times = run->reactionTimesMs();
    // The two rounds passed first had one cell each and recorded two clicks, so this round's
    // clicks have the indexes 2 and 3.
    ASSERT_EQ(times.size(), 4u);
    EXPECT_DOUBLE_EQ(times[2], 400.0);
    // The second click counts from the first, not from the opening of the input stage, which would
    // have given 650.5. The half millisecond is kept.
    EXPECT_DOUBLE_EQ(times[3], 250.5);
    EXPECT_NEAR(run->clickPrecisions()[2], 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(run->clickPrecisions()[3], 1.0);
    EXPECT_EQ(run->roundsPassed(), 3);
    EXPECT_EQ(run->longestSequence(), 2);
    EXPECT_EQ(run->clicksPillValue(), QStringLiteral("4 / 4"));
}

TEST_F(MemoryRunTest, ClicksAreTimedAtTheirStampsAndNeverBeforeTheInputStage) {
    using zembrix::PressStamp;
    using zembrix::StampSource;
    start(MemoryDifficulty::medium);
    passRound(0.5, kExtraGrowthDraw);
    passRound(0.5, kExtraGrowthDraw, {1, 6});
    reachInput();
    // It reached the process before the input stage began: timed from the stage's start.
    const std::int64_t inputFrom = clock.elapsedMicros();
    clock.advanceMillis(1);
    // Stamped 2 ms before the stage opened but handled 1 ms after it. The time is held at the
    // opening, which gives a reaction of 0 instead of a negative one.
    run->onCellPressed(1, 50.0, 50.0, 100.0, 100.0, PressStamp{inputFrom - 2'000, StampSource::arrival});
    clock.advanceMillis(300);
    run->onCellPressed(6, 50.0, 50.0, 100.0, 100.0, PressStamp{clock.elapsedMicros() - 4'000, StampSource::arrival});

    const auto& times = run->reactionTimesMs();
    ASSERT_EQ(times.size(), 4u);
    EXPECT_DOUBLE_EQ(times[2], 0.0);
    // Handled 301 ms after the opening and stamped 4 ms earlier, so at 297. The first click counts
    // as made at the opening itself; measured from its raw stamp this would be 299, and from its
    // handling 296.
    EXPECT_DOUBLE_EQ(times[3], 297.0);
    EXPECT_EQ(run->roundsPassed(), 3);
}

TEST(MemoryPrecisionScore, OneAtTheCentreZeroAtACorner) {
    struct Case {
        double x, y, width, height, score;
    };
    // The distance is taken relative to half the diagonal, so the cell need not be square. A cell
    // without any size scores 0, even though the press is at its centre.
    for (const Case& c : {Case{50, 50, 100, 100, 1.0}, Case{0, 0, 100, 100, 0.0}, Case{100, 100, 100, 100, 0.0},
                          Case{25, 25, 100, 100, 0.5}, Case{60, 20, 120, 40, 1.0}, Case{0, 0, 0, 0, 0.0}}) {
        EXPECT_NEAR(MemoryRun::precisionScore(c.x, c.y, c.width, c.height), c.score, 1e-12)
            << c.x << "," << c.y << " in " << c.width << "x" << c.height;
    }
}

TEST_F(MemoryRunTest, FinishWithinTheFollowUpCountsTheRoundButNotTheLevel) {
    start(MemoryDifficulty::easy, {2});
    reachInput();
    pressCentre(2);
    // Falls between the press and the follow-up that would raise the level. The pass and the click
    // already count, while the level stays at 1.
    clock.advanceMillis(300);
    run->finishNow();

    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished.front().roundsPassed, 1);
    EXPECT_EQ(finished.front().level, 1);
    EXPECT_EQ(finished.front().longestSequence, 1);
    EXPECT_EQ(finished.front().correctClicks, 1);
    EXPECT_DOUBLE_EQ(finished.front().precisionPercent, 100.0);
    EXPECT_EQ(run->pendingTimerCount(), 0u);
    EXPECT_EQ(clock.activeTimerCount(), 0u);

    const int changesAfter = changes;
    // Long enough for a follow-up left behind to start another round, which would show as a change
    // or a higher level.
    clock.advanceMillis(5000);
    run->finishNow();
    EXPECT_EQ(changes, changesAfter);
    EXPECT_EQ(run->level(), 1);
    EXPECT_EQ(finished.size(), 1u) << "the summary is handed over once";
}

TEST_F(MemoryRunTest, SecondPressWithinTheFlashIsClearedByTheFirstFlashTimer) {
    start(MemoryDifficulty::medium);
    passRound(0.5, kExtraGrowthDraw);
    passRound(0.5, kExtraGrowthDraw, {3, 5});
    reachInput();
    pressCentre(3);
    EXPECT_EQ(run->cellLookFor(3), CellLook::correct);
    clock.advanceMillis(100);
    pressCentre(3);  // 5 was expected
    EXPECT_EQ(run->cellLookFor(3), CellLook::wrong);

    // Takes the clock to 209 ms after the first press and 109 ms after the second, one millisecond
    // before the first flash ends.
    clock.advanceMillis(109);
    EXPECT_EQ(run->cellLookFor(3), CellLook::wrong);
    const int changesBefore = changes;
    clock.advanceMillis(1);  // 210 ms after the first press
    // The first timer clears whatever flash is showing, so the red stays for only 110 ms here
    // instead of 210.
    EXPECT_EQ(run->cellLookFor(3), CellLook::resting);
    EXPECT_EQ(changes - changesBefore, 1);
    // The second flash would end now, 310 ms after the first press. With nothing left to clear it
    // must not send a notification.
    clock.advanceMillis(100);  // the second flash finds nothing left to clear
    EXPECT_EQ(changes - changesBefore, 1);
}

TEST_F(MemoryRunTest, HardLightsEveryCellDuringTheWaitFromLevelFour) {
    start(MemoryDifficulty::hard);
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        ASSERT_EQ(run->level(), level);
        at(playbackMs() - 1);
        EXPECT_FALSE(run->showWaitHighlightAll());
        at(playbackMs());
        ASSERT_EQ(run->stage(), RoundStage::waiting);
        EXPECT_EQ(run->showWaitHighlightAll(), level >= 4);
        for (int cell = 0; cell < kCellCount; ++cell) {
            EXPECT_EQ(run->cellLookFor(cell), level >= 4 ? CellLook::waitHighlight : CellLook::resting);
        }
        // The fourth level is not passed, so the run is still in its wait when the loop ends and
        // the checks below can follow it into the input stage.
        if (level < 4) passRound(0.0, kNoExtraGrowth);
    }
    reachInput();
    EXPECT_FALSE(run->showWaitHighlightAll());
    // The highlight has to go when input opens, or the flash of a pressed cell could not be told
    // from it.
    EXPECT_EQ(run->cellLookFor(0), CellLook::resting);
    pressCentre(run->sequence()[0]);
    EXPECT_EQ(run->cellLookFor(run->sequence()[0]), CellLook::correct);

    start(MemoryDifficulty::medium);
    // Brings medium to the same level as a counterexample: the highlight depends on the difficulty
    // as well as on the level.
    for (int round = 0; round < 3; ++round) passRound(0.0, kNoExtraGrowth);
    ASSERT_EQ(run->level(), 4);
    at(playbackMs());
    ASSERT_EQ(run->stage(), RoundStage::waiting);
    EXPECT_FALSE(run->showWaitHighlightAll());
    EXPECT_EQ(run->cellLookFor(4), CellLook::resting);
}

TEST_F(MemoryRunTest, HardStatusLineWithFiveCells) {
    start(MemoryDifficulty::hard);
    for (int length = 2; length <= 5; ++length) {
        // 0.55 + 0.99 * 0.20 + 0.35 = 1.098. The carried fraction grows to just 0.392 over four
        // passes, so no pass adds two cells.
        passRound(0.99, kExtraGrowthDraw);  // gain 1.098: one more cell per round
        ASSERT_EQ(run->sequenceLength(), length);
    }
    EXPECT_EQ(run->statusText(), QStringLiteral("Watch (5) \u2022 wait 6.5s"));
}

TEST_F(MemoryRunTest, ReactionPillShowsADashUntilTheFirstClick) {
    start(MemoryDifficulty::easy, {3});
    EXPECT_EQ(run->reactionPillValue(), QStringLiteral("\u2014"));
    EXPECT_EQ(run->clicksPillValue(), QStringLiteral("0 / 0"));
    reachInput();
    EXPECT_EQ(run->reactionPillValue(), QStringLiteral("\u2014"));
    // An exact half is rounded up for display, so 312.5 ms reads 313.
    clock.advance(std::chrono::microseconds(312'500));
    pressCentre(3);
    EXPECT_EQ(run->reactionPillValue(), QStringLiteral("313 ms"));
    EXPECT_EQ(run->clicksPillValue(), QStringLiteral("1 / 1"));
}

TEST_F(MemoryRunTest, DisposedRunDeliversNothingAndLeavesNoTimers) {
    start(MemoryDifficulty::medium);
    // The first medium cell is lit for 560 ms, so its playback is still under way and has timers
    // to cancel.
    clock.advanceMillis(100);
    ASSERT_GT(clock.activeTimerCount(), 0u);
    run->dispose();
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    const int changesBefore = changes;
    clock.advanceMillis(10'000);
    // Once disposed of, the run hands over no summary, even when it is told to finish.
    run->finishNow();
    EXPECT_EQ(changes, changesBefore);
    EXPECT_TRUE(finished.empty());

    start(MemoryDifficulty::hard);
    reachInput();
    // Leaves the flash and the follow-up pending, so this time the destructor alone has to cancel
    // them.
    pressCentre(run->sequence()[0]);
    ASSERT_GT(clock.activeTimerCount(), 0u);
    run.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    clock.advanceMillis(10'000);
    EXPECT_TRUE(finished.empty());
}

// ---- The page ----

// The page state on the fake clock; every run lights cell 0.
class MemoryPageStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        page.setOnChanged([this] { ++changes; });
        // Read at each key press, so a test can change the answer by setting the flag.
        page.setLeaveScreen([this] { return screenBelow; });
    }

    // Presses a key and answers whether it was handled and how many notifications followed.
    std::pair<bool, int> press(int key, bool autoRepeat = false) {
        // Saved because the count runs through the whole test. The result holds only the
        // notifications this one key caused.
        const int before = changes;
        const bool handled = page.onKey(key, autoRepeat);
        return {handled, changes - before};
    }

    FakeClock clock;
    // Declared after the clock it refers to, so it is destroyed first. The factory returns a new
    // source on each call, and no restart shares a queue of draws with the run before it.
    MemoryPageState page{clock, clock, [] {
                             auto random = std::make_unique<ScriptedRandom>();
                             random->setDefaultInt(0);
                             return random;
                         }};
    int changes = 0;
    bool screenBelow = true;
};

TEST_F(MemoryPageStateTest, OpensOnMediumWithItsWaitLine) {
    EXPECT_EQ(page.phase(), TestPhase::setup);
    EXPECT_EQ(page.difficulty(), MemoryDifficulty::medium);
    EXPECT_FALSE(page.summary().has_value());
    EXPECT_EQ(page.runCounter(), 0);
    EXPECT_EQ(page.run(), nullptr);
    EXPECT_EQ(waitAfterSequenceText(page.difficulty()), QStringLiteral("Wait after sequence: 4.0s"));
    EXPECT_EQ(QString(difficultyConfig(page.difficulty()).description),
              QStringLiteral("Balanced challenge for most players."));
    EXPECT_EQ(waitAfterSequenceText(MemoryDifficulty::easy), QStringLiteral("Wait after sequence: 2.0s"));
    EXPECT_EQ(waitAfterSequenceText(MemoryDifficulty::hard), QStringLiteral("Wait after sequence: 6.5s"));
}

TEST_F(MemoryPageStateTest, FinishRightAfterStartShowsAnEmptyRun) {
    page.startTest();
    ASSERT_NE(page.run(), nullptr);
    page.startPlayback();
    clock.advanceMillis(50);
    // Finishing makes the page drop the run, so a pointer taken from run() must not be used after
    // this call.
    page.run()->finishNow();

    ASSERT_EQ(page.phase(), TestPhase::results);
    EXPECT_EQ(page.run(), nullptr) << "the finished run is gone";
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    ASSERT_TRUE(page.summary().has_value());
    // The order of the cards is part of the check. With no clicks the percentages and the average
    // come out as zero, while level and longest sequence begin at 1 even though no round was
    // passed.
    const std::vector<MetricCard> expected{
        {QStringLiteral("Difficulty"), QStringLiteral("Medium"), MetricValueColor::difficulty},
        {QStringLiteral("Level reached"), QStringLiteral("1")},
        {QStringLiteral("Longest sequence"), QStringLiteral("1")},
        {QStringLiteral("Precision"), QStringLiteral("0.0%")},
        {QStringLiteral("Accuracy"), QStringLiteral("0.0%")},
        {QStringLiteral("Avg reaction"), QStringLiteral("0 ms")},
        {QStringLiteral("Correct clicks"), QStringLiteral("0")},
        {QStringLiteral("Total clicks"), QStringLiteral("0")},
        {QStringLiteral("Rounds passed"), QStringLiteral("0")},
        {QStringLiteral("Rounds failed"), QStringLiteral("0")},
    };
    EXPECT_EQ(resultMetrics(*page.summary()), expected);
}

TEST_F(MemoryPageStateTest, TheStateOwnsTheRunPlaysItOnlyWhenToldAndReportsItsChanges) {
    page.setDifficulty(MemoryDifficulty::hard);
    std::vector<CellOnset> shown;
    // Set before any run exists: the page keeps the callback and passes it on to the run it
    // starts.
    page.setOnCellShown([&shown](const CellOnset& onset) { shown.push_back(onset); });
    page.startTest();
    ASSERT_NE(page.run(), nullptr);
    EXPECT_EQ(page.run()->difficulty(), MemoryDifficulty::hard);

    // Nothing plays before the running view is shown.
    const int before = changes;
    clock.advanceMillis(1000);
    EXPECT_EQ(page.run()->litCell(), -1);
    EXPECT_EQ(changes, before);

    page.startPlayback();
    clock.drawFrame();
    // Runs the timer armed by the frame. The cell is lit here, and the frame after it is the one
    // that reports the onset.
    clock.advanceMillis(0);
    EXPECT_EQ(page.run()->litCell(), 0);
    EXPECT_EQ(changes, before + 1) << "a change of the run re-renders the screen";
    clock.drawFrame();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].cell, 0);

    // A restart drops the run under way at once: its timers end with it.
    EXPECT_EQ(press(Qt::Key_R), std::make_pair(true, 1));
    ASSERT_NE(page.run(), nullptr);
    EXPECT_FALSE(page.run()->isStarted()) << "a fresh run";
    EXPECT_EQ(page.runCounter(), 2);
    // The old run's playback was under way and had timers, so zero shows that they went with it
    // and that the new run has not begun on its own.
    EXPECT_EQ(clock.activeTimerCount(), 0u) << "the new run waits for its view";
    EXPECT_EQ(press(Qt::Key_S), std::make_pair(true, 1));
    EXPECT_EQ(page.run(), nullptr);
}

QString metricValue(const MemorySummary& summary, const QString& label) {
    for (const MetricCard& card : resultMetrics(summary)) {
        if (card.label == label) return card.value;
    }
    // A label that is not found gives a text no card shows, so the comparison fails with a
    // readable message.
    return QStringLiteral("(missing)");
}

TEST(MemoryMetrics, PercentagesAndReactionAreRoundedForDisplay) {
    MemorySummary summary;
    summary.correctClicks = 7;
    summary.totalClicks = 9;
    // 12.25 has an exact binary form, so this is a true tie; rounding to even would print 12.2.
    summary.precisionPercent = 12.25;  // an exact tie goes up
    summary.avgReactionMs = 312.5;     // halves away from zero
    EXPECT_EQ(metricValue(summary, QStringLiteral("Accuracy")), QStringLiteral("77.8%"));
    EXPECT_EQ(metricValue(summary, QStringLiteral("Precision")), QStringLiteral("12.3%"));
    EXPECT_EQ(metricValue(summary, QStringLiteral("Avg reaction")), QStringLiteral("313 ms"));
    summary.avgReactionMs = 312.49;
    summary.correctClicks = 9;
    EXPECT_EQ(metricValue(summary, QStringLiteral("Avg reaction")), QStringLiteral("312 ms"));
    EXPECT_EQ(metricValue(summary, QStringLiteral("Accuracy")), QStringLiteral("100.0%"));
}

TEST_F(MemoryPageStateTest, RetryAndSetupOnlyOutsideSetup) {
    EXPECT_EQ(press(Qt::Key_R), std::make_pair(false, 0));
    EXPECT_EQ(press(Qt::Key_S), std::make_pair(false, 0));
    EXPECT_EQ(page.phase(), TestPhase::setup);

    page.setDifficulty(MemoryDifficulty::hard);
    page.startTest();
    // One change for the new difficulty and one for the start. The two keys ignored in setup added
    // none.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(page.runCounter(), 1);

    EXPECT_EQ(press(Qt::Key_R), std::make_pair(true, 1));
    EXPECT_EQ(page.phase(), TestPhase::running);
    EXPECT_EQ(page.runCounter(), 2) << "R during a run starts a fresh one";
    EXPECT_EQ(press(Qt::Key_S), std::make_pair(true, 1));
    EXPECT_EQ(page.phase(), TestPhase::setup);
    EXPECT_EQ(page.difficulty(), MemoryDifficulty::hard);
}

TEST_F(MemoryPageStateTest, RetryAndSetupFromResultsKeepTheDifficulty) {
    page.setDifficulty(MemoryDifficulty::easy);
    page.startTest();
    MemorySummary summary;
    summary.difficulty = MemoryDifficulty::easy;
    summary.roundsPassed = 3;
    // The summary is handed over directly, without playing a run, so the page can be tested with
    // any figures.
    page.finishTest(summary);
    ASSERT_EQ(page.phase(), TestPhase::results);
    EXPECT_EQ(page.summary(), summary);

    // A key held down repeats, and each repeat would otherwise throw away the run just started.
    EXPECT_EQ(press(Qt::Key_R, /*autoRepeat=*/true), std::make_pair(false, 0));
    EXPECT_EQ(press(Qt::Key_R), std::make_pair(true, 1));
    EXPECT_EQ(page.phase(), TestPhase::running);
    EXPECT_EQ(page.difficulty(), MemoryDifficulty::easy);
    // The old results go as soon as the new run starts, so they cannot be taken for its outcome.
    EXPECT_FALSE(page.summary().has_value());
    EXPECT_EQ(page.runCounter(), 2);

    page.finishTest(summary);
    EXPECT_EQ(press(Qt::Key_S), std::make_pair(true, 1));
    EXPECT_EQ(page.phase(), TestPhase::setup);
    EXPECT_EQ(page.difficulty(), MemoryDifficulty::easy);
    EXPECT_FALSE(page.summary().has_value());
}

TEST_F(MemoryPageStateTest, EscLeavesWhenThereIsAScreenBelowAndOtherKeysAreIgnored) {
    // Handled without a notification, since leaving does not change the page itself.
    EXPECT_EQ(press(Qt::Key_Escape), std::make_pair(true, 0));
    screenBelow = false;
    // The page passes on the answer of the leave callback: with no screen below, the key counts as
    // not handled.
    EXPECT_EQ(press(Qt::Key_Escape), std::make_pair(false, 0));
    page.startTest();
    EXPECT_EQ(press(Qt::Key_A), std::make_pair(false, 0));
    EXPECT_EQ(press(Qt::Key_Space), std::make_pair(false, 0));
    EXPECT_EQ(page.phase(), TestPhase::running);
}

}  // namespace
}  // namespace quib::memory
