/*
 * Drives the memory page with clicks, keys and mouse events and checks what its setup, running and
 * results views show. The fixture opens the page on a harness with a scripted random source, a
 * fake clock and a fake history, so stages change when a test advances the clock and a save ends
 * when it calls completePending. A game goes from start through a drawn frame, the playback and
 * the wait to a press on the grid and FINISH; without the drawn frame the playback does not begin.
 * Separate tests build the results view and the grid without the page, and an event filter records
 * what a lighting cell repaints.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>
#include <QTest>

#include "app/pages/memory/memory_grid.h"
#include "app/pages/memory/memory_looks.h"
#include "app/pages/memory/memory_page.h"
#include "app/pages/memory/results_view.h"
#include "app/pages/memory/running_view.h"
#include "app/pages/memory/setup_view.h"
#include "app/ui/app_footer.h"
#include "app/ui/cards.h"
#include "app/ui/checkable.h"
#include "app/ui/past_results_line.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/quick_second_click.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/screen.h"
#include "zembrix/testing/scripted_random.h"
#include "zembrix/view_switcher.h"

namespace quib::memory {
namespace {

using testing::PlaceholderScreen;
using testing::visibleTexts;

// The memory screen on top of a placeholder home, in a shown 1280 x 800 window, on
// the fake clock. Every sequence lights cell 4 (the centre) unless a test says otherwise.
class MemoryPageTest : public ::testing::Test, protected testing::ScreenHarness {
protected:
    // The random factory is set before the page is opened, because the page receives the services
    // in its constructor. A new source is made on each call, so a second run does not depend on
    // how much the first one drew.
    void SetUp() override {
        services.makeRandom = [] {
            auto random = std::make_unique<zembrix::testing::ScriptedRandom>();
            random->setDefaultInt(4);
            return random;
        };
        page = openScreen<MemoryPage>(QStringLiteral("/memory"),
                                      [this](zembrix::Navigator& nav) { return new MemoryPage(nav, services); });
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use the page without checking it again.
        ASSERT_NE(page, nullptr);
    }

    // The page's current view as the kind asked for. The tests compare the result with null to
    // find out which view is showing, so check it before use where the kind is in question.
    template <typename View>
    View* view() {
        return testing::currentView<View>(page);
    }

    // The page must be on the setup view, since the view is used here without a check. No time
    // passes on the fake clock, so the round has not begun to play when the running view is
    // returned.
    RunningView* start() {
        view<SetupView>()->startButton()->click();
        return view<RunningView>();
    }
    ResultsView* finishAfterOneRound();

    // A press on a cell as the platform delivers it, at an offset from the cell's centre.
    void pressCell(RunningView* running, int cell, QPointF offset = {}) {
        MemoryGrid* grid = running->grid();
        // Mouse events carry whole pixels here, so the press can land a fraction of a pixel away
        // from the exact centre and its precision can fall a little below 1.
        const QPoint at = (grid->cellRect(cell).center() + offset).toPoint();
        QTest::mousePress(grid, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(grid, Qt::LeftButton, Qt::NoModifier, at);
    }

    // Set by SetUp and replaced in the test that opens a second page; the helpers act on whichever
    // page it points to.
    MemoryPage* page = nullptr;
};

TEST_F(MemoryPageTest, OpensOnMediumWithItsWaitLineAndChipsChooseTheDifficulty) {
    SetupView* setup = view<SetupView>();
    ASSERT_NE(setup, nullptr);
    const QStringList texts = visibleTexts(setup);
    for (const char* text : {"SIMPLE MEMORY TEST", "Memorize and repeat highlighted squares on a 3\u00d73 grid.",
                             "Test runs until you press Finish.", "DIFFICULTY", "Easy", "Medium", "Hard",
                             "Balanced challenge for most players.", "Wait after sequence: 4.0s", "START"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(setup->chip(MemoryDifficulty::medium)->isChecked());
    EXPECT_FALSE(setup->chip(MemoryDifficulty::easy)->isChecked());
    EXPECT_FALSE(setup->chip(MemoryDifficulty::hard)->isChecked());
    EXPECT_EQ(page->footer()->hint()->text(), QStringLiteral("R retry \u2022 S setup \u2022 Esc home/back"));
    EXPECT_FALSE(sendKey(Qt::Key_R)) << "R and S do nothing on the setup view";
    EXPECT_FALSE(sendKey(Qt::Key_S));

    // The chips form one choice, so checking Hard must uncheck Medium. The pointer taken before
    // the click is used again below, which holds because the view is not rebuilt.
    setup->chip(MemoryDifficulty::hard)->click();
    EXPECT_EQ(view<SetupView>(), setup) << "a chip redraws the view in place";
    EXPECT_TRUE(setup->chip(MemoryDifficulty::hard)->isChecked());
    EXPECT_FALSE(setup->chip(MemoryDifficulty::medium)->isChecked());
    EXPECT_EQ(setup->descriptionLine()->text(), QStringLiteral("Fast playback and aggressive progression."));
    EXPECT_EQ(setup->waitLine()->accessibleName(), QStringLiteral("Wait after sequence: 6.5s"));
}

// FINISH comes before a frame is drawn or time passes, so there are no clicks to divide by. The
// ratios must then read 0.0% and the average 0 ms, while level and longest sequence already stand
// at 1.
TEST_F(MemoryPageTest, FinishRightAfterStartShowsAnEmptyRun) {
    RunningView* running = start();
    ASSERT_NE(running, nullptr);
    running->finishButton()->click();

    ResultsView* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const ui::StatCard* card : results->cards())
        shown.emplace_back(card->caption().toStdString(), card->value()->text().toStdString());
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Difficulty", "Medium"}, {"Level reached", "1"},   {"Longest sequence", "1"}, {"Precision", "0.0%"},
        {"Accuracy", "0.0%"},     {"Avg reaction", "0 ms"}, {"Correct clicks", "0"},   {"Total clicks", "0"},
        {"Rounds passed", "0"},   {"Rounds failed", "0"},
    };
    // Comparing whole vectors also fixes the order and the number of the cards, so a card added,
    // dropped or moved fails here.
    EXPECT_EQ(shown, expected);
    // The difficulty's value stands in the difficulty's colour, the others do not.
    const auto valueColor = [&](const char* caption) {
        return results->card(QString::fromUtf8(caption))->value()->palette().color(QPalette::WindowText);
    };
    EXPECT_EQ(valueColor("Difficulty"), difficultyColor(MemoryDifficulty::medium));
    EXPECT_NE(valueColor("Level reached"), difficultyColor(MemoryDifficulty::medium));
    EXPECT_TRUE(visibleTexts(results).contains(QStringLiteral("RETRY")));
    EXPECT_TRUE(visibleTexts(results).contains(QStringLiteral("BACK TO SETUP")));
    EXPECT_EQ(clock.activeTimerCount(), 0u) << "the finished run left no timer behind";
}

// A game of one passed round (level 1), then FINISH.
ResultsView* MemoryPageTest::finishAfterOneRound() {
    RunningView* running = start();
    if (!running) return nullptr;
    // The frame must come first, because the playback waits for it. On Medium 560 + 250 ms then
    // play the single cell, 4000 ms pass as the wait, and the last 300 ms fall in the input stage,
    // where they become the reaction time.
    clock.drawFrame();
    clock.advanceMillis(560 + 250);
    clock.advanceMillis(4000);
    clock.advanceMillis(300);
    pressCell(running, 4);
    running->finishButton()->click();
    return view<ResultsView>();
}

// The subject decides what a run is compared with, so it has to match the difficulty's name as the
// page writes it, such as "Medium". The headline holds the level reached.
HistoryRecord memoryRecord(const char* difficulty, int level) {
    HistoryRecord record;
    record.test = TestKind::memory;
    record.subject = QString::fromUtf8(difficulty);
    record.headline = level;
    return record;
}

TEST_F(MemoryPageTest, TheResultsSayHowTheLevelStandsAgainstThePastOnTheSameDifficulty) {
    // The past is what the history holds before the run; the lines are the exact texts expected
    // once a run that reached level 1 has been saved.
    struct Case {
        const char* name;
        std::vector<HistoryRecord> past;
        QStringList lines;
    };
    std::vector<HistoryRecord> ten;
    // Eight ones and two twos give a best of 2 and a median of 1, which the new level 1 equals.
    for (int level : {1, 1, 2, 1, 1, 1, 2, 1, 1, 1}) ten.push_back(memoryRecord("Medium", level));
    ten.push_back(memoryRecord("Hard", 9));  // another difficulty: not compared with
    // The run just finished is left out of its own comparison: after one past level 3 the median
    // is still 3, taken over the last 1, and level 1 lies two below it. The Hard record in the
    // last case would raise the best to 9 if difficulties were mixed.
    const std::vector<Case> cases = {
        {"no past", {memoryRecord("Hard", 9)}, {QStringLiteral("First result: nothing to compare with yet")}},
        {"one past result",
         {memoryRecord("Medium", 3)},
         {QStringLiteral("Personal best: Level 3 \u00b7 Median of last 1: Level 3"),
          QStringLiteral("Worse than your median by more than its spread")}},
        {"ten past results",
         ten,
         {QStringLiteral("Personal best: Level 2 \u00b7 Median of last 10: Level 1"),
          QStringLiteral("Within your usual spread")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This also drops the run that the case before saved, which keeps the size check at the
        // end exact.
        history = {};
        for (const HistoryRecord& record : c.past) history.put(record);
        // From the second case on, the page still shows the last results. S brings back the setup
        // view, which start() needs for its button.
        if (page->state().phase() == TestPhase::results) sendKey(Qt::Key_S);
        ResultsView* results = finishAfterOneRound();
        ASSERT_NE(results, nullptr);
        // The save stays pending until this call, and the lines about the past are checked after
        // it.
        history.completePending();
        ASSERT_NE(results->pastLine(), nullptr);
        EXPECT_EQ(results->pastLine()->lines(), c.lines);
        const QStringList shown = visibleTexts(results);
        for (const QString& line : c.lines) EXPECT_TRUE(shown.contains(line)) << line.toStdString();
        // One record more than the past means the run was saved exactly once, and it stands last
        // with its level as the headline.
        ASSERT_EQ(history.records().size(), c.past.size() + 1);
        EXPECT_EQ(history.records().back().headline, 1);
    }
}

TEST_F(MemoryPageTest, AFailedSaveKeepsTheResultsAndSaysWhy) {
    // The failure is set up before the run, so that the save made when the run finishes meets it.
    history.failWritesWith(QStringLiteral("database or disk is full"));
    ResultsView* results = finishAfterOneRound();
    ASSERT_NE(results, nullptr);
    // Read while the write is still pending; the reason replaces this line once the write has
    // completed.
    EXPECT_EQ(results->pastLine()->lines(), QStringList{QStringLiteral("Saving to history\u2026")});
    history.completePending();
    // The same view must still be current: a failed save changes the line about the past but
    // neither switches the view nor clears the cards.
    EXPECT_EQ(view<ResultsView>(), results);
    EXPECT_EQ(results->pastLine()->lines(),
              QStringList{QStringLiteral("Not saved to history: database or disk is full")});
    EXPECT_EQ(results->card(QStringLiteral("Level reached"))->value()->text(), QStringLiteral("1"));
    EXPECT_TRUE(visibleTexts(results).contains(QStringLiteral("Not saved to history: database or disk is full")));
    results->retryButton()->click();
    EXPECT_NE(view<RunningView>(), nullptr) << "the results stay usable";
}

TEST_F(MemoryPageTest, WithoutAHistoryTheResultsSayNothingAboutThePast) {
    // The page from SetUp was already built with a history, so the services are changed first and
    // a second page is opened. Assigning it to the fixture's field makes the helpers drive the new
    // page.
    services.history = nullptr;
    page = openScreen<MemoryPage>(QStringLiteral("/memory-unsaved"),
                                  [this](zembrix::Navigator& nav) { return new MemoryPage(nav, services); });
    ResultsView* results = finishAfterOneRound();
    ASSERT_NE(results, nullptr);
    // The line exists but is hidden. isVisibleTo tells whether it would show if the results view
    // did, so the check does not depend on the window.
    EXPECT_FALSE(results->pastLine()->isVisibleTo(results));
    // The finished run must not even have asked for a write, which a pending one would reveal.
    EXPECT_EQ(history.pendingCount(), 0u);
}

TEST(MemoryResultsView, AccuracyOfSevenOutOfNineAndTheViewWithoutASummary) {
    MemorySummary summary;
    // 7 / 9 is 0.7777..., which is 77.8% with one decimal.
    summary.correctClicks = 7;
    summary.totalClicks = 9;
    ResultsView results({summary, {}, {}, {}});
    EXPECT_EQ(results.card(QStringLiteral("Accuracy"))->value()->text(), QStringLiteral("77.8%"));

    int backs = 0;
    // With no summary there are no cards and no retry button, so callers must expect a null from
    // retryButton(). The third value is the callback that the Back button runs.
    ResultsView empty({std::nullopt, {}, [&backs] { ++backs; }, {}});
    EXPECT_TRUE(empty.cards().empty());
    EXPECT_EQ(empty.retryButton(), nullptr);
    EXPECT_EQ(visibleTexts(&empty), QStringList{QStringLiteral("Back")});
    empty.backButton()->click();
    EXPECT_EQ(backs, 1);
}

TEST_F(MemoryPageTest, ARoundOnTheGridUpdatesPillsBadgeCursorAndColours) {
    RunningView* running = start();
    MemoryGrid* grid = running->grid();
    const auto badge = [running] { return running->stageBadge()->text(); };
    // The dash means that no reaction has been measured yet; it stays until the first click that
    // counts.
    EXPECT_EQ(running->reactionPill()->accessibleName(), QStringLiteral("Reaction: \u2014"));
    EXPECT_EQ(running->clicksPill()->accessibleName(), QStringLiteral("Clicks: 0 / 0"));
    EXPECT_EQ(running->difficultyPill()->accessibleName(), QStringLiteral("Difficulty: Medium"));
    EXPECT_EQ(running->levelPill()->accessibleName(), QStringLiteral("Level: 1"));
    EXPECT_EQ(running->sequencePill()->accessibleName(), QStringLiteral("Sequence: 1"));
    EXPECT_EQ(running->statusLine()->text(), QStringLiteral("Watch (1) \u2022 wait 4.0s"));

    clock.drawFrame();
    clock.advanceMillis(0);  // the first cell lights at once once the view's frame is on screen
    EXPECT_EQ(badge(), QStringLiteral("WATCH"));
    EXPECT_EQ(grid->shownColor(4), cellColor(CellLook::lit));
    EXPECT_TRUE(grid->glows(4));
    EXPECT_FALSE(grid->glows(0));
    pressCell(running, 4);
    EXPECT_EQ(running->clicksPill()->accessibleName(), QStringLiteral("Clicks: 0 / 0")) << "no input while watching";

    // Counted from the moment the cell lit, this plays the one-cell sequence to its end and
    // reaches the wait, where the cell is back to its resting colour.
    clock.advanceMillis(560 + 250);
    EXPECT_EQ(badge(), QStringLiteral("WAIT"));
    EXPECT_EQ(grid->shownColor(4), cellColor(CellLook::resting));
    // The pointer moves to the same spot in both stages, so the hand cursor below comes from the
    // grid accepting input and not from the position.
    QTest::mouseMove(grid, grid->cellRect(4).center().toPoint());
    EXPECT_NE(grid->cursor().shape(), Qt::PointingHandCursor);

    clock.advanceMillis(4000);
    EXPECT_EQ(badge(), QStringLiteral("CLICK"));
    EXPECT_TRUE(grid->acceptingInput());
    QTest::mouseMove(grid, grid->cellRect(4).center().toPoint());
    EXPECT_EQ(grid->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(running->reactionPill()->accessibleName(), QStringLiteral("Reaction: \u2014"));

    // The reaction is measured from the start of the input stage to the press, so exactly these
    // 300 ms must show in the pill.
    clock.advanceMillis(300);
    pressCell(running, 4);
    EXPECT_EQ(badge(), QStringLiteral("CHECK"));
    EXPECT_EQ(running->statusLine()->text(), QStringLiteral("Correct. Next round..."));
    EXPECT_EQ(running->reactionPill()->accessibleName(), QStringLiteral("Reaction: 300 ms"));
    EXPECT_EQ(running->clicksPill()->accessibleName(), QStringLiteral("Clicks: 1 / 1"));
    EXPECT_EQ(grid->shownColor(4), cellColor(CellLook::correct));
    // The sequence has length 1, so one correct click completes the round and the grid stops
    // taking input at once.
    EXPECT_FALSE(grid->acceptingInput());
    EXPECT_NE(grid->cursor().shape(), Qt::PointingHandCursor);

    // The press reached the run at the cell's centre.
    ASSERT_EQ(page->state().run()->clickPrecisions().size(), 1u);
    EXPECT_GT(page->state().run()->clickPrecisions()[0], 0.98);
}

// What the window does while a cell lights up: the paint each widget gets and the layouts redone.
class FrameRecorder final : public QObject {
public:
    // Installed on the application, the filter sees events of widgets all over the window, not
    // just of the view. It records for as long as the object lives, so create it right before the
    // frame to be measured; the view and the grid must outlive it.
    FrameRecorder(QWidget* view, MemoryGrid* grid) : m_view(view), m_grid(grid) { qApp->installEventFilter(this); }
    ~FrameRecorder() override { qApp->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(FrameRecorder)

    QRegion gridPainted;
    QStringList otherPainted;  // widgets painted for more than the grid's area
    int layouts = 0;           // layouts redone in the view

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && m_view->isAncestorOf(qobject_cast<QWidget*>(watched))) ++layouts;
        if (event->type() != QEvent::Paint) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const QRegion region = static_cast<QPaintEvent*>(event)->region();
        // Widgets behind the grid may be repainted where the cell lies. Their region is in their
        // own coordinates, so its bounding box is moved to global ones and must fit inside the
        // grid's rectangle; otherwise the class name is recorded for the failure message. Children
        // of the grid are skipped.
        if (widget == m_grid)
            gridPainted += region;
        else if (widget && !m_grid->isAncestorOf(widget) &&
                 !QRect(m_grid->mapToGlobal(QPoint()), m_grid->size())
                      .contains(region.boundingRect().translated(widget->mapToGlobal(QPoint()))))
            otherPainted << QString::fromLatin1(widget->metaObject()->className());
        // The recorder just watches: returning true would swallow the paint and change the frame
        // being measured.
        return false;
    }

private:
    QWidget* m_view;
    MemoryGrid* m_grid;
};

// A cell lighting up is drawn in full on the next frame, which repaints that cell and its glow only:
// no label changes, nothing is laid out again. So is the first cell of a later round, whose texts
// and badge change in a frame before it.
TEST_F(MemoryPageTest, ALitCellRepaintsOnlyItsPartOfTheGridInFullColour) {
    RunningView* running = start();
    // The playback does not begin during the fade, so the fade is ended before a frame is drawn.
    page->views()->finishFade();
    MemoryGrid* grid = running->grid();
    // What is pending is laid out and drawn: the setup view goes, the round's texts change.
    const auto settle = [] {
        // Handling one event can post others, such as a layout followed by a repaint, so several
        // passes are made. Deferred deletes are sent by hand because processEvents alone does not
        // deliver them here.
        for (int pass = 0; pass < 4; ++pass) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    settle();
    const auto expectOnlyTheCellRepainted = [&] {
        clock.drawFrame();  // the frame before the playback is on screen
        // Created after the frame above, so it records just the step in which the cell lights: the
        // zero advance fires what is due now, and processEvents delivers the resulting paints.
        FrameRecorder frame(running, grid);
        clock.advanceMillis(0);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frame.gridPainted.contains(grid->cellRect(4).toAlignedRect()));
        // The glow may reach into neighbouring cells, so the test asks that the centres of the
        // four corner cells stay unpainted. The cells beside the centre are not checked.
        for (int corner : {0, 2, 6, 8})
            EXPECT_FALSE(frame.gridPainted.contains(grid->cellRect(corner).center().toPoint())) << corner;
        EXPECT_EQ(frame.otherPainted, QStringList());
        EXPECT_EQ(frame.layouts, 0);
    };
    expectOnlyTheCellRepainted();
    const QImage image = grid->grab().toImage();
    // The cell's rectangle is in logical units and the image in device pixels: at a ratio of 2, a
    // centre at (150, 150) is the pixel (300, 300).
    const QPoint centre = (grid->cellRect(4).center() * image.devicePixelRatio()).toPoint();
    EXPECT_EQ(image.pixelColor(centre), cellColor(CellLook::lit));

    clock.advanceMillis(560 + 250 + 4000);  // Medium: the input stage
    pressCell(running, 0);                  // wrong: the round is played again
    // The next round has reached its watch stage by now, but its cell stays dark until another
    // frame has been drawn.
    clock.advanceMillis(850);
    ASSERT_EQ(running->stageBadge()->text(), QStringLiteral("WATCH"));
    EXPECT_EQ(grid->shownColor(4), cellColor(CellLook::resting)) << "not before the round's frame";
    // The new round's texts and badge are painted here, before the second recording, which would
    // otherwise count them as painted outside the grid.
    settle();
    SCOPED_TRACE("the second round");
    expectOnlyTheCellRepainted();
    EXPECT_EQ(grid->shownColor(4), cellColor(CellLook::lit));
}

// A quick second click is one press on the cell, whether it comes through the window (a
// double click in place of its press) or as a press and then a double click sent to the grid.
TEST(MemoryGridTest, AQuickSecondClickCountsOnce) {
    for (const bool throughWindow : {true, false}) {
        MemoryGrid grid;
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        std::vector<int> pressed;
        grid.setOnPressed(
            [&pressed](int cell, double, double, double, double, const zembrix::Press&) { pressed.push_back(cell); });
        const QPoint at = grid.cellRect(7).center().toPoint();
        quib::testing::clickTwiceQuickly(grid, at, throughWindow);
        // Two clicks must give two entries. If the double click were counted on top of its own
        // press, a third 7 would appear.
        EXPECT_EQ(pressed, (std::vector<int>{7, 7})) << (throughWindow ? "through the window" : "to the grid");
    }
}

TEST_F(MemoryPageTest, TheFirstCellLightsOnlyOnceTheRunningViewHasFadedIn) {
    view<SetupView>()->chip(MemoryDifficulty::hard)->click();
    view<SetupView>()->startButton()->click();
    ASSERT_TRUE(page->views()->isFading());
    auto* running = qobject_cast<RunningView*>(page->views()->currentView());
    ASSERT_NE(running, nullptr);
    // The round stands ready under the fade, but nothing lights however long the fade takes.
    EXPECT_EQ(running->statusLine()->text(), QStringLiteral("Watch (1) \u2022 wait 6.5s"));
    EXPECT_EQ(running->stageBadge()->text(), QStringLiteral("WATCH"));
    clock.advanceMillis(1000);
    // -1 means that no cell is lit.
    EXPECT_EQ(page->state().run()->litCell(), -1);
    for (int cell = 0; cell < kCellCount; ++cell)
        EXPECT_EQ(running->grid()->shownColor(cell), cellColor(CellLook::resting)) << cell;

    // Hard lights it for 380 ms from the frame that ends the fade.
    page->views()->finishFade();
    clock.drawFrame();
    clock.advanceMillis(0);
    EXPECT_EQ(running->grid()->shownColor(4), cellColor(CellLook::lit));
    // After 379 ms the cell is still lit and 1 ms later it is dark, which pins the duration to
    // exactly 380 ms.
    clock.advanceMillis(379);
    EXPECT_EQ(page->state().run()->litCell(), 4);
    clock.advanceMillis(1);
    EXPECT_EQ(page->state().run()->litCell(), -1);
    // The playback starts once: another fade's end does not start it again.
    page->views()->finishFade();
    // These 150 ms complete the playback, so the stage must be waiting; a playback started again
    // by the second fade's end would still be in its watch stage.
    clock.advanceMillis(150);
    EXPECT_EQ(page->state().run()->stage(), RoundStage::waiting);
    EXPECT_EQ(page->state().run()->litCell(), -1);
}

TEST_F(MemoryPageTest, RetryAndSetupFromResultsKeepTheDifficulty) {
    // Easy differs from the default Medium, so a difficulty that was reset on the way would show.
    view<SetupView>()->chip(MemoryDifficulty::easy)->click();
    RunningView* first = start();
    first->finishButton()->click();
    ASSERT_NE(view<ResultsView>(), nullptr);

    EXPECT_TRUE(sendKey(Qt::Key_R));
    RunningView* second = view<RunningView>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->difficultyPill()->accessibleName(), QStringLiteral("Difficulty: Easy"));
    // The run finished above was the first, so the retry makes this the second.
    EXPECT_EQ(page->state().runCounter(), 2);

    EXPECT_TRUE(sendKey(Qt::Key_R)) << "R during a run starts a fresh one";
    RunningView* third = view<RunningView>();
    // A restart replaces the running view, so a pointer to the earlier one must not be used for
    // the new run.
    EXPECT_NE(third, second);
    third->finishButton()->click();
    ASSERT_NE(view<ResultsView>(), nullptr);

    EXPECT_TRUE(sendKey(Qt::Key_S));
    SetupView* setup = view<SetupView>();
    ASSERT_NE(setup, nullptr);
    EXPECT_TRUE(setup->chip(MemoryDifficulty::easy)->isChecked());
    EXPECT_EQ(setup->waitLine()->accessibleName(), QStringLiteral("Wait after sequence: 2.0s"));

    // RETRY and BACK TO SETUP do the same.
    start()->finishButton()->click();
    view<ResultsView>()->retryButton()->click();
    ASSERT_NE(view<RunningView>(), nullptr);
    view<RunningView>()->finishButton()->click();
    view<ResultsView>()->backButton()->click();
    ASSERT_NE(view<SetupView>(), nullptr);
    EXPECT_TRUE(view<SetupView>()->chip(MemoryDifficulty::easy)->isChecked());
}

TEST_F(MemoryPageTest, LeavingDuringARunStopsItWithoutASummary) {
    start();
    clock.drawFrame();
    clock.advanceMillis(100);
    // Makes sure that a timer is running in mid-playback; without this, the count of zero after
    // Esc would prove nothing.
    ASSERT_GT(clock.activeTimerCount(), 0u);
    EXPECT_TRUE(sendKey(Qt::Key_Escape));
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    // Longer than the playback and wait of this Medium run, 560 + 250 + 4000 = 4810 ms, so a
    // callback left behind would have come due.
    clock.advanceMillis(10'000);
    clock.drawFrame();
    EXPECT_NE(dynamic_cast<PlaceholderScreen*>(navigator->top()), nullptr);
}

}  // namespace
}  // namespace quib::memory
