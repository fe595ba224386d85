/*
 * Drives the precision page's state through whole runs on a fake clock and scripted random
 * numbers, then checks the figures made from the results. A run waits out a random pause, places a
 * circle from three random fractions, and starts timing it when its frame is drawn; an accepted
 * press stores a result and begins the next pause. When time is up the state takes the results
 * over and drops the run. Tests must queue the random values before the clock reaches the moment
 * that draws them, and draw a frame before a press can count. The metric tests at the end need no
 * clock: they build results directly and compare the cards and the summary.
 */
#include "app/pages/precision/precision_page_state.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "app/pages/precision/precision_metrics.h"
#include "tests/support/qstring_printer.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"

namespace quib::precision {

// gtest looks this up through the argument's type, so it stands outside the unnamed namespace. A
// failed comparison of cards then prints label, value and tone number in readable form.
void PrintTo(const MetricCard& card, std::ostream* out) {
    *out << card.label.toStdString() << " = " << card.value.toStdString() << " (tone " << static_cast<int>(card.tone)
         << ")";
}

namespace {

using zembrix::testing::FakeClock;
using zembrix::testing::ScriptedRandom;

// Holds a page state in setup with an area of 800 x 600 and counts what it reports: changes of the
// page, changes of the run, and departures from the screen.
class PrecisionStateTest : public ::testing::Test {
protected:
    PrecisionStateTest() {
        auto scripted = std::make_unique<ScriptedRandom>();
        // The pointer is taken before ownership moves into the state, so that tests can still
        // script the numbers. It must not be used once the state is destroyed.
        random = scripted.get();
        state = std::make_unique<PrecisionPageState>(clock, clock, std::move(scripted));
        state->setOnChanged([this] { ++changes; });
        state->setOnRunChanged([this] { ++runChanges; });
        // Returning false tells the state that there is nowhere to go back to; leaves counts the
        // successful departures.
        state->setLeaveScreen([this] {
            if (!screenBelow) return false;
            ++leaves;
            return true;
        });
        state->setAreaSize(QSizeF(800, 600));
        random->setDefaultInt(0);   // pauses of 250 ms unless a test queues others
        clock.advanceMillis(5000);  // the run clock starts with the run, not with the process
    }

    // Call it while a run exists, not in setup or results. The expectation records a null run but
    // does not stop the dereference after it. Ask again after each start, since a new run replaces
    // the old one.
    PrecisionRun& run() {
        EXPECT_NE(state->run(), nullptr);
        return *state->run();
    }

    // Waits out a 250 ms pause and places a circle of radius 18 + 42u at the given
    // fractions of the spawn bounds; the frame showing it is not drawn yet.
    void spawn(double u = 0.5, double u2 = 0.5, double u3 = 0.5) {
        // The fractions are drawn in the order radius, x, y at the moment the pause ends, so they
        // must be queued before the clock moves.
        random->queueDoubles({u, u2, u3});
        clock.advanceMillis(kMinPauseMs);
        ASSERT_TRUE(run().circleVisible());
    }

    // A circle of radius 60 centred at (400, 300), painted.
    void showCircle() {
        // Radius 18 + 42 = 60; with a margin of 24 the centre may lie from 84 to 716 across and 84
        // to 516 down, and the middle of both is (400, 300).
        spawn(1.0, 0.5, 0.5);
        // The frame gives the circle its spawn time; without it presses and movements are ignored.
        clock.drawFrame();
    }

    // Declared before the state so that it is destroyed after it: the state's timers and frame
    // callbacks are registered with this clock.
    FakeClock clock;
    ScriptedRandom* random = nullptr;
    std::unique_ptr<PrecisionPageState> state;
    // Counts setOnChanged calls: duration, start, finish and reset. A circle that appears, moves
    // or goes away is counted in runChanges instead.
    int changes = 0;
    int runChanges = 0;
    int leaves = 0;
    // Set to false to play a screen with nothing beneath it.
    bool screenBelow = true;
};

TEST_F(PrecisionStateTest, OpensInSetupWithTwentySecondsAndNoTimers) {
    EXPECT_EQ(state->phase(), TestPhase::setup);
    EXPECT_EQ(state->durationSeconds(), 20);
    EXPECT_EQ(state->run(), nullptr);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    // The fixture has already set the area size with the callback in place, so this also shows
    // that a size alone is not reported as a page change.
    EXPECT_EQ(changes, 0);
}

TEST_F(PrecisionStateTest, EachCircleFollowsAPauseOf250To799Ms) {
    // The lowest and the highest draw below the bound of 550: 250 + 0 = 250 ms and 250 + 549 = 799
    // ms.
    for (int drawn : {0, 549}) {
        SCOPED_TRACE(drawn);
        random->queueInts({drawn});
        state->startTest();
        EXPECT_EQ(random->lastBound(), 550);
        // Stops 1 ms short of the pause's end, so that both sides of the moment are checked.
        clock.advanceMillis(250 + drawn - 1);
        EXPECT_FALSE(run().circleVisible());
        random->queueDoubles({0.5, 0.5, 0.5});
        clock.advanceMillis(1);
        EXPECT_TRUE(run().circleVisible());
    }
    // The next pause is counted from the press that ended the circle.
    clock.drawFrame();
    // Longer than the coming pause of 350 ms: if that pause were counted from the circle's
    // appearance, it would be over at once.
    clock.advanceMillis(1000);
    // Queued before the press, because the press itself draws the length of the next pause.
    random->queueInts({100});
    run().onPointerDown(run().circleCenter());
    EXPECT_FALSE(run().circleVisible());
    clock.advanceMillis(349);
    EXPECT_FALSE(run().circleVisible());
    random->queueDoubles({0.5, 0.5, 0.5});
    clock.advanceMillis(1);
    EXPECT_TRUE(run().circleVisible());
}

TEST_F(PrecisionStateTest, CirclesArePlacedInsideTheMarginsOrAtTheCentreWhenTheyDoNotFit) {
    // u gives the radius, u2 and u3 the place. A negative u2 marks a case where the circle is
    // centred and no place is drawn.
    struct Case {
        const char* name;
        QSizeF area;
        double topInset;
        double u, u2, u3;
        double radius;
        QPointF center;
    };
    // Radius 60 plus the margin of 24 keeps the centre 84 from the edges. A fraction of 0.9999
    // gives 84 + 0.9999 x 632 = 715.9368. At 168 wide the range has shrunk to the single value 84,
    // so 0.7 changes nothing. At 167 the circle no longer fits, and both coordinates take the
    // centre, although the height would have room.
    const std::vector<Case> cases = {
        {"800 x 600, r 60: lowest corner", {800, 600}, 0, 1.0, 0.0, 0.0, 60, {84, 84}},
        {"800 x 600, r 60: upper end stays below 716 and 516",
         {800, 600},
         0,
         1.0,
         0.9999,
         0.9999,
         60,
         {715.9368, 515.9568}},
        {"800 x 600, r 60: middle", {800, 600}, 0, 1.0, 0.5, 0.5, 60, {400, 300}},
        {"smallest radius", {800, 600}, 0, 0.0, 0.0, 0.0, 18, {42, 42}},
        {"top inset moves the lowest y", {800, 600}, 80, 1.0, 0.0, 0.0, 60, {84, 164}},
        {"no size yet: 800 x 600", {0, 0}, 0, 1.0, 0.5, 0.5, 60, {400, 300}},
        {"narrower than 2 x (r + 24)", {167, 600}, 0, 1.0, -1, -1, 60, {83.5, 300}},
        {"lower than 2 x (r + 24)", {800, 160}, 0, 1.0, -1, -1, 60, {400, 80}},
        {"exactly 2 x (r + 24) wide still fits", {168, 600}, 0, 1.0, 0.7, 0.0, 60, {84, 84}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Inset and size are set for each case before the start, so nothing carries over from the
        // case before.
        state->setTopInset(c.topInset);
        state->setAreaSize(c.area);
        state->startTest();
        // A centred circle draws nothing after its radius: an extra draw would run the script dry.
        random->queueDoubles({c.u});
        if (c.u2 >= 0) random->queueDoubles({c.u2, c.u3});
        clock.advanceMillis(250);
        ASSERT_TRUE(run().circleVisible());
        EXPECT_DOUBLE_EQ(run().circleRadius(), c.radius);
        EXPECT_NEAR(run().circleCenter().x(), c.center.x(), 1e-9);
        EXPECT_NEAR(run().circleCenter().y(), c.center.y(), 1e-9);
    }
}

TEST_F(PrecisionStateTest, PressesInAPauseOrBeforeTheFirstFrameAreIgnored) {
    // Makes the first pause 250 + 100 = 350 ms, long enough to press inside it.
    random->queueInts({100});
    state->startTest();
    clock.advanceMillis(200);
    run().onPointerDown({400, 300});  // in the pause
    EXPECT_TRUE(run().results().empty());
    // The pause keeps its length: the circle still appears at 350 ms.
    random->queueDoubles({1.0, 0.5, 0.5});
    clock.advanceMillis(149);
    EXPECT_FALSE(run().circleVisible());
    clock.advanceMillis(1);
    ASSERT_TRUE(run().circleVisible());
    // Zero means that the circle has not been painted yet, even though it is already visible to
    // the state.
    EXPECT_EQ(run().spawnMicros(), 0);

    run().onPointerDown({400, 300});  // shown, but its frame is not drawn yet
    EXPECT_TRUE(run().results().empty());
    EXPECT_TRUE(run().circleVisible());

    clock.advanceMillis(16);
    clock.drawFrame();
    // The time is that of the frame on the run clock, 350 + 16 = 366 ms, not that of the circle's
    // appearance. The wait for the frame is thus left out of the reaction time.
    EXPECT_EQ(run().spawnMicros(), 366'000);
    clock.advanceMillis(300);
    run().onPointerDown({400, 300});
    ASSERT_EQ(run().results().size(), 1u);
    EXPECT_EQ(run().results()[0].spawnMicros, 366'000);
    EXPECT_EQ(run().results()[0].clickMicros, 666'000);
    EXPECT_DOUBLE_EQ(run().results()[0].clickReactionMs(), 300.0);
}

// Each circle is due at the end of its pause on the run clock; on a busy event loop it
// comes on the first tick after that, never before, and a late circle leaves the next
// pause as long as drawn.
TEST_F(PrecisionStateTest, EachCircleIsDueAtTheEndOfItsPause) {
    // The first pause is 250 ms, the second 350 ms.
    random->queueInts({0, 100});
    state->startTest();
    EXPECT_EQ(run().spawnDueMicros(), 250'000);
    // Timers now fire 2.5 ms after they are due, including the one already waiting, so the first
    // circle comes at 252.5 ms.
    clock.setTimerLateness(std::chrono::microseconds(2'500));
    random->queueDoubles({0.5, 0.5, 0.5});
    clock.advance(std::chrono::microseconds(252'499));
    EXPECT_FALSE(run().circleVisible());
    clock.advance(std::chrono::microseconds(1));
    EXPECT_TRUE(run().circleVisible());
    clock.drawFrame();

    clock.advance(std::chrono::microseconds(100'300));
    run().onPointerDown(run().circleCenter());
    // The press comes at 252.5 + 100.3 = 352.8 ms, and the pause is added in full to that. The
    // lateness of the first circle is not taken off the second pause.
    EXPECT_EQ(run().spawnDueMicros(), 352'800 + 350'000);
    random->queueDoubles({0.5, 0.5, 0.5});
    // The late tick applies again: due after 350 ms, shown after 352.5 ms.
    clock.advance(std::chrono::microseconds(350'000 + 2'499));
    EXPECT_FALSE(run().circleVisible());
    clock.advance(std::chrono::microseconds(1));
    EXPECT_TRUE(run().circleVisible());
}

TEST_F(PrecisionStateTest, APressIsTimedAtItsStampAndOneFromBeforeTheCircleWasShownIsIgnored) {
    using zembrix::PressStamp;
    using zembrix::StampSource;
    state->startTest();
    showCircle();
    // Press stamps are on the clock's own scale, not on that of the run, so the moment of painting
    // is read from the clock.
    const std::int64_t shownAt = clock.elapsedMicros();
    clock.advanceMillis(5);
    // The press arrives 5 ms after the painting, but its stamp lies 1 microsecond before it. The
    // stamp decides, not the arrival.
    run().onPointerDown({400, 300}, PressStamp{shownAt - 1, StampSource::arrival});
    EXPECT_TRUE(run().results().empty());
    EXPECT_TRUE(run().circleVisible());

    clock.advanceMillis(300);
    // The stamp is 1.5 ms older than the delivery: 5 + 300 - 1.5 = 303.5 ms after the painting.
    run().onPointerDown({400, 300}, PressStamp{clock.elapsedMicros() - 1'500, StampSource::arrival});
    ASSERT_EQ(run().results().size(), 1u);
    EXPECT_EQ(run().results()[0].clickMicros - run().results()[0].spawnMicros, 303'500);
}

TEST_F(PrecisionStateTest, EveryAcceptedPressEndsTheCircleAsAHitOrAMiss) {
    state->startTest();
    showCircle();
    // The centre is at x = 400 and the radius is 60, so 460 lies exactly on the rim, which still
    // counts as a hit.
    run().onPointerDown({460, 300});  // on the rim
    EXPECT_FALSE(run().circleVisible());
    showCircle();
    run().onPointerDown({460.001, 300});  // just outside
    EXPECT_FALSE(run().circleVisible());
    showCircle();
    // Even a press nowhere near the circle ends it and is stored as a miss, with the circle's
    // place and the press's own.
    run().onPointerDown({10, 10});  // far away
    ASSERT_EQ(run().results().size(), 3u);
    EXPECT_TRUE(run().results()[0].isHit());
    EXPECT_DOUBLE_EQ(run().results()[0].errorNormalized(), 1.0);
    EXPECT_FALSE(run().results()[1].isHit());
    EXPECT_FALSE(run().results()[2].isHit());
    EXPECT_EQ(run().results()[2].center, QPointF(400, 300));
    EXPECT_DOUBLE_EQ(run().results()[2].radius, 60.0);
    EXPECT_EQ(run().results()[2].clickPosition, QPointF(10, 10));
}

TEST(PrecisionResultTest, DerivedValues) {
    struct Case {
        const char* name;
        QPointF click;
        double radius;
        bool hit;
        double errorPx;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The diagonal press is 12 across and 16 down, so its distance is exactly 20. A position that
    // is not a number is a miss, and its error stays not a number.
    const std::vector<Case> cases = {
        {"centre", {100, 100}, 20, true, 0},
        {"on the rim, diagonally", {112, 116}, 20, true, 20},
        {"just outside", {100, 120.0001}, 20, false, 20.0001},
        {"position not a number", {nan, 100}, 20, false, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrecisionResult result;
        result.center = {100, 100};
        result.radius = c.radius;
        result.clickPosition = c.click;
        EXPECT_EQ(result.isHit(), c.hit);
        // NaN is unequal to everything, itself included, so it needs a check of its own.
        if (std::isnan(c.errorPx)) {
            EXPECT_TRUE(std::isnan(result.errorPx()));
        } else {
            EXPECT_NEAR(result.errorPx(), c.errorPx, 1e-9);
            EXPECT_NEAR(result.errorNormalized(), c.errorPx / c.radius, 1e-9);
        }
    }
    // A first movement of 0 means that there was none, and the movement time is then 0 instead of
    // a difference from the spawn time. With one set, 1,100,250 - 1,000,000 microseconds gives
    // 100.25 ms.
    PrecisionResult timed;
    timed.spawnMicros = 1'000'000;
    timed.clickMicros = 1'412'500;
    EXPECT_DOUBLE_EQ(timed.clickReactionMs(), 412.5);
    EXPECT_DOUBLE_EQ(timed.moveReactionMs(), 0.0);
    timed.firstMoveMicros = 1'100'250;
    EXPECT_DOUBLE_EQ(timed.moveReactionMs(), 100.25);
}

TEST_F(PrecisionStateTest, OnlyTheFirstMovementAfterThePaintingCounts) {
    state->startTest();
    run().onPointerMove();  // in the pause
    spawn(1.0);
    run().onPointerMove();  // before the frame
    clock.advanceMillis(10);
    clock.drawFrame();
    clock.advanceMillis(120);
    run().onPointerMove();
    clock.advanceMillis(50);
    run().onPointerMove();
    // Pause 250 + frame 10 + movement 120 = 380 ms on the run clock. The movement 50 ms later must
    // not replace it.
    EXPECT_EQ(run().firstMoveMicros(), 380'000);
    run().onPointerDown({400, 300});

    // No movement at all for the next circle.
    showCircle();
    clock.advanceMillis(200);
    run().onPointerDown({400, 300});

    ASSERT_EQ(run().results().size(), 2u);
    EXPECT_EQ(run().results()[0].firstMoveMicros, 380'000);
    EXPECT_DOUBLE_EQ(run().results()[0].moveReactionMs(), 120.0);
    // The first movement is cleared between circles; otherwise the second result would carry the
    // 380 ms of the first.
    EXPECT_EQ(run().results()[1].firstMoveMicros, 0);
    EXPECT_FALSE(run().results()[1].hasMove());
}

TEST_F(PrecisionStateTest, TimeUpDeliversThePressedTargetsButNotTheOneStillShown) {
    state->setDurationSeconds(10);
    // Choosing the duration was reported as a change too; the count starts afresh so that the
    // total below covers just the run.
    changes = 0;
    state->startTest();
    showCircle();
    run().onPointerDown({400, 300});
    showCircle();  // left alone until the end
    // The two circles used 250 ms of pause each, so this stops 1 ms before the end of the ten
    // seconds.
    clock.advanceMillis(10'000 - 500 - 1);
    EXPECT_EQ(state->phase(), TestPhase::running);
    clock.advanceMillis(1);
    EXPECT_EQ(state->phase(), TestPhase::results);
    // The run is gone once its results have been handed to the state.
    EXPECT_EQ(state->run(), nullptr);
    // The second circle was never pressed, so it adds neither a hit nor a miss.
    ASSERT_EQ(state->results().size(), 1u);
    EXPECT_TRUE(state->results()[0].isHit());
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    EXPECT_EQ(changes, 2);  // start, finish
}

TEST_F(PrecisionStateTest, TimeUpWithNothingPressedGivesNoResultsAndNoCards) {
    state->setDurationSeconds(10);
    state->startTest();
    spawn();  // shown and never painted: the frame callback is still waiting at the end
    // Goes past the end: 250 ms were already used by the pause.
    clock.advanceMillis(10'000);
    EXPECT_EQ(state->phase(), TestPhase::results);
    EXPECT_TRUE(state->results().empty());
    // No results give no cards at all, not seven cards showing zeros.
    EXPECT_TRUE(metricCards(state->results()).empty());
    clock.drawFrame();  // reaches nothing
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(PrecisionStateTest, LeavingOrResettingARunLeavesNoTimerAndDeliversNothing) {
    // Esc leaves the phase at running, since the page itself is going away, whereas S and reset
    // lead back to setup.
    struct Case {
        const char* name;
        std::function<void(PrecisionPageState&)> leave;
        TestPhase after;
    };
    const std::vector<Case> cases = {
        {"Esc", [](PrecisionPageState& s) { EXPECT_TRUE(s.onKey(Qt::Key_Escape)); }, TestPhase::running},
        {"S", [](PrecisionPageState& s) { EXPECT_TRUE(s.onKey(Qt::Key_S)); }, TestPhase::setup},
        {"reset", [](PrecisionPageState& s) { s.reset(); }, TestPhase::setup},
    };
    for (const auto& c : cases) {
        // Left in a pause (the spawn timer pending) or with a circle not painted yet (a frame callback
        // pending).
        for (bool inPause : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.name << (inPause ? " in a pause" : " before the frame"));
            state->startTest();
            showCircle();
            // Leaves one stored result in the run, so that the empty results below show that an
            // abandoned run hands nothing over.
            run().onPointerDown({400, 300});
            if (!inPause) spawn();
            c.leave(*state);
            EXPECT_EQ(clock.activeTimerCount(), 0u);
            // Counted after leaving, because S and reset report one change of their own; nothing
            // more may follow.
            const int changesBefore = changes;
            const int runChangesBefore = runChanges;
            const std::int64_t spawnBefore = state->run() ? state->run()->spawnMicros() : 0;
            // Sets off whatever might still be waiting: a frame first, then a minute of timers,
            // well beyond the twenty seconds of the run.
            clock.drawFrame();
            clock.advanceMillis(60'000);
            EXPECT_EQ(state->phase(), c.after);
            EXPECT_TRUE(state->results().empty());
            EXPECT_EQ(changes, changesBefore);
            EXPECT_EQ(runChanges, runChangesBefore);
            // After Esc the screen is on its way out: its stopped run stamps nothing.
            if (state->run()) {
                EXPECT_EQ(state->run()->spawnMicros(), spawnBefore);
            }
        }
    }
    // Esc is tried once in a pause and once before the frame, so the screen was left twice.
    EXPECT_EQ(leaves, 2);
}

TEST_F(PrecisionStateTest, DestroyingTheStateMidRunLeavesNoTimerAndNoLiveCallback) {
    state->startTest();
    spawn();
    // This is the reset of the smart pointer: it destroys the state instead of returning it to
    // setup. The scripted random is not to be touched afterwards.
    state.reset();
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    // A callback that was still registered would now run on a destroyed object, so the frame and
    // the timers are set off on purpose.
    clock.drawFrame();
    clock.advanceMillis(60'000);
}

TEST_F(PrecisionStateTest, KeysByPhase) {
    // freshRun says that the key must start a new run, which running as the phase afterwards does
    // not show by itself: R goes from running to running.
    struct Case {
        const char* name;
        TestPhase from;
        int key;
        bool autoRepeat;
        bool handled;
        TestPhase to;
        bool freshRun;
    };
    // Setup leaves R, S and Space to others, and a repeated key is not handled, so holding R down
    // does not restart the run over and over.
    const std::vector<Case> cases = {
        {"R in setup", TestPhase::setup, Qt::Key_R, false, false, TestPhase::setup, false},
        {"S in setup", TestPhase::setup, Qt::Key_S, false, false, TestPhase::setup, false},
        {"Space in setup", TestPhase::setup, Qt::Key_Space, false, false, TestPhase::setup, false},
        {"R in running", TestPhase::running, Qt::Key_R, false, true, TestPhase::running, true},
        {"S in running", TestPhase::running, Qt::Key_S, false, true, TestPhase::setup, false},
        {"R repeat in running", TestPhase::running, Qt::Key_R, true, false, TestPhase::running, false},
        {"R in results", TestPhase::results, Qt::Key_R, false, true, TestPhase::running, true},
        {"S in results", TestPhase::results, Qt::Key_S, false, true, TestPhase::setup, false},
        {"S repeat in results", TestPhase::results, Qt::Key_S, true, false, TestPhase::results, false},
        {"Enter in results", TestPhase::results, Qt::Key_Return, false, false, TestPhase::results, false},
    };
    state->setDurationSeconds(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from setup, whatever phase the one before it ended in.
        state->reset();
        if (c.from != TestPhase::setup) {
            state->startTest();
            showCircle();
            run().onPointerDown({400, 300});
        }
        if (c.from == TestPhase::results) {
            // The press has begun a new pause, whose circle appears during the long advance and
            // needs its three fractions.
            random->queueDoubles({0.5, 0.5, 0.5});  // the one circle left alone until the end
            clock.advanceMillis(10'000);
        }
        ASSERT_EQ(state->phase(), c.from);
        // Taken just before the key, because reaching the starting phase has itself moved the
        // counter and the number of changes.
        const auto counter = state->runCounter();
        const int changesBefore = changes;
        EXPECT_EQ(state->onKey(c.key, c.autoRepeat), c.handled);
        EXPECT_EQ(state->phase(), c.to);
        // A handled key is reported once, even when it drops one run and starts another; an
        // unhandled key is not reported.
        EXPECT_EQ(changes - changesBefore, c.handled ? 1 : 0);
        EXPECT_EQ(state->runCounter(), counter + (c.freshRun ? 1 : 0));
        if (c.freshRun) {
            // The previous presses are gone and the new run is timed from the key press.
            EXPECT_TRUE(state->results().empty());
            EXPECT_TRUE(run().results().empty());
            EXPECT_EQ(clock.activeTimerCount(), 2u);  // its end timer and its first pause
            random->queueDoubles({0.5, 0.5, 0.5});
            // In the running case 250 ms of the old run had passed. If its end timer had survived,
            // the phase would change 9,750 ms after the key, before this point.
            clock.advanceMillis(9'999);
            EXPECT_EQ(state->phase(), TestPhase::running);
            clock.advanceMillis(1);
            EXPECT_EQ(state->phase(), TestPhase::results);
        }
    }
}

TEST_F(PrecisionStateTest, EscLeavesFromEveryPhaseUnlessNothingLiesBelow) {
    for (bool below : {true, false}) {
        for (bool running : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "below " << below << ", running " << running);
            screenBelow = below;
            leaves = 0;
            if (running) state->startTest();
            const int changesBefore = changes;
            // The key reports whether the screen was really left, so with nothing below it counts
            // as unhandled.
            EXPECT_EQ(state->onKey(Qt::Key_Escape), below);
            EXPECT_EQ(state->leaveScreen(), below);
            // One departure by the key and one by the direct call; refused attempts are not
            // counted.
            EXPECT_EQ(leaves, below ? 2 : 0);
            // Leaving is not a change of the page, whether it succeeds or not.
            EXPECT_EQ(changes, changesBefore);
            state->reset();
        }
    }
}

TEST_F(PrecisionStateTest, EveryUserActionNotifiesOnceAndCircleChangesGoToTheRunChannel) {
    state->setDurationSeconds(30);
    state->setDurationSeconds(30);  // choosing the chosen chip again
    // Choosing the same duration again is still reported.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(state->durationSeconds(), 30);
    state->startTest();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(run().config().durationSeconds, 30);
    // Taken after the start, so that whatever the start itself reports on this channel is left
    // out.
    const int runChangesAtStart = runChanges;
    showCircle();                     // appears
    run().onPointerDown({400, 300});  // goes away
    // The frame drawn in between gives the circle its spawn time but reports nothing, so two
    // changes remain.
    EXPECT_EQ(runChanges - runChangesAtStart, 2);
    EXPECT_EQ(changes, 3);
    state->startTest();
    EXPECT_EQ(changes, 4);
    state->reset();
    EXPECT_EQ(changes, 5);
}

TEST_F(PrecisionStateTest, TheAreaSizeCarriesOverToTheNextRun) {
    state->setAreaSize({400, 400});
    state->startTest();
    // Smallest x and largest y: 84 across, and 400 - 84 = 316 down.
    random->queueDoubles({1.0, 0.0, 1.0});
    clock.advanceMillis(250);
    EXPECT_EQ(run().circleCenter(), QPointF(84, 316));
    // A resize during the run applies to the next circle.
    state->setAreaSize({1000, 700});
    clock.drawFrame();
    // A press in the corner is a miss, but it ends the circle, so the next one is placed in the
    // new area.
    run().onPointerDown({0, 0});
    random->queueDoubles({1.0, 1.0, 1.0});
    clock.advanceMillis(250);
    // Both fractions are 1.0: 1000 - 84 = 916 and 700 - 84 = 616.
    EXPECT_EQ(run().circleCenter(), QPointF(916, 616));
}

TEST_F(PrecisionStateTest, AShrinkingAreaMovesTheShownCircleInsideAndItsTimingStartsOver) {
    struct Case {
        const char* name;
        double u2, u3;   // where a circle of radius 60 stands in 800 x 600
        bool painted;    // whether its first frame had been drawn before the resize
        QSizeF area;     // the new area
        QPointF center;  // where it stands afterwards
        bool moved;
    };
    // The centre is brought back to the nearest allowed place: in 400 x 300 that is 400 - 84 = 316
    // and 300 - 84 = 216. Where just the height shrinks, x stays at 84. An area of 160 x 150
    // cannot hold 2 x 84 = 168, so the circle goes to its middle. A larger area does not spread
    // the circle out again.
    const std::vector<Case> cases = {
        {"far corner, painted, into 400 x 300", 1.0, 1.0, true, {400, 300}, {316, 216}, true},
        {"far corner, not yet painted", 1.0, 1.0, false, {400, 300}, {316, 216}, true},
        {"only the bottom edge falls outside", 0.0, 1.0, true, {800, 400}, {84, 316}, true},
        {"still wholly inside: stays", 0.0, 0.0, true, {400, 300}, {84, 84}, false},
        {"too small for the margins: the centre", 1.0, 1.0, true, {160, 150}, {80, 75}, true},
        {"a larger area: stays", 1.0, 1.0, true, {1000, 700}, {716, 516}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->setAreaSize({800, 600});
        state->startTest();
        spawn(1.0, c.u2, c.u3);
        if (c.painted) clock.drawFrame();
        // Zero in the case that was not painted before the resize.
        const std::int64_t paintedAt = run().spawnMicros();
        clock.advanceMillis(400);
        const int runChangesBefore = runChanges;

        state->setAreaSize(c.area);
        ASSERT_TRUE(run().circleVisible());
        // The radius stays as drawn; a smaller area moves the circle but does not shrink it.
        EXPECT_NEAR(run().circleCenter().x(), c.center.x(), 1e-6);
        EXPECT_NEAR(run().circleCenter().y(), c.center.y(), 1e-6);
        EXPECT_DOUBLE_EQ(run().circleRadius(), 60.0);
        EXPECT_EQ(runChanges - runChangesBefore, c.moved ? 1 : 0) << "the surface repaints only for a move";
        if (!c.moved) {
            // A circle that stays keeps its running time, so a harmless resize does not shorten
            // the measured reaction.
            EXPECT_EQ(run().spawnMicros(), paintedAt);
            continue;
        }
        // Nothing counts until the circle has been painted in its new place: a press then
        // is no result, and a movement is not its first.
        EXPECT_EQ(run().spawnMicros(), 0);
        run().onPointerMove();
        run().onPointerDown(c.center);
        EXPECT_TRUE(run().results().empty());
        clock.advanceMillis(16);
        clock.drawFrame();
        // Pause 250 + wait 400 + frame 16 = 666 ms: the timing begins at the new painting.
        EXPECT_EQ(run().spawnMicros(), 666'000);
        clock.advanceMillis(100);
        run().onPointerMove();
        clock.advanceMillis(200);
        run().onPointerDown(run().circleCenter());
        ASSERT_EQ(run().results().size(), 1u);
        const PrecisionResult& result = run().results()[0];
        EXPECT_TRUE(result.isHit());
        // Counted from the new painting, 100 + 200 ms. The 400 ms in the old place are not
        // included, nor is the ignored movement.
        EXPECT_DOUBLE_EQ(result.clickReactionMs(), 300.0);
        EXPECT_DOUBLE_EQ(result.moveReactionMs(), 100.0);
    }
}

// ---- Results figures ----

PrecisionResult pressed(double clickMs, double errorFraction, double moveMs = 0.0) {
    PrecisionResult result;
    result.spawnMicros = 1'000'000;
    // Rounded to whole microseconds, since cutting off the fraction could lose one when the
    // product falls just short of a whole number.
    result.clickMicros = result.spawnMicros + static_cast<std::int64_t>(std::llround(clickMs * 1000));
    result.firstMoveMicros =
        moveMs > 0 ? result.spawnMicros + static_cast<std::int64_t>(std::llround(moveMs * 1000)) : 0;
    result.center = {200, 200};
    result.radius = 40;
    result.clickPosition = {200 + 40 * errorFraction, 200};
    return result;
}

std::vector<PrecisionResult> repeated(int count, const PrecisionResult& result) {
    return std::vector<PrecisionResult>(static_cast<std::size_t>(count), result);
}

// Takes the first list by value, so the caller's lists stay as they are and the copy is extended
// and returned.
std::vector<PrecisionResult> joined(std::vector<PrecisionResult> a, const std::vector<PrecisionResult>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PrecisionMetricsTest, SevenCardsInOrderWithTheirTones) {
    // Seven presses at the centre and three at two radii: 7 of 10 makes 70.0%. The misses are left
    // out of the precision, which therefore stays at 0%.
    const auto cards = metricCards(joined(repeated(7, pressed(400, 0.0)), repeated(3, pressed(400, 2.0))));
    const std::vector<MetricCard> expected = {
        {QStringLiteral("Targets"), QStringLiteral("10"), MetricTone::normal},
        {QStringLiteral("Hits"), QStringLiteral("7"), MetricTone::good},
        {QStringLiteral("Misses"), QStringLiteral("3"), MetricTone::bad},
        {QStringLiteral("Accuracy"), QStringLiteral("70.0%"), MetricTone::normal},
        {QStringLiteral("Reaction (Click)"), QStringLiteral("400 ms"), MetricTone::normal},
        {QStringLiteral("Reaction (Move)"), QStringLiteral("0 ms"), MetricTone::normal},
        {QStringLiteral("Precision (Hits)"), QStringLiteral("0% err"), MetricTone::normal},
    };
    EXPECT_EQ(cards, expected);
}

TEST(PrecisionMetricsTest, ValuesAsShown) {
    struct Case {
        const char* name;
        std::vector<PrecisionResult> results;
        std::vector<const char*> values;  // the seven values, in card order
        MetricTone missesTone;
    };
    // Clicks average over all results: (200 + 300 + 401) / 3 = 300.3, shown as 300 ms. The error
    // averages over hits: (25 + 75) / 2 = 50%. Movement averages over results that have one: (150
    // + 250.5) / 2 = 200.25, shown as 200 ms. Without any hits the error is shown as 0%.
    const std::vector<Case> cases = {
        {"all hits",
         repeated(4, pressed(300, 0.5)),
         {"4", "4", "0", "100.0%", "300 ms", "0 ms", "50% err"},
         MetricTone::dim},
        {"no hits",
         repeated(3, pressed(300, 1.5)),
         {"3", "0", "3", "0.0%", "300 ms", "0 ms", "0% err"},
         MetricTone::bad},
        {"mean click 412.5 ms rounds up",
         {pressed(412, 0), pressed(413, 0)},
         {"2", "2", "0", "100.0%", "413 ms", "0 ms", "0% err"},
         MetricTone::dim},
        {"one decimal of the unrounded accuracy",
         {pressed(100, 0), pressed(100, 3), pressed(100, 3)},
         {"3", "1", "2", "33.3%", "100 ms", "0 ms", "0% err"},
         MetricTone::bad},
        {"moves average over the results that moved",
         {pressed(500, 0, 150), pressed(500, 0), pressed(500, 0, 250.5)},
         {"3", "3", "0", "100.0%", "500 ms", "200 ms", "0% err"},
         MetricTone::dim},
        {"misses count for clicks but not for the error",
         {pressed(200, 0.25), pressed(300, 0.75), pressed(401, 5)},
         {"3", "2", "1", "66.7%", "300 ms", "0 ms", "50% err"},
         MetricTone::bad},
        {"the rim is a hit at 100% err",
         {pressed(250, 1.0)},
         {"1", "1", "0", "100.0%", "250 ms", "0 ms", "100% err"},
         MetricTone::dim},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cards = metricCards(c.results);
        // Stops the test here on a wrong number of cards, because the loop below indexes the seven
        // expected values by card.
        ASSERT_EQ(cards.size(), 7u);
        for (std::size_t i = 0; i < cards.size(); ++i) {
            EXPECT_EQ(cards[i].value, QString::fromUtf8(c.values[i])) << cards[i].label.toStdString();
        }
        // The third card is Misses: dim when there are none, bad from the first one on.
        EXPECT_EQ(cards[2].tone, c.missesTone);
    }
}

TEST(PrecisionMetricsTest, SummaryKeepsTheUnroundedFigures) {
    // The mean click stays 412.5 here, where the card shows 413 ms. Just one result has a
    // movement, so its 100 ms is the mean, and the error is (20 + 40) / 2 = 30%.
    const auto summary = summarize(std::vector<PrecisionResult>{pressed(412, 0.2, 100), pressed(413, 0.4)});
    EXPECT_EQ(summary.targets, 2);
    EXPECT_EQ(summary.hits, 2);
    EXPECT_EQ(summary.misses, 0);
    EXPECT_DOUBLE_EQ(summary.accuracyPercent, 100.0);
    EXPECT_DOUBLE_EQ(summary.meanClickMs, 412.5);
    EXPECT_DOUBLE_EQ(summary.meanMoveMs, 100.0);
    EXPECT_NEAR(summary.meanHitErrorPercent, 30.0, 1e-9);
}

}  // namespace
}  // namespace quib::precision
