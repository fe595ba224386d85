/*
 * Drives the precision screen through setup, running and results, with presses sent through the
 * window, time that moves when a test advances it, and scripted numbers that place the circles. A
 * fixture test calls start() to pick a length and begin a run, spawn() to bring up a circle, and
 * pressAt() to turn it into a result, which the results view then sums up in cards. Order matters:
 * the numbers must be queued before the clock passes the pause, and a frame must end before a
 * press on the circle counts. Two further tests build RunningView and ResultsView alone, with
 * hand-made data.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <set>

#include "app/pages/precision/precision_page.h"
#include "app/pages/precision/results_view.h"
#include "app/pages/precision/running_view.h"
#include "app/pages/precision/setup_view.h"
#include "app/ui/app_footer.h"
#include "app/ui/cards.h"
#include "app/ui/checkable.h"
#include "app/ui/theme.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/quick_second_click.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"
#include "zembrix/view_switcher.h"

namespace quib::precision {
namespace {

using zembrix::testing::ScriptedRandom;

QStringList strings(std::initializer_list<const char*> texts) {
    QStringList list;
    for (const char* text : texts) list << QString::fromUtf8(text);
    return list;
}

using testing::visibleTexts;

// The precision screen on top of a home placeholder, in a shown 1280 x 800 window,
// driven by the fake clock and a scripted generator.
class PrecisionPageTest : public ::testing::Test, protected testing::ScreenHarness {
protected:
    void SetUp() override {
        // Set before the screen is opened, so that the page is built with the scripted generator.
        // The raw pointer is taken before the unique_ptr is handed over: whoever called makeRandom
        // owns the generator, and random merely points at the one made last.
        services.makeRandom = [this] {
            auto scripted = std::make_unique<ScriptedRandom>();
            scripted->setDefaultInt(0);  // pauses of 250 ms
            random = scripted.get();
            return scripted;
        };
        page = openScreen<PrecisionPage>(QStringLiteral("/precision"),
                                         [this](zembrix::Navigator& nav) { return new PrecisionPage(nav, services); });
        // A fatal failure in SetUp keeps the test body from running, so the tests can use page
        // without checking it.
        ASSERT_NE(page, nullptr);
    }

    template <typename View>
    View* view() {
        // Looked up afresh on each call, because a change of phase replaces the view. The tests
        // compare the answer with nullptr to tell which kind of view is showing; view<QWidget>()
        // serves where the kind does not matter.
        return testing::currentView<View>(page);
    }

    const PrecisionRun& run() {
        // EXPECT rather than ASSERT, since ASSERT returns without a value and this method has to
        // return a reference.
        EXPECT_NE(page->state().run(), nullptr);
        return *page->state().run();
    }

    // A press through the window (as the platform delivers it) at a point of a widget.
    static void pressAt(QWidget* widget, QPointF at) { testing::pressThroughWindow(widget, at.toPoint()); }

    // Waits out the pause and places a circle at the given fractions of the spawn area;
    // drawn is whether the frame showing it has ended.
    void spawn(double u, double u2, double u3, bool drawn = true) {
        // Queued before the clock moves, because the circle is placed while the 250 ms pause runs
        // out and takes its three numbers then. With drawn false the circle is up but its frame is
        // still open, a state in which a press is not yet a result.
        random->queueDoubles({u, u2, u3});
        clock.advanceMillis(250);
        ASSERT_TRUE(run().circleVisible());
        if (drawn) clock.drawFrame();
    }

    void start(int seconds = 10) {
        // Needs the setup view to be showing. The default of 10 s is why later tests advance
        // 10'000 ms: whatever time the run has already used, that reaches its end.
        click(view<SetupView>()->durationChip(seconds));
        click(view<SetupView>()->startButton());
    }

    static void click(QPushButton* button) {
        // A failed ASSERT here leaves this helper, not the test that called it.
        ASSERT_NE(button, nullptr);
        button->click();
    }

    ScriptedRandom* random = nullptr;
    PrecisionPage* page = nullptr;
};

TEST_F(PrecisionPageTest, OpensOnSetupWithTheFourLengthsAndTwentySecondsSelected) {
    auto* setup = view<SetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(visibleTexts(setup), strings({"PRECISION", "Hit targets as fast and accurately as possible.", "DURATION",
                                            "10s", "20s", "30s", "60s", "START"}));
    // One loop checks both that the 20 s chip is selected and that the other three are not.
    for (int seconds : {10, 20, 30, 60}) EXPECT_EQ(setup->durationChip(seconds)->isChecked(), seconds == 20);
    EXPECT_EQ(page->footer()->hint()->text(), QStringLiteral("R retry \u2022 S setup \u2022 Esc home/back"));

    click(setup->durationChip(60));
    click(setup->durationChip(60));  // choosing the chosen chip keeps it
    EXPECT_EQ(page->state().durationSeconds(), 60);
    // The same pointer as before the clicks: a new length updates the setup view and does not
    // build another one.
    EXPECT_EQ(view<SetupView>(), setup);  // redrawn in place
    for (int seconds : {10, 20, 30, 60}) EXPECT_EQ(setup->durationChip(seconds)->isChecked(), seconds == 60);
}

TEST_F(PrecisionPageTest, TheDiscIsDrawnWherePressesLandAndInsideTheViewAboveTheFooter) {
    start();
    auto* running = view<RunningView>();
    ASSERT_NE(running, nullptr);
    // The key carries a number, and a retry is expected to change it (see RAndSInEachPhase), which
    // goes with getting a new view rather than the old one again.
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("running:1"));
    EXPECT_TRUE(visibleTexts(running).isEmpty());
    // Placed at the far corner of its area: the view's own size, which ends above the footer.
    ASSERT_LT(running->height(), window.height() - 20);
    spawn(1.0, 1.0, 1.0);
    const QPointF centre = run().circleCenter();
    EXPECT_DOUBLE_EQ(run().circleRadius(), 60.0);
    // 84 is the radius of 60 plus 24, so even at the far corner the rim stays 24 px inside the
    // right and bottom edges of the view.
    EXPECT_DOUBLE_EQ(centre.x(), running->width() - 84.0);
    EXPECT_DOUBLE_EQ(centre.y(), running->height() - 84.0);

    const QImage image = running->grab().toImage();
    // The grabbed image is in device pixels while the circle is in widget coordinates, so points
    // are multiplied by the ratio. Without that the samples would miss the disc on a scaled
    // display.
    const double scale = image.devicePixelRatio();
    auto colourAt = [&](QPointF at) { return image.pixelColor((at * scale).toPoint()).rgb(); };
    EXPECT_EQ(colourAt(centre), 0xFF00E676u);
    // With a radius of 60, samples at 57 and 63 lie 3 px to either side of the rim, clear of its
    // smoothed edge.
    EXPECT_EQ(colourAt(centre + QPointF(57, 0)), 0xFF00E676u);
    EXPECT_NE(colourAt(centre + QPointF(63, 0)), 0xFF00E676u);
    // 44 px right and 44 px down is about 62.2 px from the centre, so a filled square of side 120
    // would fail here.
    EXPECT_NE(colourAt(centre + QPointF(44, 44)), 0xFF00E676u);  // outside the disc, inside its square
    // The edge is smoothed: across the rim there are shades between the disc and the background.
    std::set<QRgb> shades;
    // Walks out along the diagonal: d times M_SQRT1_2 on both axes is a point d px from the
    // centre. Quarter-pixel steps from 50 to 70 cross the rim at 60.
    for (double d = 50; d <= 70; d += 0.25)
        shades.insert(image.pixelColor(((centre + QPointF(d * M_SQRT1_2, d * M_SQRT1_2)) * scale).toPoint()).rgba());
    // A hard edge would give two shades, disc and background; a third has to come from the
    // smoothing.
    EXPECT_GE(shades.size(), 3u);

    // No time has passed since spawn() ended the frame, so the reaction time expected below is
    // exactly these 300 ms.
    clock.advanceMillis(300);
    pressAt(running, centre);
    ASSERT_EQ(run().results().size(), 1u);
    const PrecisionResult& hit = run().results()[0];
    EXPECT_TRUE(hit.isHit());
    // Not zero, because pressAt rounds to whole pixels: up to half a pixel on each axis, about
    // 0.71 px together.
    EXPECT_LT(hit.errorPx(), 1.0);
    EXPECT_DOUBLE_EQ(hit.clickReactionMs(), 300.0);
    EXPECT_FALSE(run().circleVisible());
    EXPECT_NE(running->grab().toImage().pixelColor((centre * scale).toPoint()).rgb(), 0xFF00E676u);

    // A press off the disc is a miss and ends the target as well.
    spawn(0.0, 0.5, 0.5);
    // Pressing 30 px to the right of the centre is a miss as long as this circle's radius is
    // smaller than that.
    pressAt(running, run().circleCenter() + QPointF(30, 0));
    ASSERT_EQ(run().results().size(), 2u);
    EXPECT_FALSE(run().results()[1].isHit());
}

// A quick second click is one press, whether it comes through the window (a double click in
// place of its press) or as a press and then a double click sent to the view.
TEST(PrecisionRunningViewTest, AQuickSecondClickCountsOnce) {
    for (const bool throughWindow : {true, false}) {
        int presses = 0;
        // The view stands alone here, so the callback counts what the view reports, before
        // anything decides on hit or miss.
        RunningView view(
            {true, QPointF(100, 100), 40.0, {}, [&presses](QPointF, const zembrix::Press&) { ++presses; }, {}});
        view.resize(400, 300);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const QPoint at(100, 100);
        quib::testing::clickTwiceQuickly(view, at, throughWindow);
        // One press for each of the two clicks. If the second click were reported for its press
        // and again for its double click, the count would be 3.
        EXPECT_EQ(presses, 2) << (throughWindow ? "through the window" : "to the view");
    }
}

TEST_F(PrecisionPageTest, ATargetLeftOutsideByAShrinkingWindowMovesIntoSightAndIsTimedFromThere) {
    start();
    auto* running = view<RunningView>();
    spawn(1.0, 1.0, 1.0);  // the far corner of the 1280 x 800 window's view
    // Time spent at the old place, which must not show up in the result: counted from the first
    // frame, the reaction would be 500 + 16 + 300 = 816 ms instead of 300.
    clock.advanceMillis(500);

    window.resize(600, 500);
    // Delivers the layout requests the resize has posted, so that the view has its new size and
    // the circle its new place before they are read.
    QCoreApplication::sendPostedEvents();
    ASSERT_LE(running->height(), 500);
    const double r = run().circleRadius();
    const QPointF centre = run().circleCenter();
    const QRectF disc(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    EXPECT_TRUE(QRectF(running->rect()).contains(disc)) << centre.x() << ", " << centre.y();
    // The view and the footer each have their own coordinates, so both points are mapped to the
    // window before they are compared.
    EXPECT_LT(running->mapTo(&window, disc.bottomRight().toPoint()).y(), page->footer()->mapTo(&window, QPoint()).y());

    // Not a result until the frame shows it in its new place; then timed from that frame.
    pressAt(running, centre);
    EXPECT_TRUE(run().results().empty());
    EXPECT_TRUE(run().circleVisible());
    // These 16 ms pass before the new frame ends and are left out of the reaction time as well.
    clock.advanceMillis(16);
    clock.drawFrame();
    const QImage image = running->grab().toImage();
    EXPECT_EQ(image.pixelColor((centre * image.devicePixelRatio()).toPoint()).rgb(), 0xFF00E676u);
    clock.advanceMillis(300);
    pressAt(running, centre);
    ASSERT_EQ(run().results().size(), 1u);
    EXPECT_TRUE(run().results()[0].isHit());
    EXPECT_DOUBLE_EQ(run().results()[0].clickReactionMs(), 300.0);
}

TEST_F(PrecisionPageTest, MovementsOverTheViewAreTimedAndTheRunEndsInTheResults) {
    start();
    auto* running = view<RunningView>();
    spawn(0.5, 0.5, 0.5);
    clock.advanceMillis(120);
    // Sent to the window's handle, so the movement takes the platform's path to the view. It comes
    // 120 ms after the frame and the press at 400 ms, which keeps the two reaction times apart.
    QTest::mouseMove(window.windowHandle(), running->mapTo(&window, QPoint(10, 10)));
    clock.advanceMillis(280);
    pressAt(running, run().circleCenter());
    ASSERT_EQ(run().results().size(), 1u);
    EXPECT_DOUBLE_EQ(run().results()[0].moveReactionMs(), 120.0);

    spawn(0.5, 0.5, 0.5, /*drawn=*/false);  // never painted, so never pressed: not counted
    clock.advanceMillis(10'000);
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->cards().size(), 7u);
    // One target, although two circles were up: the one that was never drawn is left out. Card 5
    // is the movement time of the pressed one.
    EXPECT_EQ(results->cards()[0]->value()->text(), QStringLiteral("1"));
    EXPECT_EQ(results->cards()[5]->value()->text(), QStringLiteral("120 ms"));
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

// ---- Results view ----

PrecisionResult pressed(double clickMs, double errorFraction, double moveMs = 0.0) {
    // Builds a result as a run would record it. pressed(400, 0.2) has its click at 2'400'000 µs
    // and 6 px below the centre, a fifth of the radius of 30. A first movement of 0 stands for no
    // movement, which is why the spawn time is not 0.
    PrecisionResult result;
    result.spawnMicros = 2'000'000;
    result.clickMicros = result.spawnMicros + std::llround(clickMs * 1000);
    result.firstMoveMicros = moveMs > 0 ? result.spawnMicros + std::llround(moveMs * 1000) : 0;
    result.center = {300, 200};
    result.radius = 30;
    result.clickPosition = {300, 200 + 30 * errorFraction};
    return result;
}

std::vector<PrecisionResult> times(int count, const PrecisionResult& result) {
    return std::vector<PrecisionResult>(static_cast<std::size_t>(count), result);
}

std::vector<PrecisionResult> operator+(std::vector<PrecisionResult> a, const std::vector<PrecisionResult>& b) {
    // a is a copy, so it can be extended and returned while the caller's lists stay as they were.
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const QRgb kWhite = 0xFFFFFFFF;
const QRgb kGreen = 0xFF00E676;
const QRgb kRed = 0xFFD32F2F;
const QRgb kDim = qRgba(255, 255, 255, 153);  // white at 60 %

TEST(PrecisionResultsView, ShowsTheSevenCardsInOrderWithTheirColours) {
    struct Shown {
        const char* value;
        QRgb colour;
    };
    struct Case {
        const char* name;
        std::vector<PrecisionResult> results;
        std::vector<Shown> cards;  // Targets, Hits, Misses, Accuracy, Click, Move, Precision
    };
    // The cases fix how the figures are made. Click time averages misses too (500 ms without a
    // hit), while precision averages hits alone: the first case shows 20%, where all ten presses
    // would give 59%. An error of exactly 1.0 is on the rim and still a hit. 412.5 ms rounds up to
    // 413. Misses are red, but dim at zero; hits stay green even at zero.
    const std::vector<Case> cases = {
        {"10 targets, 7 hits",
         times(7, pressed(400, 0.2)) + times(3, pressed(400, 1.5)),
         {{"10", kWhite},
          {"7", kGreen},
          {"3", kRed},
          {"70.0%", kWhite},
          {"400 ms", kWhite},
          {"0 ms", kWhite},
          {"20% err", kWhite}}},
        {"all hits",
         times(4, pressed(300, 1.0, 90)),
         {{"4", kWhite},
          {"4", kGreen},
          {"0", kDim},
          {"100.0%", kWhite},
          {"300 ms", kWhite},
          {"90 ms", kWhite},
          {"100% err", kWhite}}},
        {"no hits",
         times(2, pressed(500, 2.0, 100)),
         {{"2", kWhite},
          {"0", kGreen},
          {"2", kRed},
          {"0.0%", kWhite},
          {"500 ms", kWhite},
          {"100 ms", kWhite},
          {"0% err", kWhite}}},
        {"mean click 412.5 ms, no movement",
         {pressed(412, 0.0), pressed(413, 0.0)},
         {{"2", kWhite},
          {"2", kGreen},
          {"0", kDim},
          {"100.0%", kWhite},
          {"413 ms", kWhite},
          {"0 ms", kWhite},
          {"0% err", kWhite}}},
    };
    const QStringList labels =
        strings({"Targets", "Hits", "Misses", "Accuracy", "Reaction (Click)", "Reaction (Move)", "Precision (Hits)"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultsView results({c.results, {}, {}, {}});
        ASSERT_EQ(results.cards().size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            const ui::StatCard* card = results.cards()[i];
            EXPECT_EQ(card->caption(), labels[static_cast<int>(i)]);
            EXPECT_EQ(card->value()->text(), QString::fromUtf8(c.cards[i].value))
                << labels[static_cast<int>(i)].toStdString();
            // Compared with alpha, because kDim and kWhite differ in nothing else.
            EXPECT_EQ(card->value()->palette().color(QPalette::WindowText), QColor::fromRgba(c.cards[i].colour))
                << labels[static_cast<int>(i)].toStdString();
            EXPECT_EQ(card->width(), 150);
        }
        EXPECT_EQ(results.actionButton()->text(), QStringLiteral("RETRY"));
        EXPECT_FALSE(visibleTexts(&results).contains(QStringLiteral("No data recorded.")));
    }
}

TEST_F(PrecisionPageTest, ARunWithNothingPressedShowsNoDataAndBackLeaves) {
    start();
    spawn(0.5, 0.5, 0.5);  // shown and left alone
    clock.advanceMillis(10'000);
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->cards().empty());
    EXPECT_EQ(visibleTexts(results), strings({"No data recorded.", "Back"}));
    // The same button as RETRY, but with no results it leaves the screen: the depth falls from 2
    // to 1, the home placeholder.
    click(results->actionButton());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(PrecisionPageTest, RetryReturnsToSetup) {
    start();
    spawn(0.5, 0.5, 0.5);
    pressAt(view<RunningView>(), run().circleCenter());
    // The press ended the first target, so another one is placed after the next pause and needs
    // its three numbers before the clock moves on.
    random->queueDoubles({0.5, 0.5, 0.5});  // the next target, left alone
    clock.advanceMillis(10'000);
    click(view<ResultsView>()->actionButton());
    EXPECT_EQ(page->state().phase(), TestPhase::setup);
    EXPECT_NE(view<SetupView>(), nullptr);
    EXPECT_TRUE(view<SetupView>()->durationChip(10)->isChecked());  // the length is kept
}

TEST_F(PrecisionPageTest, RAndSInEachPhase) {
    struct Case {
        const char* name;
        TestPhase from;
        int key;
        bool handled;
        TestPhase to;
    };
    const std::vector<Case> cases = {
        {"R in setup", TestPhase::setup, Qt::Key_R, false, TestPhase::setup},
        {"S in setup", TestPhase::setup, Qt::Key_S, false, TestPhase::setup},
        {"R in running", TestPhase::running, Qt::Key_R, true, TestPhase::running},
        {"S in running", TestPhase::running, Qt::Key_S, true, TestPhase::setup},
        {"R in results", TestPhase::results, Qt::Key_R, true, TestPhase::running},
        {"S in results", TestPhase::results, Qt::Key_S, true, TestPhase::setup},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the page back to setup from wherever the last case ended. If it is in setup
        // already, the key does nothing.
        sendKey(Qt::Key_S);
        ASSERT_NE(view<SetupView>(), nullptr);
        if (c.from != TestPhase::setup) {
            start();
            spawn(0.5, 0.5, 0.5);
            pressAt(view<RunningView>(), run().circleCenter());
            ASSERT_EQ(run().results().size(), 1u);
        }
        if (c.from == TestPhase::results) {
            random->queueDoubles({0.5, 0.5, 0.5});
            clock.advanceMillis(10'000);
        }
        ASSERT_EQ(page->state().phase(), c.from);
        QWidget* before = view<QWidget>();
        const QString keyBefore = page->views()->currentKey();

        EXPECT_EQ(sendKey(c.key), c.handled);
        EXPECT_EQ(page->state().phase(), c.to);
        // A handled key brings a new view, an unhandled one leaves the view alone. The old pointer
        // is merely compared, since its view may be gone by now.
        EXPECT_EQ(view<QWidget>() == before, !c.handled);
        switch (c.to) {
            case TestPhase::setup:
                EXPECT_NE(view<SetupView>(), nullptr);
                break;
            case TestPhase::results:
                EXPECT_NE(view<ResultsView>(), nullptr);
                break;
            case TestPhase::running:
                // A fresh run: a new view, nothing pressed yet, the old run's presses gone.
                EXPECT_NE(view<RunningView>(), nullptr);
                EXPECT_NE(page->views()->currentKey(), keyBefore);
                EXPECT_TRUE(run().results().empty());
                EXPECT_TRUE(page->state().results().empty());
                break;
        }
        if (c.to == TestPhase::setup) {
            // Nothing of a stopped run remains to report.
            EXPECT_EQ(clock.activeTimerCount(), 0u);
            // Twice the length of the run: a timer left behind by the stopped run would fire in
            // this time and could move the page out of setup.
            clock.advanceMillis(20'000);
            EXPECT_EQ(page->state().phase(), TestPhase::setup);
        }
        EXPECT_EQ(navigator->depth(), 2);
    }
}

TEST_F(PrecisionPageTest, EscDuringARunLeavesAndStopsIt) {
    start();
    // Left undrawn on purpose, so that a frame callback is still waiting when the screen closes.
    spawn(0.5, 0.5, 0.5, /*drawn=*/false);
    EXPECT_TRUE(sendKey(Qt::Key_Escape));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    clock.drawFrame();  // the pending frame callback reaches nothing
    // Carries out the page's deferred deletion. Frames are drawn before and after it, and time
    // runs past the run's end, so a callback or timer that still reached the page would show up as
    // a crash. From here on page must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock.drawFrame();
    clock.advanceMillis(20'000);
}

}  // namespace
}  // namespace quib::precision
