/*
 * Drives the latency page's state object through whole sessions on a fake clock, scripted random
 * numbers, and fake audio and settings, so timings are exact and nothing really waits. A session
 * goes from setup to an interstitial, then five trials per ticked variant, with a new interstitial
 * before the next variant and results after the last. Time moves when a test advances the clock,
 * and a visual onset also needs a drawn frame, so the order of those two calls decides what is
 * measured. The later tests replace the fixture's engine or store to check how sound that is slow,
 * failing or lost affects audio trials.
 */
#include <gtest/gtest.h>

#include <QtCore/qnamespace.h>
#include <memory>

#include "app/pages/latency/latency_page_state.h"
#include "app/pages/settings/settings_page_state.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/qstring_printer.h"
#include "zembrix/testing/fake_audio_engine.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"

namespace quib::latency {
namespace {

using zembrix::testing::FakeAudioEngine;
using zembrix::testing::FakeClock;
using zembrix::testing::ScriptedRandom;
using Results = std::vector<int>;

// What the state shows: its phase, and within the running phase the interstitial or the trials.
enum class Shown { setup, interstitial, trials, results };

// Folds the phase and the run stage into one value, so a test can check with one comparison where
// the session stands. The run stage is read in the running phase alone.
Shown shown(const LatencyPageState& state) {
    switch (state.phase()) {
        case TestPhase::setup:
            return Shown::setup;
        case TestPhase::running:
            return state.runStage() == RunStage::interstitial ? Shown::interstitial : Shown::trials;
        case TestPhase::results:
            return Shown::results;
    }
    // The switch has no default, so a compiler can warn when a phase is added without a case. This
    // return covers a value outside the enumerators.
    return Shown::setup;
}

// Owns one ready screen and the fakes behind it. Tests that need other audio or settings behaviour
// build another screen with make(), which shares this clock and these counters.
class LatencyStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Immediate mode has to be on before make(), because initState() starts the settings reads
        // and the engine set-up. With it on, the beep source exists by the time make() returns.
        audio.setImmediate(true);
        settings.setImmediate(true);
        state = make(&audio, &settings);
        // The warm-up stops after 50 ms, so its timer is gone and timer counts in the tests start
        // from zero. The clock now stands at 100 ms, which is where absolute times such as 900'000
        // µs come from.
        clock.advanceMillis(100);  // past the warm-up beep
    }

    // Builds and initialises a screen. The state owns the random source, while the raw pointer in
    // random lets tests queue draws; each call points it at the newest screen's source. Null
    // services stand for a screen without sound.
    std::unique_ptr<LatencyPageState> make(zembrix::AudioEngine* withAudio, SettingsStore* withSettings) {
        auto scripted = std::make_unique<ScriptedRandom>();
        random = scripted.get();
        random->setDefaultInt(0);  // fore-periods of 800 ms unless a test queues others
        auto made = std::make_unique<LatencyPageState>(clock, clock, std::move(scripted), withAudio, withSettings);
        // The callbacks are set before initState(), so a notification sent during initialisation
        // would be counted too.
        made->setOnChanged([this] { ++changes; });
        // The return value tells the state whether there was a screen to go back to; a refused
        // leave is not counted.
        made->setLeaveScreen([this] {
            if (!screenBelow) return false;
            ++leaves;
            return true;
        });
        made->initState();
        return made;
    }

    // Makes the selection exactly the given variants, whatever was ticked before. The list must
    // not be empty, since the last ticked variant cannot be unticked.
    void select(std::initializer_list<Variant> variants) {
        for (Variant variant : variants) {
            if (!state->selected().count(variant)) state->toggleVariant(variant);
        }
        // Unticking comes second on purpose. From the default pair, selecting visualKeyboard first
        // gives three ticks and then removes two; the other way round, the second removal would be
        // refused and a mouse variant would stay ticked.
        for (Variant variant : kAllVariants) {
            if (std::find(variants.begin(), variants.end(), variant) == variants.end() &&
                state->selected().count(variant)) {
                state->toggleVariant(variant);
            }
        }
    }

    // Goes from setup, or from results, into the first trial's fore-period. The fore-period is
    // drawn here, so values for it must be queued before this call.
    void begin() {
        state->startSession();
        state->continueFromInterstitial();
    }

    // Waits out an 800 ms fore-period and ends the frame that shows the stimulus.
    void reachStimulus() {
        clock.advanceMillis(800);
        // A failed ASSERT in a helper returns from the helper alone; the calling test carries on
        // and may report further failures.
        ASSERT_EQ(state->trialPhase(), TrialPhase::stimulus);
        // A visual stimulus has no onset until this frame ends. Without it, an answer would count
        // as a false start.
        clock.drawFrame();
    }

    // One complete trial answered after the given number of microseconds.
    void trial(std::int64_t reactionMicros) {
        reachStimulus();
        clock.advance(std::chrono::microseconds(reactionMicros));
        state->handleInput();
        ASSERT_EQ(state->trialPhase(), TrialPhase::recorded);
        // A recorded result stays up for 600 ms. Waiting it out leaves the state in the next
        // trial's fore-period or, after the fifth trial, in the next interstitial or the results.
        clock.advanceMillis(600);
    }

    // Five values finish a variant; fewer leave it partway, with the next fore-period already
    // running.
    void completeVariant(std::initializer_list<int> reactionsMs) {
        for (int ms : reactionsMs) trial(ms * 1000);
    }

    FakeClock clock;
    // Not owned: it points into the screen made last and is valid only while that screen lives.
    ScriptedRandom* random = nullptr;
    FakeAudioEngine audio;
    testing::FakeSettingsStore settings;
    // Declared after the clock, engine and store, so it is destroyed before them; members go in
    // reverse order and the screen refers to all three.
    std::unique_ptr<LatencyPageState> state;
    // Counts notifications from every screen a test makes, so tests compare it with an earlier
    // reading when they have made more than one.
    int changes = 0;
    int leaves = 0;
    bool screenBelow = true;
};

// The results map holds an entry for each of the four variants before anything has run, which is
// why other tests can call at() on a variant without results.
TEST_F(LatencyStateTest, StartsIdleWithVisualMouseAndAudioMouseTicked) {
    EXPECT_EQ(shown(*state), Shown::setup);
    EXPECT_EQ(state->activeVariants(), (std::vector<Variant>{Variant::visualMouse, Variant::audioMouse}));
    EXPECT_EQ(state->results().size(), 4u);
}

// The keyboard variant is ticked first and the visual one later, yet the visual one runs first:
// the order of a session does not depend on the order of ticking.
TEST_F(LatencyStateTest, ActiveVariantsFollowDeclarationOrderNotTickOrder) {
    select({Variant::audioKeyboard});
    state->toggleVariant(Variant::visualMouse);
    EXPECT_EQ(state->activeVariants(), (std::vector<Variant>{Variant::visualMouse, Variant::audioKeyboard}));
    begin();
    EXPECT_EQ(state->currentVariant(), Variant::visualMouse);
}

// A session needs at least one variant, so the toggle leaves the set unchanged instead of emptying
// it.
TEST_F(LatencyStateTest, UntickingTheLastTickedVariantIsRefused) {
    select({Variant::visualKeyboard});
    state->toggleVariant(Variant::visualKeyboard);
    EXPECT_EQ(state->selected(), (std::set<Variant>{Variant::visualKeyboard}));
}

// The interstitial waits for the user and holds no timer. Continuing starts exactly one, the
// fore-period of the first trial.
TEST_F(LatencyStateTest, StartAndBeginLeadToTheFirstTrialWaiting) {
    select({Variant::visualMouse});
    state->startSession();
    EXPECT_EQ(shown(*state), Shown::interstitial);
    EXPECT_EQ(state->variantIndex(), 0);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    state->continueFromInterstitial();
    EXPECT_EQ(shown(*state), Shown::trials);
    EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
    EXPECT_EQ(state->trialIndex(), 0);
    EXPECT_EQ(clock.activeTimerCount(), 1u);
}

TEST_F(LatencyStateTest, ForePeriodRunsFrom800To2500MillisecondsInWholeSteps) {
    select({Variant::visualMouse});
    for (int drawn : {0, 1700}) {
        SCOPED_TRACE(drawn);
        // The draw happens inside begin(), so the value is queued first. The previous round ended
        // in a stimulus, and cancelling returns the state to setup.
        random->queueInts({drawn});
        state->cancelSession();
        begin();
        EXPECT_EQ(random->lastBound(), 1701);  // every whole millisecond from 800 to 2500
        // Stops one millisecond short to pin the exact length: a draw of 1700 gives 800 + 1700 =
        // 2500 ms, so at 2499 ms the trial must still be waiting.
        clock.advanceMillis(800 + drawn - 1);
        EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
        clock.advanceMillis(1);
        EXPECT_EQ(state->trialPhase(), TrialPhase::stimulus);
    }
}

TEST_F(LatencyStateTest, VisualOnsetIsTheEndOfTheFrameShowingTheStimulus) {
    select({Variant::visualMouse});
    const std::int64_t begunAt = state->nowMicros();
    begin();
    clock.advanceMillis(800);
    // The stimulus phase begins when the fore-period ends, but the onset stays open until the
    // frame showing it is finished.
    EXPECT_TRUE(state->onsetPending());
    clock.advanceMillis(16);
    clock.drawFrame();
    // 800 ms of fore-period plus 16 ms until the frame ended. The reaction below is therefore 200
    // ms, not the 216 ms since the phase changed.
    EXPECT_EQ(state->stimulusAtMicros(), begunAt + 816'000);
    clock.advanceMillis(200);
    state->handleInput();
    EXPECT_EQ(state->results().at(Variant::visualMouse), Results{200});
    EXPECT_EQ(state->lastReactionMs(), 200);
}

TEST_F(LatencyStateTest, InputBeforeTheStimulusFrameEndsIsAFalseStartAndTheLateFrameStampsNothing) {
    select({Variant::visualMouse});
    begin();
    trial(300'000);  // an earlier onset that must not be measured against
    const std::int64_t earlierOnset = state->stimulusAtMicros();
    clock.advanceMillis(800);
    ASSERT_EQ(state->trialPhase(), TrialPhase::stimulus);
    clock.advanceMillis(5);
    // The phase is already stimulus, but its frame has not been drawn, so nothing could have been
    // seen yet. Measuring against the stored onset of the first trial would give a reaction far
    // too long.
    state->handleInput();
    EXPECT_EQ(state->trialPhase(), TrialPhase::falseStart);
    // The frame requested for the abandoned stimulus still arrives; it must not stamp an onset on
    // a trial that has ended.
    clock.drawFrame();
    EXPECT_EQ(state->stimulusAtMicros(), earlierOnset);
    EXPECT_EQ(state->results().at(Variant::visualMouse), Results{300});
    // Still 1 from the completed trial: a false start does not use up one of the five trials.
    EXPECT_EQ(state->trialIndex(), 1);
    clock.advanceMillis(1000);
    EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
}

TEST_F(LatencyStateTest, PressOneMillisecondBeforeTheStimulusIsAFalseStartRepeatedAfterOneSecond) {
    select({Variant::visualMouse});
    // The first draw gives the 800 ms fore-period that is interrupted, the second the 1100 ms one
    // of the repeated trial.
    random->queueInts({0, 300});
    begin();
    clock.advanceMillis(799);
    state->handleInput();
    EXPECT_EQ(state->trialPhase(), TrialPhase::falseStart);
    EXPECT_EQ(state->trialIndex(), 0);
    EXPECT_EQ(clock.activeTimerCount(), 1u);  // only the pause: the fore-period is cancelled
    state->handleInput();                     // presses during "Too soon!" are ignored
    clock.advanceMillis(999);
    EXPECT_EQ(state->trialPhase(), TrialPhase::falseStart);
    clock.advanceMillis(1);
    EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
    // The repeated trial draws a new fore-period (300 → 1100 ms).
    clock.advanceMillis(1099);
    EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
    clock.advanceMillis(1);
    EXPECT_EQ(state->trialPhase(), TrialPhase::stimulus);
    EXPECT_TRUE(state->results().at(Variant::visualMouse).empty());
}

TEST_F(LatencyStateTest, AReactionIsTimedAtItsPressStampAndTellsWhichStampItWas) {
    using zembrix::PressStamp;
    using zembrix::StampSource;
    std::vector<RecordedReaction> recorded;
    // The callback receives the unrounded time and the kind of stamp, which the results list does
    // not keep.
    state->setOnReactionRecorded([&](const RecordedReaction& reaction) { recorded.push_back(reaction); });
    select({Variant::visualMouse});
    begin();

    reachStimulus();
    clock.advanceMillis(250);
    // The press reached the process 3.4 ms before its handler ran.
    state->onPointerPress(PressStamp{clock.elapsedMicros() - 3'400, StampSource::arrival});
    ASSERT_EQ(recorded.size(), 1u);
    // 250'000 µs from onset to handling, less the 3'400 µs the press had waited, leaves 246'600
    // µs; the stored figure rounds that up to 247 ms.
    EXPECT_EQ(recorded[0].elapsedMicros, 246'600);
    EXPECT_EQ(recorded[0].ms, 247);
    EXPECT_EQ(recorded[0].stamp, StampSource::arrival);
    clock.advanceMillis(600);

    reachStimulus();
    clock.advanceMillis(180);
    state->onPointerPress(PressStamp{clock.elapsedMicros(), StampSource::handler});
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[1].elapsedMicros, 180'000);
    EXPECT_EQ(recorded[1].stamp, StampSource::handler);
    clock.advanceMillis(600);

    // Handled after the onset, but it reached the process before the panel was on screen.
    reachStimulus();
    const std::int64_t onset = clock.elapsedMicros();
    clock.advanceMillis(2);
    // The stamp decides, not the moment of handling: half a millisecond before the onset is a
    // false start even though the handler ran 2 ms after it. A negative reaction can therefore not
    // be stored.
    state->onPointerPress(PressStamp{onset - 500, StampSource::arrival});
    EXPECT_EQ(state->trialPhase(), TrialPhase::falseStart);
    EXPECT_EQ(recorded.size(), 2u);
}

// The first press locks input until the pause is over. The second, 220 ms after the onset, neither
// replaces the 180 nor adds a result, and the trial index moves on once.
TEST_F(LatencyStateTest, TwoPressesInOneStimulusStoreOneReaction) {
    select({Variant::visualMouse});
    begin();
    reachStimulus();
    clock.advanceMillis(180);
    state->handleInput();
    clock.advanceMillis(40);
    state->handleInput();
    EXPECT_TRUE(state->inputLocked());
    EXPECT_EQ(state->results().at(Variant::visualMouse), Results{180});
    EXPECT_EQ(state->trialIndex(), 1);
}

TEST_F(LatencyStateTest, ReactionIsRoundedToTheNearestMillisecondWithHalvesUp) {
    select({Variant::visualMouse});
    begin();
    // 249.5 ms goes up to 250 while 249.499 stays at 249, which rules out both truncation and
    // rounding up in general. Four trials keep the variant unfinished.
    const std::pair<std::int64_t, int> cases[] = {{249'500, 250}, {249'400, 249}, {249'499, 249}, {1'000, 1}};
    for (const auto& [micros, stored] : cases) trial(micros);
    EXPECT_EQ(state->results().at(Variant::visualMouse), (Results{250, 249, 249, 1}));
}

TEST_F(LatencyStateTest, FollowUpRunsTheNextTrialThenTheNextVariantThenResults) {
    select({Variant::visualMouse, Variant::visualKeyboard});
    begin();
    for (int n = 1; n <= 4; ++n) trial(200'000);
    EXPECT_EQ(state->trialIndex(), 4);
    EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
    reachStimulus();
    clock.advanceMillis(210);
    state->handleInput();
    EXPECT_EQ(state->trialIndex(), 5);  // "Trial 5 / 5" while the fifth result shows
    // One millisecond before the end of the 600 ms pause the trial view must still be shown; the
    // next millisecond opens the interstitial.
    clock.advanceMillis(599);
    EXPECT_EQ(shown(*state), Shown::trials);
    clock.advanceMillis(1);
    EXPECT_EQ(shown(*state), Shown::interstitial);
    EXPECT_EQ(state->variantIndex(), 1);
    // The index starts again at 0 for the new variant, and no timer runs until the user continues.
    EXPECT_EQ(state->trialIndex(), 0);
    EXPECT_EQ(clock.activeTimerCount(), 0u);

    state->continueFromInterstitial();
    for (int n = 1; n <= 5; ++n) trial(190'000);
    EXPECT_EQ(shown(*state), Shown::results);
    EXPECT_EQ(state->results().at(Variant::visualMouse), (Results{200, 200, 200, 200, 210}));
    EXPECT_EQ(state->results().at(Variant::visualKeyboard), (Results{190, 190, 190, 190, 190}));
}

// Restarting concerns the current variant: its 300 and 310 are dropped, while the five results of
// the finished variant stay.
TEST_F(LatencyStateTest, RDuringTheThirdTrialOfTheSecondVariantEmptiesOnlyThatVariant) {
    select({Variant::visualMouse, Variant::audioMouse});
    begin();
    completeVariant({231, 245, 210, 199, 260});
    state->continueFromInterstitial();
    completeVariant({300, 310});
    clock.advanceMillis(400);  // the third trial's fore-period
    EXPECT_TRUE(state->onKey(Qt::Key_R));
    EXPECT_EQ(shown(*state), Shown::interstitial);
    EXPECT_EQ(state->variantIndex(), 1);
    EXPECT_EQ(state->trialIndex(), 0);
    EXPECT_TRUE(state->results().at(Variant::audioMouse).empty());
    EXPECT_EQ(state->results().at(Variant::visualMouse), (Results{231, 245, 210, 199, 260}));
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    // Far longer than the rest of the interrupted fore-period, so a timer left running would show
    // itself by changing the phase.
    clock.advanceMillis(5000);
    EXPECT_EQ(shown(*state), Shown::interstitial);
}

// The key still counts as handled, and the finished first variant keeps its five results because
// the second one is already current.
TEST_F(LatencyStateTest, RInTheSecondVariantsInterstitialChangesNothingVisible) {
    select({Variant::visualMouse, Variant::visualKeyboard});
    begin();
    completeVariant({231, 245, 210, 199, 260});
    ASSERT_EQ(shown(*state), Shown::interstitial);
    EXPECT_TRUE(state->onKey(Qt::Key_R));
    EXPECT_EQ(shown(*state), Shown::interstitial);
    EXPECT_EQ(state->variantIndex(), 1);
    EXPECT_EQ(state->results().at(Variant::visualMouse).size(), 5u);
}

// In results, the restart covers the whole session: all lists are emptied and the index returns to
// 0, but the ticked variants remain.
TEST_F(LatencyStateTest, RInResultsRestartsWithTheFirstTickedVariantAndKeepsTheSelection) {
    select({Variant::visualKeyboard, Variant::audioKeyboard});
    begin();
    completeVariant({200, 200, 200, 200, 200});
    state->continueFromInterstitial();
    completeVariant({210, 210, 210, 210, 210});
    ASSERT_EQ(shown(*state), Shown::results);
    EXPECT_TRUE(state->onKey(Qt::Key_R));
    EXPECT_EQ(shown(*state), Shown::interstitial);
    EXPECT_EQ(state->variantIndex(), 0);
    EXPECT_EQ(state->currentVariant(), Variant::visualKeyboard);
    EXPECT_EQ(state->selected(), (std::set<Variant>{Variant::visualKeyboard, Variant::audioKeyboard}));
    for (const auto& [variant, list] : state->results()) EXPECT_TRUE(list.empty());
}

// S (and RESET) abandon the session from every phase but idle; Esc leaves the screen.
TEST_F(LatencyStateTest, SAndResetReturnToIdleFromEveryPhaseButIdle) {
    select({Variant::visualMouse});
    struct Case {
        const char* name;
        std::function<void()> reach;
        bool viaReset;
    };
    // Each entry starts from setup and brings the state to one phase. The rounds share one screen,
    // so a return to setup that left something behind would also disturb the next entry.
    const Case cases[] = {
        {"interstitial", [&] { state->startSession(); }, false},
        {"fore-period", [&] { begin(); }, false},
        {"pause",
         [&] {
             begin();
             reachStimulus();
             state->handleInput();
         },
         false},
        {"results",
         [&] {
             begin();
             completeVariant({1, 2, 3, 4, 5});
         },
         false},
        {"results, RESET",
         [&] {
             begin();
             completeVariant({1, 2, 3, 4, 5});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.reach();
        ASSERT_NE(shown(*state), Shown::setup);
        if (c.viaReset) {
            state->reset();
        } else {
            EXPECT_TRUE(state->onKey(Qt::Key_S));
        }
        EXPECT_EQ(shown(*state), Shown::setup);
        EXPECT_EQ(state->variantIndex(), 0);
        EXPECT_EQ(state->trialIndex(), 0);
        EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
        EXPECT_FALSE(state->inputLocked());
        EXPECT_TRUE(state->results().at(Variant::visualMouse).empty());
        EXPECT_EQ(state->selected(), (std::set<Variant>{Variant::visualMouse}));
        // Covers the fore-period and the pause after a result, which each had a timer running when
        // the session was abandoned.
        EXPECT_EQ(clock.activeTimerCount(), 0u);
    }
}

// A false return means the key was not used. In setup that holds for R, S and Space, and none of
// them sends a notification.
TEST_F(LatencyStateTest, KeysInIdle) {
    EXPECT_FALSE(state->onKey(Qt::Key_R));
    EXPECT_FALSE(state->onKey(Qt::Key_S));
    EXPECT_FALSE(state->onKey(Qt::Key_Space));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(state->onKey(Qt::Key_Escape));
    EXPECT_EQ(leaves, 1);
    // With no screen to return to, Escape is reported as unused, whether it is a fresh press or a
    // repeat, and the leave count stays at 1.
    screenBelow = false;
    EXPECT_FALSE(state->onKey(Qt::Key_Escape));
    EXPECT_FALSE(state->onKey(Qt::Key_Escape, true));
    EXPECT_EQ(leaves, 1);
}

TEST_F(LatencyStateTest, ReactionKeysCountOnlyInKeyboardVariantsAndRepeatsNever) {
    select({Variant::visualKeyboard});
    const int reactionKeys[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up, Qt::Key_Down,
                                Qt::Key_Left,  Qt::Key_Right,  Qt::Key_W,     Qt::Key_A,  Qt::Key_D};
    for (int key : reactionKeys) {
        SCOPED_TRACE(key);
        // Starting over each round empties the list, so a result of exactly one 150 proves that
        // this key, and not an earlier one, was recorded.
        state->cancelSession();
        begin();
        reachStimulus();
        clock.advanceMillis(150);
        // A held key sends repeats. The repeat is refused without ending the stimulus, so the
        // fresh press after it can still be timed.
        EXPECT_FALSE(state->onKey(key, true));
        EXPECT_EQ(state->trialPhase(), TrialPhase::stimulus);
        EXPECT_TRUE(state->onKey(key));
        EXPECT_EQ(state->results().at(Variant::visualKeyboard), Results{150});
    }
    state->cancelSession();
    begin();
    reachStimulus();
    for (int key : {Qt::Key_X, Qt::Key_Q, Qt::Key_Tab, Qt::Key_1}) EXPECT_FALSE(state->onKey(key));
    EXPECT_EQ(state->trialPhase(), TrialPhase::stimulus);
    state->onPointerPress();  // a click in a keyboard variant
    EXPECT_EQ(state->trialPhase(), TrialPhase::stimulus);
}

TEST_F(LatencyStateTest, KeysDoNothingInMouseVariantsNotEvenAFalseStart) {
    select({Variant::visualMouse});
    begin();
    // In a keyboard variant a reaction key during the fore-period would be a false start; here the
    // trial goes on waiting as if nothing was pressed.
    for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_W}) EXPECT_FALSE(state->onKey(key));
    EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
    reachStimulus();
    EXPECT_FALSE(state->onKey(Qt::Key_Space));
    EXPECT_EQ(state->trialPhase(), TrialPhase::stimulus);
    clock.advanceMillis(170);
    state->onPointerPress();
    EXPECT_EQ(state->results().at(Variant::visualMouse), Results{170});
}

TEST_F(LatencyStateTest, EscRAndSAreNeverReactions) {
    select({Variant::visualKeyboard});
    for (int key : {Qt::Key_Escape, Qt::Key_R, Qt::Key_S}) {
        SCOPED_TRACE(key);
        state->cancelSession();
        begin();
        reachStimulus();
        // Each of the three has its own meaning during a trial: leave, restart the variant, or
        // return to setup. That takes precedence over being an answer.
        state->onKey(key);
        EXPECT_TRUE(state->results().at(Variant::visualKeyboard).empty());
        EXPECT_NE(state->trialPhase(), TrialPhase::recorded);
    }
    // Escape is pressed in one of the three rounds, and the fixture's callback only counts, so the
    // same screen can go on with R and S.
    EXPECT_EQ(leaves, 1);
}

TEST_F(LatencyStateTest, InputOutsideRunningIsIgnored) {
    select({Variant::visualMouse});
    // Tried in setup and again in the interstitial. Neither may start a false start, which would
    // show as a changed trial phase or a running timer.
    state->handleInput();
    state->startSession();
    state->handleInput();
    EXPECT_EQ(shown(*state), Shown::interstitial);
    EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(LatencyStateTest, LeavingDuringAForePeriodTheStimulusFrameOrThePauseCausesNoLaterChange) {
    struct Case {
        const char* name;
        std::function<void()> reach;
    };
    const Case cases[] = {
        {"fore-period", [&] { clock.advanceMillis(500); }},
        {"stimulus frame pending", [&] { clock.advanceMillis(800); }},
        {"pause",
         [&] {
             reachStimulus();
             state->handleInput();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Disposal ends a screen's use, so each round builds a new one. The entries read the state
        // member when they run and so act on the new screen.
        state = make(&audio, &settings);
        select({Variant::visualMouse});
        begin();
        c.reach();
        state->dispose();
        // Read after dispose(), so a notification sent during disposal itself would not fail the
        // test; what matters is silence afterwards.
        const int changesAtDispose = changes;
        const auto phase = state->phase();
        const auto trialPhase = state->trialPhase();
        const auto onset = state->stimulusAtMicros();
        EXPECT_EQ(clock.activeTimerCount(), 0u);
        // Ten seconds outlast the longest fore-period and both pauses, and the drawn frame would
        // release an onset that was still pending.
        clock.advanceMillis(10'000);
        clock.drawFrame();
        EXPECT_EQ(changes, changesAtDispose);
        EXPECT_EQ(state->phase(), phase);
        EXPECT_EQ(state->trialPhase(), trialPhase);
        EXPECT_EQ(state->stimulusAtMicros(), onset);
    }
}

// ---- Audio ----

TEST_F(LatencyStateTest, AudioStartsWithDefaultsAndPlaysOneQuietWarmUp) {
    // These locals hide the fixture's members of the same names, so the recorded calls come from
    // this one screen and not from SetUp().
    FakeAudioEngine audio;
    audio.setImmediate(true);
    testing::FakeSettingsStore settings;
    settings.setImmediate(true);
    auto screen = make(&audio, &settings);
    EXPECT_EQ(settings.reads(), (std::vector<QString>{kAudioSampleRateKey, kAudioBufferSizeKey}));
    const auto init = audio.callsNamed("initialize");
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].a, 48000);
    EXPECT_EQ(init[0].b, 256);
    const auto create = audio.callsNamed("createWaveformSource");
    ASSERT_EQ(create.size(), 1u);
    EXPECT_EQ(create[0].a, 0.5);  // scale 0.5, detune 0.0, super-wave off
    EXPECT_EQ(create[0].b, 0.0);
    EXPECT_TRUE(screen->hasBeepSource());
    EXPECT_EQ(audio.sources().begin()->second, 440.0);
    const auto plays = audio.callsNamed("play");
    ASSERT_EQ(plays.size(), 1u);
    // The warm-up plays at a hundredth of the level of the real beep, which a later test checks to
    // be 1.0.
    EXPECT_EQ(plays[0].b, 0.01);
    clock.advanceMillis(49);
    EXPECT_TRUE(audio.callsNamed("stop").empty());
    clock.advanceMillis(1);
    EXPECT_EQ(audio.callsNamed("stop").size(), 1u);
    EXPECT_TRUE(audio.activeVoices().empty());
}

TEST_F(LatencyStateTest, StoredAudioSettingsAreUsedAndARunningEngineIsLeftAsItIs) {
    FakeAudioEngine fresh;
    fresh.setImmediate(true);
    settings.put(kAudioSampleRateKey, std::int64_t{44100});
    settings.put(kAudioBufferSizeKey, std::int64_t{512});
    auto second = make(&fresh, &settings);
    ASSERT_EQ(fresh.callsNamed("initialize").size(), 1u);
    EXPECT_EQ(fresh.sampleRate(), 44100);
    EXPECT_EQ(fresh.bufferFrames(), 512);

    FakeAudioEngine running;
    running.setImmediate(true);
    // The engine already runs with other values than the stored 44100 and 512. Starting it again
    // would change the sound for whoever opened it, so the screen only adds its own source.
    running.setInitialized(22050, 1024);
    auto third = make(&running, &settings);
    EXPECT_TRUE(running.callsNamed("initialize").empty());
    EXPECT_EQ(running.sampleRate(), 22050);
    EXPECT_TRUE(third->hasBeepSource());
}

// The engine starts with what the settings screen shows for the same store: a stored
// value that is none of the choices gives way to the default on both screens, and the
// beep still sounds.
TEST_F(LatencyStateTest, TheEngineStartsWithTheValuesTheSettingsScreenShows) {
    using Pair = std::pair<int, int>;
    const struct {
        const char* name;
        std::int64_t rate;
        std::int64_t size;
        Pair used;
    } cases[] = {
        {"odd rate", 12345, 512, {48000, 512}},
        {"odd buffer size", 44100, 2048, {44100, 256}},
        {"zero and negative", 0, -256, {48000, 256}},
        {"both offered", 22050, 1024, {22050, 1024}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeSettingsStore store;
        store.setImmediate(true);
        store.put(kAudioSampleRateKey, c.rate);
        store.put(kAudioBufferSizeKey, c.size);
        FakeAudioEngine engine;
        engine.setImmediate(true);
        auto screen = make(&engine, &store);
        ASSERT_EQ(engine.callsNamed("initialize").size(), 1u);
        EXPECT_EQ(Pair(engine.sampleRate(), engine.bufferFrames()), c.used);
        EXPECT_TRUE(screen->hasBeepSource());

        // The settings screen's constructor takes an engine; a separate one keeps it from touching
        // the engine checked above.
        FakeAudioEngine unused;
        SettingsPageState settingsScreen(store, unused, nullptr);
        settingsScreen.loadSettings();
        ASSERT_FALSE(settingsScreen.loading());
        EXPECT_EQ(Pair(settingsScreen.sampleRate(), settingsScreen.bufferSize()), c.used);
    }
}

// Both screens share one engine, which the first one started, so there is one initialisation but
// two sources. Each screen releases its own source and leaves the other's alone.
TEST_F(LatencyStateTest, EachScreenCreatesItsOwnSourceAndWarmUpAndDisposesIt) {
    auto second = make(&audio, &settings);
    EXPECT_EQ(audio.callsNamed("createWaveformSource").size(), 2u);
    EXPECT_EQ(audio.callsNamed("play").size(), 2u);
    EXPECT_EQ(audio.callsNamed("initialize").size(), 1u);
    EXPECT_EQ(audio.sources().size(), 2u);
    second->dispose();
    state->dispose();
    EXPECT_EQ(audio.callsNamed("disposeSource").size(), 2u);
    EXPECT_TRUE(audio.sources().empty());
}

TEST_F(LatencyStateTest, AudioOnsetIsTakenRightAfterThePlayRequestAndTheBeepStops120msAfterItsVoice) {
    select({Variant::audioMouse});
    // Switched off after SetUp(), so the warm-up is complete and the beep's play request is the
    // one left unanswered.
    audio.setImmediate(false);
    begin();
    clock.advanceMillis(800);
    EXPECT_EQ(state->trialPhase(), TrialPhase::stimulus);
    EXPECT_FALSE(state->onsetPending());
    // 100 ms from SetUp() plus the 800 ms fore-period. The onset is set without waiting for a
    // frame or for the engine's answer.
    EXPECT_EQ(state->stimulusAtMicros(), 900'000);
    const auto plays = audio.callsNamed("play");
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].b, 1.0);
    clock.advanceMillis(30);
    audio.completePending();  // the voice handle arrives 30 ms after the request
    // The stop is timed from the arrival of the voice handle, since there is nothing to stop
    // before it. It is due 30 + 120 = 150 ms after the request, and at 149 ms only the warm-up has
    // been stopped.
    clock.advanceMillis(119);
    EXPECT_EQ(audio.callsNamed("stop").size(), 1u);  // only the warm-up's
    clock.advanceMillis(1);
    EXPECT_EQ(audio.callsNamed("stop").size(), 2u);
    state->handleInput();
    EXPECT_EQ(state->results().at(Variant::audioMouse), Results{150});
}

// A beep that never played gives no audio result: the trial halts, records
// nothing, says why, and R starts the variant again.
TEST_F(LatencyStateTest, AnAudioTrialWithoutABeepRecordsNothingAndSaysWhy) {
    using Outcome = zembrix::PlayResult::Outcome;
    struct Case {
        const char* name;
        std::function<void(FakeAudioEngine&, testing::FakeSettingsStore&)> arrange;
        bool withServices;
        Outcome play;
        const char* failure;
    };
    const Case cases[] = {
        {"settings read fails", [](auto&, auto& s) { s.failReadsWith(QStringLiteral("disk I/O error")); }, true,
         Outcome::ok, "No sound: disk I/O error"},
        {"engine cannot start",
         [](auto& a, auto&) {
             a.failInitializeWith(zembrix::AudioError{-3, QStringLiteral("no device")});
         },
         true, Outcome::ok, "No sound: no device"},
        {"source refused", [](auto& a, auto&) { a.failCreateSource(true); }, true, Outcome::ok,
         "No sound: engine refused the source"},
        {"no engine at all", [](auto&, auto&) {}, false, Outcome::ok, "No sound: no audio engine is available"},
        {"play fails", [](auto&, auto&) {}, true, Outcome::failed, "No sound: play failed"},
        {"too many voices", [](auto&, auto&) {}, true, Outcome::maxActiveVoices,
         "No sound: too many sounds are playing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAudioEngine engine;
        engine.setImmediate(true);
        testing::FakeSettingsStore store;
        store.setImmediate(true);
        c.arrange(engine, store);
        state = c.withServices ? make(&engine, &store) : make(nullptr, nullptr);
        // Set after make(), so the warm-up has already played normally and the failure falls on
        // the trial's own beep.
        engine.setPlayOutcome(c.play);
        select({Variant::visualKeyboard, Variant::audioKeyboard});
        begin();
        completeVariant({200, 200, 200, 200, 200});  // visual trials do not need sound
        ASSERT_EQ(shown(*state), Shown::interstitial);
        // Sound may have failed during set-up already, but the reason is held back while the
        // session does not need sound.
        EXPECT_FALSE(state->audioFailure().has_value());
        state->continueFromInterstitial();
        const int changesBefore = changes;
        clock.advanceMillis(800);
        EXPECT_GT(changes, changesBefore);
        EXPECT_EQ(state->audioFailure(), QString::fromUtf8(c.failure));
        // A halted trial stays in waiting with no timer, so it cannot move on by itself; the
        // failure text is what tells it from a normal fore-period.
        EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
        EXPECT_EQ(clock.activeTimerCount(), 0u) << "a halted trial starts no new one";

        clock.advanceMillis(240);
        state->onKey(Qt::Key_Space);
        clock.advanceMillis(10'000);
        EXPECT_TRUE(state->results().at(Variant::audioKeyboard).empty());
        EXPECT_EQ(state->results().at(Variant::visualKeyboard), (Results{200, 200, 200, 200, 200}));

        EXPECT_TRUE(state->onKey(Qt::Key_R));
        EXPECT_EQ(shown(*state), Shown::interstitial);
        EXPECT_FALSE(state->audioFailure().has_value());
        // Destroys the screen, unlike the page's own reset(). It has to go before the engine and
        // store of this round, which it refers to and which end with the loop body.
        state.reset();
    }
}

// A beep that falls due while the engine is still opening waits for it; its
// onset is the play request made once the engine runs.
TEST_F(LatencyStateTest, ABeepDueDuringTheAudioSetUpWaitsForIt) {
    for (const bool engineStarts : {true, false}) {
        SCOPED_TRACE(engineStarts ? "the engine starts" : "the engine fails");
        FakeAudioEngine slow;  // completions held until released
        if (!engineStarts) slow.failInitializeWith(zembrix::AudioError{-1, QStringLiteral("device busy")});
        state = make(&slow, &settings);
        select({Variant::audioMouse});
        begin();
        clock.advanceMillis(800);
        EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
        state->onPointerPress();  // before any beep: a false start, as in any fore-period
        EXPECT_EQ(state->trialPhase(), TrialPhase::falseStart);
        // The 1000 ms false-start pause, then the new 800 ms fore-period. The beep is now due
        // again, and the extra 500 ms shows that it keeps waiting for the engine.
        clock.advanceMillis(1000 + 800);
        clock.advanceMillis(500);
        EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);

        slow.completePending();  // the engine answers; the warm-up's voice is held
        if (!engineStarts) {
            EXPECT_EQ(state->audioFailure(), QStringLiteral("No sound: device busy"));
            EXPECT_TRUE(slow.callsNamed("play").empty());
            state.reset();
            continue;
        }
        ASSERT_EQ(state->trialPhase(), TrialPhase::stimulus);
        // The onset is the moment the engine became ready, not the due time 500 ms earlier;
        // otherwise the reaction below would come out as 680 ms instead of 180.
        EXPECT_EQ(state->stimulusAtMicros(), state->nowMicros());
        ASSERT_EQ(slow.callsNamed("play").size(), 2u);  // the warm-up, then the beep
        slow.completePending();
        clock.advanceMillis(180);
        state->onPointerPress();
        EXPECT_EQ(state->results().at(Variant::audioMouse), Results{180});
        state.reset();
    }
}

// The engine answers a play request a moment later. A reaction in between is
// kept with its own time and counts only once the beep is confirmed.
TEST_F(LatencyStateTest, AReactionBeforeTheBeepIsConfirmedCountsOnlyIfItPlayed) {
    for (const bool plays : {true, false}) {
        SCOPED_TRACE(plays ? "the beep plays" : "the play fails");
        FakeAudioEngine engine;
        engine.setImmediate(true);
        state = make(&engine, &settings);
        // The warm-up was answered at once; from here on the beep's play result is held until
        // completePending().
        engine.setImmediate(false);
        if (!plays) engine.setPlayOutcome(zembrix::PlayResult::Outcome::failed);
        select({Variant::audioKeyboard});
        begin();
        clock.advanceMillis(800);
        ASSERT_EQ(state->trialPhase(), TrialPhase::stimulus);
        clock.advanceMillis(150);
        EXPECT_TRUE(state->onKey(Qt::Key_Space));
        clock.advanceMillis(40);
        EXPECT_TRUE(state->results().at(Variant::audioKeyboard).empty());
        engine.completePending();
        // The press came 150 ms after the onset and the confirmation 40 ms later. The stored value
        // is 150, not 190, and a failed play discards it.
        EXPECT_EQ(state->results().at(Variant::audioKeyboard), plays ? Results{150} : Results{});
        EXPECT_EQ(state->audioFailure().has_value(), !plays);
        state.reset();
    }
}

// An output device that disappears is shown at once during an audio trial, and
// a later audio variant halts with the same reason instead of running silently.
TEST_F(LatencyStateTest, ALostAudioDeviceHaltsAudioTrialsWithItsReason) {
    const zembrix::AudioError unplugged{-5, QStringLiteral("The audio output device was disconnected")};
    // Hides the helper function of the same name for the rest of this test, so the checks below
    // use the trial phase instead.
    const QString shown = QStringLiteral("No sound: The audio output device was disconnected");
    for (const bool duringAudio : {true, false}) {
        SCOPED_TRACE(duringAudio ? "lost during the beep's fore-period" : "lost during a visual variant");
        FakeAudioEngine engine;
        engine.setImmediate(true);
        state = make(&engine, &settings);
        select({Variant::visualKeyboard, Variant::audioKeyboard});
        begin();
        if (duringAudio) {
            completeVariant({200, 200, 200, 200, 200});
            state->continueFromInterstitial();
            clock.advanceMillis(100);
            const int changesBefore = changes;
            // The clock does not move between this and the checks: in an audio variant the loss is
            // reported straight away, not when the beep falls due.
            engine.loseDevice(unplugged);
            EXPECT_GT(changes, changesBefore);
            EXPECT_EQ(state->audioFailure(), shown);
        } else {
            engine.loseDevice(unplugged);
            EXPECT_FALSE(state->audioFailure().has_value()) << "visual trials need no sound";
            completeVariant({200, 200, 200, 200, 200});
            state->continueFromInterstitial();
            // The reason appears when the beep would have been due. The loss was remembered from
            // the visual variant, which finished undisturbed.
            clock.advanceMillis(800);
            EXPECT_EQ(state->audioFailure(), shown);
        }
        EXPECT_EQ(state->trialPhase(), TrialPhase::waiting);
        state->onKey(Qt::Key_Space);
        clock.advanceMillis(10'000);
        EXPECT_TRUE(state->results().at(Variant::audioKeyboard).empty());
        EXPECT_TRUE(engine.callsNamed("play").size() <= 1u) << "only the warm-up was ever played";
        state.reset();
    }
}

TEST_F(LatencyStateTest, LeavingMidBeepStopsTheToneAndLateCompletionsAreDropped) {
    select({Variant::audioMouse});
    begin();
    clock.advanceMillis(800);  // the beep plays; its stop is due in 120 ms
    ASSERT_EQ(audio.activeVoices().size(), 1u);
    // Leaving stops the voice itself and cancels the 120 ms timer; cancelling the timer alone
    // would leave the tone sounding.
    state->dispose();
    EXPECT_TRUE(audio.activeVoices().empty());
    EXPECT_EQ(clock.activeTimerCount(), 0u);

    testing::FakeSettingsStore slow;  // a read that completes after the screen has gone
    FakeAudioEngine engine;
    auto late = make(&engine, &slow);
    // The screen is destroyed while its settings read is still outstanding. Completing the read
    // afterwards must not reach the destroyed object, nor start the engine on its behalf.
    late.reset();
    slow.put(kAudioSampleRateKey, std::int64_t{48000});
    slow.completePending();
    EXPECT_TRUE(engine.calls().empty());
}

}  // namespace
}  // namespace quib::latency
