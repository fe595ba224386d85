/*
 * Runs the latency screen from setup through interstitials and trials to the results, with a fake
 * clock in place of real waiting. Tests choose variants, start a session and continue from the
 * interstitial; five recorded trials then lead to the next variant's interstitial or, after the
 * last, to the results. A trial is a fore-period of 800 ms, the stimulus, the input and a 600 ms
 * pause, and a false start costs 1000 ms and repeats the trial. Since the phases hang on that
 * clock, each advance has to fit the phase the page is in. Other tests build the running view, the
 * result views or the panel's look directly, without the page.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "app/pages/latency/idle_view.h"
#include "app/pages/latency/interstitial_view.h"
#include "app/pages/latency/latency_page.h"
#include "app/pages/latency/progress_dots.h"
#include "app/pages/latency/results_view.h"
#include "app/pages/latency/running_view.h"
#include "app/ui/app_footer.h"
#include "app/ui/checkable.h"
#include "app/ui/past_results_line.h"
#include "app/ui/text.h"
#include "app/ui/theme.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/quick_second_click.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/testing/fake_audio_engine.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"
#include "zembrix/view_switcher.h"

namespace quib::latency {
namespace {

using zembrix::testing::FakeClock;

// The latency screen on top of a home placeholder, in a shown 1280 x 800 window,
// driven by the fake clock.
class LatencyPageTest : public ::testing::Test, protected testing::ScreenHarness {
protected:
    // The services are configured before openScreen, because the page is built from them there. A
    // null page fails the assertion, and the test body does not run.
    void SetUp() override {
        audio.setImmediate(true);
        settings.setImmediate(true);
        services.makeRandom = [] {
            auto random = std::make_unique<zembrix::testing::ScriptedRandom>();
            random->setDefaultInt(0);  // every fore-period lasts 800 ms
            return random;
        };
        services.pressArrivals = &arrivals;
        page = openScreen<LatencyPage>(QStringLiteral("/latency"),
                                       [this](zembrix::Navigator& nav) { return new LatencyPage(nav, services); });
        ASSERT_NE(page, nullptr);
    }

    // Looks up the view that is current at the time of the call. Pointers from an earlier phase go
    // stale when the page switches views, so fetch again after a switch.
    template <typename View>
    View* view() {
        return testing::currentView<View>(page);
    }

    LatencyPageState& state() { return page->state(); }

    // Ticks the wanted variants before unticking the others, because the last ticked variant
    // cannot be unticked. From the default visualMouse and audioMouse, select({visualKeyboard})
    // goes through three ticked variants to one; unticking first would leave one of the defaults
    // behind.
    void select(std::initializer_list<Variant> variants) {
        for (Variant v : variants) {
            if (!state().selected().count(v)) state().toggleVariant(v);
        }
        for (Variant v : kAllVariants) {
            if (std::find(variants.begin(), variants.end(), v) == variants.end() && state().selected().count(v)) {
                state().toggleVariant(v);
            }
        }
    }

    // Plays one whole trial and must be called at the very start of a fore-period. The frame is
    // drawn at the instant the stimulus falls due, so ms is the full reaction time, and the last
    // 600 ms end the recorded pause. Called out of step, the input can land in the fore-period and
    // count as a false start.
    void completeTrial(int ms) {
        clock.advanceMillis(800);
        clock.drawFrame();
        clock.advanceMillis(ms);
        state().handleInput();
        clock.advanceMillis(600);
    }

    // Sends the press by way of the window, so it also tests which widget receives it;
    // state().handleInput() bypasses the widgets.
    void pressOn(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
        testing::pressThroughWindow(widget, {}, button);
    }

    LatencyPage* page = nullptr;
    // Stamps arrivals with the same fake clock that times the trials, which makes the two
    // comparable.
    zembrix::PressArrivals arrivals{clock};
};

TEST_F(LatencyPageTest, IdleViewListsTheFourVariantsWithTheDefaultTicks) {
    auto* idle = view<IdleView>();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("setup"));
    const struct {
        Variant variant;
        const char16_t* text;
        bool ticked;
    } rows[] = {
        {Variant::visualMouse, u"1. Visual + Mouse \u2014 5 trials", true},
        {Variant::visualKeyboard, u"2. Visual + Keyboard \u2014 5 trials", false},
        {Variant::audioMouse, u"3. Audio + Mouse \u2014 5 trials", true},
        {Variant::audioKeyboard, u"4. Audio + Keyboard \u2014 5 trials", false},
    };
    // Ticks are checked before anything is clicked, so they are the state of a newly opened page.
    for (const auto& row : rows) {
        EXPECT_EQ(idle->row(row.variant)->text(), QString::fromUtf16(row.text));
        EXPECT_EQ(idle->row(row.variant)->isChecked(), row.ticked);
    }
    EXPECT_EQ(idle->startButton()->text(), QStringLiteral("START"));
    EXPECT_EQ(page->footer()->hint()->text(), QStringLiteral("R retry \u2022 S setup \u2022 Esc home/back"));
}

TEST_F(LatencyPageTest, ClickingARowTogglesItAndTheLastTickedRowStaysTicked) {
    auto* idle = view<IdleView>();
    // Anywhere on the row: its check box at the left, or its text at the right.
    QTest::mouseClick(idle->row(Variant::visualKeyboard), Qt::LeftButton, Qt::NoModifier, QPoint(26, 26));
    EXPECT_TRUE(idle->row(Variant::visualKeyboard)->isChecked());
    // With visualKeyboard ticked as well, both default rows can now be unticked, which leaves one.
    QTest::mouseClick(idle->row(Variant::visualMouse), Qt::LeftButton, Qt::NoModifier,
                      QPoint(idle->row(Variant::visualMouse)->width() - 20, 26));
    QTest::mouseClick(idle->row(Variant::audioMouse), Qt::LeftButton);
    EXPECT_EQ(state().selected(), (std::set<Variant>{Variant::visualKeyboard}));
    // The click on the only ticked row is refused: the check box and the state must both still
    // show it, and no other row gets ticked in its place.
    QTest::mouseClick(idle->row(Variant::visualKeyboard), Qt::LeftButton);
    EXPECT_TRUE(idle->row(Variant::visualKeyboard)->isChecked());
    EXPECT_FALSE(idle->row(Variant::visualMouse)->isChecked());
    EXPECT_EQ(state().selected(), (std::set<Variant>{Variant::visualKeyboard}));
}

TEST_F(LatencyPageTest, InterstitialSaysGetReadyThenNextUp) {
    select({Variant::visualMouse, Variant::audioKeyboard});
    QTest::mouseClick(view<IdleView>()->startButton(), Qt::LeftButton);
    auto* first = view<InterstitialView>();
    ASSERT_NE(first, nullptr);
    // The number in the key counts the sessions started on this page; a second start gives
    // running:2.
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("running:1/interstitial"));
    EXPECT_EQ(first->heading()->text(), QStringLiteral("GET READY"));
    EXPECT_EQ(first->titleText()->text(), QStringLiteral("Visual + Mouse"));
    EXPECT_EQ(first->stimulusRow()->accessibleName(), QStringLiteral("Stimulus: Screen color change"));
    EXPECT_EQ(first->inputRow()->accessibleName(), QStringLiteral("Input: Click anywhere"));
    EXPECT_EQ(first->trialsRow()->accessibleName(), QStringLiteral("Trials: 5 reactions measured"));
    EXPECT_EQ(first->infoLine()->text(),
              QStringLiteral("Wait for the panel to turn green, then respond as fast as you can!"));
    EXPECT_EQ(first->continueButton()->text(), QStringLiteral("BEGIN"));
    EXPECT_EQ(first->dots()->count(), 2);
    // The current dot counts from 0, so the second of the two variants shows 1.
    EXPECT_EQ(first->dots()->current(), 0);

    QTest::mouseClick(first->continueButton(), Qt::LeftButton);
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("running:1/trials"));
    // The pause after the fifth trial ends inside the last call, so the next interstitial is
    // already up when the loop is done.
    for (int ms : {231, 245, 210, 199, 260}) completeTrial(ms);

    auto* next = view<InterstitialView>();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->heading()->text(), QStringLiteral("NEXT UP"));
    EXPECT_EQ(next->titleText()->text(), QStringLiteral("Audio + Keyboard"));
    EXPECT_EQ(next->stimulusRow()->accessibleName(), QStringLiteral("Stimulus: Audio beep (440 Hz)"));
    EXPECT_EQ(next->inputRow()->accessibleName(), QStringLiteral("Input: Press Space or Enter"));
    EXPECT_EQ(next->infoLine()->text(), QStringLiteral("Wait for the beep, then respond as fast as you can!"));
    EXPECT_EQ(next->continueButton()->text(), QStringLiteral("CONTINUE"));
    EXPECT_EQ(next->dots()->current(), 1);
}

TEST_F(LatencyPageTest, RunningViewUpdatesInPlaceThroughTheTrials) {
    select({Variant::visualMouse});
    state().startSession();
    state().continueFromInterstitial();
    auto* running = view<RunningView>();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->titlePill()->text(), QStringLiteral("Visual + Mouse"));
    EXPECT_EQ(running->inputHintLabel()->text(), QStringLiteral("Click anywhere"));
    EXPECT_EQ(running->trialCounter()->text(), QStringLiteral("Trial 1 / 5"));
    EXPECT_EQ(running->panel()->look().text, QStringLiteral("WAIT\u2026"));

    // The panel turns green as soon as the fore-period is over, before a frame is drawn.
    clock.advanceMillis(800);
    EXPECT_EQ(running->panel()->look().panelColor, theme::kSuccess);
    clock.drawFrame();
    clock.advanceMillis(231);
    pressOn(running->panel());
    EXPECT_EQ(running->panel()->look().text, QStringLiteral("231 ms"));
    EXPECT_EQ(running->panel()->look().panelColor, theme::kPanelRecorded);
    // The counter keeps the finished trial's number while its result is on show; it moves on after
    // the 600 ms pause.
    EXPECT_EQ(running->trialCounter()->text(), QStringLiteral("Trial 1 / 5"));
    // Trial 1 is still in its pause, so these calls run out of step. In the first, 800 ms use up
    // the pause and 200 ms of the next fore-period; the input 200 ms later is a false start. The
    // other two inputs come 600 ms into a repeated fore-period and are false starts too, so trial
    // 2 is still open.
    for (int ms : {200, 200, 200}) completeTrial(ms);
    clock.advanceMillis(600);
    EXPECT_EQ(running->trialCounter()->text(), QStringLiteral("Trial 2 / 5"));
    // Trial 2 is now 200 ms into its fore-period, so the first call's 800 ms reach past the
    // stimulus and its input counts. The call ends on the start of trial 3, and the next two are
    // in step again, which leaves trial 5 for the lines below.
    for (int i = 0; i < 3; ++i) completeTrial(200);
    clock.advanceMillis(800);
    clock.drawFrame();
    clock.advanceMillis(190);
    state().handleInput();
    EXPECT_EQ(running->trialCounter()->text(), QStringLiteral("Trial 5 / 5"));
    EXPECT_EQ(view<RunningView>(), running);  // the same view all along
}

// The engine could not start: an audio trial halts in its waiting phase and the
// running view says why instead of waiting silently.
class LatencyPageFailingAudioTest : public LatencyPageTest {
protected:
    void SetUp() override {
        // The failure has to be in place before the base class opens the page, or the engine could
        // start normally.
        audio.failInitializeWith(zembrix::AudioError{-3, QStringLiteral("no device")});
        LatencyPageTest::SetUp();
    }
};

TEST_F(LatencyPageFailingAudioTest, RunningViewShowsWhyTheAudioTrialHalted) {
    select({Variant::visualMouse, Variant::audioMouse});
    state().startSession();
    state().continueFromInterstitial();
    auto* visual = view<RunningView>();
    ASSERT_NE(visual, nullptr);
    EXPECT_TRUE(visual->audioFailureBanner()->isHidden());  // visual trials need no sound

    for (int i = 0; i < 5; ++i) completeTrial(200);
    // Time alone does not leave the interstitial; the explicit continue does.
    clock.advanceMillis(1000);
    state().continueFromInterstitial();
    // The audio variant has a running view of its own, so the pointer from the visual one is not
    // used again.
    auto* running = view<RunningView>();
    ASSERT_NE(running, nullptr);
    clock.advanceMillis(800);  // the beep falls due
    clock.drawFrame();
    EXPECT_FALSE(running->audioFailureBanner()->isHidden());
    EXPECT_EQ(running->audioFailureBanner()->text(), QStringLiteral("No sound: no device"));
    EXPECT_EQ(running->panel()->look().text, QStringLiteral("WAIT\u2026"));
    pressOn(running->panel());  // input is locked: nothing is recorded as an audio reaction
    const auto& results = state().results();
    // Either no entry for the variant or an empty list will do: what matters is that no reaction
    // was stored.
    EXPECT_TRUE(!results.count(Variant::audioMouse) || results.at(Variant::audioMouse).empty());
    EXPECT_EQ(running->trialCounter()->text(), QStringLiteral("Trial 1 / 5"));
}

TEST_F(LatencyPageTest, PanelWordsAndColoursFollowTheTrialPhase) {
    // A visual stimulus colours the panel itself, while an audio one keeps it neutral and colours
    // the words.
    const struct {
        Variant variant;
        TrialPhase phase;
        const char16_t* text;
        QColor textColor;
        QColor panel;
    } cases[] = {
        {Variant::visualMouse, TrialPhase::waiting, u"WAIT\u2026", QColor(255, 255, 255, 120), theme::kPanelNeutral},
        {Variant::audioKeyboard, TrialPhase::waiting, u"WAIT\u2026", QColor(255, 255, 255, 120), theme::kPanelNeutral},
        {Variant::visualKeyboard, TrialPhase::stimulus, u"GO!", theme::kDarkText, theme::kSuccess},
        {Variant::audioMouse, TrialPhase::stimulus, u"\U0001F50A LISTEN \u2014 GO!", theme::kSuccess,
         theme::kPanelNeutral},
        {Variant::audioMouse, TrialPhase::falseStart, u"Too soon!", Qt::white, theme::kPanelFalseStart},
        {Variant::visualMouse, TrialPhase::recorded, u"231 ms", Qt::white, theme::kPanelRecorded},
    };
    for (const auto& c : cases) {
        // The same 231 ms goes into each case, though only the recorded phase may show it.
        const PanelLook look = panelLook(c.variant, c.phase, 231);
        EXPECT_EQ(look.text, QString::fromUtf16(c.text));
        EXPECT_EQ(look.textColor, c.textColor);
        EXPECT_EQ(look.panelColor, c.panel);
    }
}

TEST_F(LatencyPageTest, FalseStartShowsTooSoonForOneSecondWithTheSameTrialNumber) {
    select({Variant::visualMouse});
    state().startSession();
    state().continueFromInterstitial();
    completeTrial(250);
    auto* running = view<RunningView>();
    // Halfway through the 800 ms fore-period of trial 2, so the press is too early.
    clock.advanceMillis(400);
    pressOn(running->panel());
    EXPECT_EQ(running->panel()->look().text, QStringLiteral("Too soon!"));
    EXPECT_EQ(running->panel()->look().panelColor, theme::kPanelFalseStart);
    EXPECT_EQ(running->trialCounter()->text(), QStringLiteral("Trial 2 / 5"));
    // 999 ms and then 1 more pin the end of the message to exactly 1000 ms.
    clock.advanceMillis(999);
    EXPECT_EQ(running->panel()->look().text, QStringLiteral("Too soon!"));
    clock.advanceMillis(1);
    EXPECT_EQ(running->panel()->look().text, QStringLiteral("WAIT\u2026"));
    EXPECT_EQ(running->trialCounter()->text(), QStringLiteral("Trial 2 / 5"));
}

// Presses anywhere in the running view count, of any button, at the press itself;
// the footer is not part of it; keyboard variants ignore presses.
TEST_F(LatencyPageTest, PressesAnywhereInTheRunningViewOfAMouseVariantCount) {
    select({Variant::visualMouse, Variant::visualKeyboard});
    state().startSession();
    state().continueFromInterstitial();
    auto* running = view<RunningView>();
    clock.advanceMillis(800);
    clock.drawFrame();
    clock.advanceMillis(100);
    // The stimulus is showing and a press in the view would count now, so an unchanged phase means
    // that the footer's press was ignored.
    pressOn(page->footer());
    EXPECT_EQ(state().trialPhase(), TrialPhase::stimulus);

    // The point is mapped to window coordinates and the press goes to the native window, which
    // leaves it to Qt to find the widget underneath.
    const QPoint onPill = running->titlePill()->mapTo(&window, running->titlePill()->rect().center());
    QTest::mousePress(window.windowHandle(), Qt::RightButton, Qt::NoModifier, onPill);
    EXPECT_EQ(state().results().at(Variant::visualMouse), std::vector<int>{100});  // no release needed
    QTest::mouseRelease(window.windowHandle(), Qt::RightButton, Qt::NoModifier, onPill);

    for (QWidget* target :
         {static_cast<QWidget*>(running->dots()), static_cast<QWidget*>(running->trialCounter()),
          static_cast<QWidget*>(running->panel()), static_cast<QWidget*>(running->inputHintLabel())}) {
        // 600 ms finish the previous trial's pause and 800 ms the next fore-period, so the 150 ms
        // that follow are the whole reaction.
        clock.advanceMillis(600 + 800);
        clock.drawFrame();
        clock.advanceMillis(150);
        pressOn(target, Qt::MiddleButton);
    }
    EXPECT_EQ(state().results().at(Variant::visualMouse), (std::vector<int>{100, 150, 150, 150, 150}));

    // Five trials are recorded, so this pause ends the mouse variant and the continue starts the
    // keyboard one.
    clock.advanceMillis(600);
    state().continueFromInterstitial();
    running = view<RunningView>();
    clock.advanceMillis(500);
    pressOn(running->panel());  // during the fore-period: no false start either
    // Completes the 800 ms begun above. Had the early press been a false start, the stimulus would
    // not be due yet.
    clock.advanceMillis(300);
    clock.drawFrame();
    pressOn(running->panel());
    EXPECT_EQ(state().trialPhase(), TrialPhase::stimulus);
    EXPECT_TRUE(state().results().at(Variant::visualKeyboard).empty());
    EXPECT_TRUE(sendKey(Qt::Key_Space));
    // The clock has not moved since the frame was drawn, so the reaction is 0 ms, and the ignored
    // presses left nothing in front of it.
    EXPECT_EQ(state().results().at(Variant::visualKeyboard), std::vector<int>{0});
}

// A quick second click is one press, whether it comes through the window (a double click in
// place of its press) or as a press and then a double click sent to the view.
TEST(LatencyRunningViewTest, AQuickSecondClickCountsOnce) {
    for (const bool throughWindow : {true, false}) {
        int presses = 0;
        // Only the input callback is set; the view runs here without a page, state or clock.
        RunningViewProps props;
        props.onInput = [&presses](const zembrix::Press&) { ++presses; };
        RunningView view(std::move(props));
        view.resize(600, 400);
        view.show();
        // The route through the window needs a window that is really on screen, so exposure is
        // awaited before clicking.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QPoint at(300, 200);
        quib::testing::clickTwiceQuickly(view, at, throughWindow);
        // Two clicks give two presses. A third would mean that the second click's press and its
        // double click were both counted.
        EXPECT_EQ(presses, 2) << (throughWindow ? "through the window" : "to the view");
    }
}

TEST_F(LatencyPageTest, PressesAndKeysTakeTheTimeTheyArrivedAtWhenItIsTheirs) {
    select({Variant::visualMouse, Variant::visualKeyboard});
    state().startSession();
    state().continueFromInterstitial();
    const auto windowId = static_cast<std::uint64_t>(window.effectiveWinId());
    const auto left = static_cast<std::uint32_t>(zembrix::PressButton::left);
    // Sends a press straight to the running view with a chosen event time. That time, with the
    // button and the window, is what ties the event to an arrival noted earlier.
    const auto pressPanel = [&](std::uint32_t eventTime) {
        auto* panel = view<RunningView>()->panel();
        const QPointF at = panel->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, at, panel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        press.setTimestamp(eventTime);
        QCoreApplication::sendEvent(view<RunningView>(), &press);
    };

    clock.advanceMillis(800);
    clock.drawFrame();
    clock.advanceMillis(98);
    // The arrival is noted 98 ms after the frame and the event is delivered at 100 ms. Both carry
    // the time 41, so the reaction is taken as 98.
    arrivals.noteArrival({zembrix::PressKind::button, left, windowId, 41});
    clock.advanceMillis(2);
    pressPanel(41);
    clock.advanceMillis(600 + 800);
    clock.drawFrame();
    clock.advanceMillis(148);
    // Here 42 is noted but the event says 43. With no match the moment of delivery counts: 148 + 2
    // = 150.
    arrivals.noteArrival({zembrix::PressKind::button, left, windowId, 42});  // another press: not this one's
    clock.advanceMillis(2);
    pressPanel(43);
    EXPECT_EQ(state().results().at(Variant::visualMouse), (std::vector<int>{98, 150}));

    // Fills up the five trials so that the keyboard variant can begin. No arrivals are noted for
    // these presses.
    for (int trial = 0; trial < 3; ++trial) {
        clock.advanceMillis(600 + 800);
        clock.drawFrame();
        clock.advanceMillis(150);
        pressPanel(50 + static_cast<std::uint32_t>(trial));
    }
    clock.advanceMillis(600);
    state().continueFromInterstitial();
    clock.advanceMillis(800);
    clock.drawFrame();
    clock.advanceMillis(195);
    const quint32 spaceScanCode = 65;
    // Keys are matched by scan code, so the event below has to carry the same one, along with the
    // time 77. The result is the noted 195, not the 200 at delivery.
    arrivals.noteArrival({zembrix::PressKind::key, spaceScanCode, windowId, 77});
    clock.advanceMillis(5);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, spaceScanCode, 0, 0, QStringLiteral(" "));
    space.setTimestamp(77);
    QCoreApplication::sendEvent(page, &space);
    EXPECT_EQ(state().results().at(Variant::visualKeyboard), std::vector<int>{195});
}

TEST_F(LatencyPageTest, KeysOfTheScreenFrame) {
    // On the setup view neither key has anything to do, so both are reported as not handled.
    EXPECT_FALSE(sendKey(Qt::Key_R));
    EXPECT_FALSE(sendKey(Qt::Key_S));
    state().startSession();
    EXPECT_TRUE(sendKey(Qt::Key_S));
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("setup"));
    state().startSession();
    EXPECT_FALSE(sendKey(Qt::Key_S, true));  // a repeat acts on nothing
    // Had the repeat acted, the page would be back at setup; the 2 shows that this is the page's
    // second session.
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("running:2/interstitial"));
    state().continueFromInterstitial();
    // Leaves a fore-period running, so that a timer is pending when Escape closes the screen.
    clock.advanceMillis(300);
    EXPECT_TRUE(sendKey(Qt::Key_Escape));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0u);  // the run's timers ended with the screen
}

TEST(LatencyResultsView, SectionsFollowTheKindsOfTheVariants) {
    // Holds reactions for all four variants in each case, so what appears is decided by the list
    // of variants and not by the data. An empty list still gets its card.
    const std::map<Variant, std::vector<int>> reactions{{Variant::visualMouse, {231, 245, 210, 199, 260}},
                                                        {Variant::visualKeyboard, {200, 201}},
                                                        {Variant::audioMouse, {231, 245, 210, 199, 260}},
                                                        {Variant::audioKeyboard, {}}};
    const struct {
        const char* name;
        std::vector<Variant> variants;
        bool visual;
        bool audio;
    } cases[] = {
        {"visual only", {Variant::visualMouse, Variant::visualKeyboard}, true, false},
        {"audio only", {Variant::audioMouse}, false, true},
        {"all four", {kAllVariants.begin(), kAllVariants.end()}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsView results({reactions, c.variants, {}, {}, {}});
        EXPECT_EQ(results.visualSection() != nullptr, c.visual);
        EXPECT_EQ(results.audioSection() != nullptr, c.audio);
        // The buffer matters to sound alone, so its line comes and goes with the audio section.
        // 256 samples / 48000 Hz is 5.33 ms.
        EXPECT_EQ(results.bufferLine() != nullptr, c.audio);
        if (results.bufferLine()) {
            EXPECT_EQ(results.bufferLine()->text(),
                      QStringLiteral("Audio buffer: 256 samples @ 48000 Hz = 5.33 ms latency"));
        }
        std::vector<Variant> shown;
        for (ResultCard* card : results.cards()) shown.push_back(card->variant());
        // Compares order as well as content: the cards follow the order of the variants passed in.
        EXPECT_EQ(shown, c.variants);
        EXPECT_EQ(results.resetButton()->text(), QStringLiteral("RESET"));
        EXPECT_EQ(results.homeButton()->text(), QStringLiteral("Back to Home"));
    }
}

TEST(LatencyResultsView, CardsShowTheReactionsTheAverageAndForAudioTheCompensation) {
    // The averages are rounded: 1145 / 5 is 229, and 200.5 becomes 201. Compensation takes the
    // buffer's 5.33 ms off: 229 gives 223.67, shown as 224, and 250 gives 244.67, shown as 245.
    // With no reactions the average reads 0 and even an audio card has no compensation line.
    const struct {
        Variant variant;
        std::vector<int> reactions;
        const char* list;
        const char* average;
        const char16_t* compensation;  // null: no line
    } cases[] = {
        {Variant::audioMouse,
         {231, 245, 210, 199, 260},
         "231, 245, 210, 199, 260",
         "Average: 229 ms",
         u"\u22125.3 ms buffer \u2192 224 ms"},
        {Variant::visualMouse, {231, 245, 210, 199, 260}, "231, 245, 210, 199, 260", "Average: 229 ms", nullptr},
        {Variant::visualKeyboard, {200, 201}, "200, 201", "Average: 201 ms", nullptr},
        {Variant::audioKeyboard, {250, 250}, "250, 250", "Average: 250 ms", u"\u22125.3 ms buffer \u2192 245 ms"},
        {Variant::audioKeyboard, {}, "", "Average: 0 ms", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.average);
        ResultCard card(c.variant, c.reactions);
        EXPECT_EQ(card.reactionsLine()->text(), QString::fromLatin1(c.list));
        EXPECT_EQ(card.averageLine()->accessibleName(), QString::fromLatin1(c.average));
        if (c.compensation) {
            ASSERT_NE(card.compensationLine(), nullptr);
            EXPECT_EQ(card.compensationLine()->text(), QString::fromUtf16(c.compensation));
        } else {
            EXPECT_EQ(card.compensationLine(), nullptr);
        }
    }
    // 200 - 5.33 = 194.67, which rounds to 195.
    EXPECT_EQ(compensatedMs(200), 195);
}

TEST_F(LatencyPageTest, ResultsButtonsResetAndGoHome) {
    select({Variant::visualKeyboard});
    state().startSession();
    state().continueFromInterstitial();
    // With a single variant selected, its fifth trial leads straight to the results, with no
    // further interstitial.
    for (int ms : {231, 245, 210, 199, 260}) completeTrial(ms);
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("results"));
    ASSERT_EQ(results->cards().size(), 1u);
    EXPECT_EQ(results->cards()[0]->averageLine()->accessibleName(), QStringLiteral("Average: 229 ms"));
    QTest::mouseClick(results->resetButton(), Qt::LeftButton);
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("setup"));
    // Reset keeps the selection, so the second session below runs the same single variant.
    EXPECT_EQ(state().selected(), (std::set<Variant>{Variant::visualKeyboard}));

    state().startSession();
    state().continueFromInterstitial();
    for (int i = 0; i < 5; ++i) completeTrial(200);
    // Fetches the results anew, as the second session has results of its own.
    QTest::mouseClick(view<ResultsView>()->homeButton(), Qt::LeftButton);
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(LatencyPageTest, EachVariantCardSaysHowItStandsAgainstThatVariantsPast) {
    HistoryRecord past;
    past.test = TestKind::latency;
    // The subject ties the record to the visual mouse card, whose variant has this title; the
    // keyboard card must not pick it up.
    past.subject = QStringLiteral("Visual + Mouse");
    past.headline = 250;
    // Stored before the session starts, so it counts as past for the new results.
    history.put(past);
    select({Variant::visualMouse, Variant::visualKeyboard});
    state().startSession();
    state().continueFromInterstitial();
    for (int ms : {231, 245, 210, 199, 260}) completeTrial(ms);
    state().continueFromInterstitial();
    for (int ms : {300, 310, 290, 305, 295}) completeTrial(ms);
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->cards().size(), 2u);
    const auto linesOf = [results](int card) { return results->cards()[card]->pastLine()->lines(); };
    // The history's answer is held back until completePending(), so the cards can be seen waiting
    // first.
    EXPECT_EQ(linesOf(0), QStringList{QStringLiteral("Saving to history\u2026")});
    EXPECT_EQ(linesOf(1), QStringList{QStringLiteral("Saving to history\u2026")});

    history.completePending();
    EXPECT_EQ(view<ResultsView>(), results) << "the answer updates the results in place";
    // The past figures leave out the run just finished: best and median are both the stored 250.
    // The new average of 229 is lower, hence a personal best.
    EXPECT_EQ(linesOf(0), (QStringList{QStringLiteral("Personal best: 250 ms \u00b7 Median of last 1: 250 ms"),
                                       QStringLiteral("New personal best")}));
    EXPECT_EQ(linesOf(1), QStringList{QStringLiteral("First result: nothing to compare with yet")});
    EXPECT_TRUE(testing::visibleTexts(results->cards()[0]).contains(QStringLiteral("New personal best")));
    // The seeded record plus one for each of the two variants.
    ASSERT_EQ(history.records().size(), 3u);
}

}  // namespace
}  // namespace quib::latency
