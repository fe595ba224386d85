/*
 * Walks the app through its latency, polling, precision, memory and history screens and measures
 * whether texts, buttons and chosen parts stay readable in the smallest window. The fixture fills
 * the fake stores and builds the app; its helpers then open a screen by route, press its buttons
 * and move a fake clock until the wanted view is up. Each case in the table hands back a Reached,
 * which one loop passes to expectNothingClipped and, part by part, to expectInSight. The cases
 * share one app, so the loop pops back to the bottom screen before each, and results saved by one
 * case remain in the history for later ones.
 */
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/main/quib_app.h"
#include "app/pages/history/history_page.h"
#include "app/pages/history/history_view.h"
#include "app/pages/latency/idle_view.h"
#include "app/pages/latency/interstitial_view.h"
#include "app/pages/latency/latency_page.h"
#include "app/pages/latency/results_view.h"
#include "app/pages/latency/running_view.h"
#include "app/pages/memory/memory_grid.h"
#include "app/pages/memory/memory_page.h"
#include "app/pages/memory/results_view.h"
#include "app/pages/memory/running_view.h"
#include "app/pages/memory/setup_view.h"
#include "app/pages/polling/polling_page.h"
#include "app/pages/polling/results_view.h"
#include "app/pages/polling/running_view.h"
#include "app/pages/polling/setup_view.h"
#include "app/pages/precision/precision_page.h"
#include "app/pages/precision/results_view.h"
#include "app/pages/precision/running_view.h"
#include "app/pages/precision/setup_view.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/ui/app_footer.h"
#include "app/ui/checkable.h"
#include "app/ui/confirm_overlay.h"
#include "app/ui/past_results_line.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "zembrix/navigator.h"
#include "zembrix/testing/scripted_random.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

using zembrix::testing::ScriptedRandom;

// The smallest window the app allows.
constexpr QSize kSmallest{600, 500};

// A part of a view that must be seen whole: a widget, or an area of one in its own coordinates.
struct InSight {
    // Only labels the failure output, through SCOPED_TRACE.
    QString name;
    // Not owned. A null pointer is allowed here and is reported as a failure by expectInSight.
    const QWidget* widget = nullptr;
    QRect area;  // empty: the whole widget
};

// A view reached on its screen, with the parts it exists for.
struct Reached {
    // Owned by the app. It is null when the screen shows a view of another class than the case
    // asked for.
    QWidget* view = nullptr;
    // May be empty: then only the texts, the button widths and whatever the flags below ask for
    // are checked.
    std::vector<InSight> inSight;
    // The whole view fits: nothing to scroll to.
    bool wholeFits = false;
    // A results view: its lines about the past are shown, each whole.
    bool comparesWithPast = false;
};

// The whole app in a shown window of 600 x 500 on fakes: every screen opens as from the home screen.
class SmallestWindowTest : public ::testing::Test, protected testing::FakeAppServices {
protected:
    // The order matters: the history is filled before the app exists, the services are completed
    // before they are moved into it, and the window gets its size before it is shown, so its first
    // layout is already the small one.
    SmallestWindowTest() {
        audio.setImmediate(true);
        settings.setImmediate(true);
        // Ten earlier results of every test, so that the results views show their longest lines.
        history.setImmediate(true);
        const std::vector<std::pair<TestKind, QString>> subjects = {
            {TestKind::latency, QStringLiteral("Visual + Mouse")},
            {TestKind::polling, QStringLiteral("All devices")},
            {TestKind::precision, QString()},
            {TestKind::memory, QStringLiteral("Medium")}};
        for (const auto& [test, subject] : subjects) {
            for (int i = 0; i < 10; ++i) {
                HistoryRecord record;
                record.test = test;
                record.subject = subject;
                // One value far from the rest: the ten headlines are 1000 and 101 to 109. Sorted,
                // the two in the middle are 105 and 106, so a median stays near 105 while the
                // outlier adds a digit to the largest number.
                record.headline = i == 0 ? 1000.0 : 100.0 + i;
                history.put(record);
            }
        }
        AppServices services = appServices();
        // Replaces whatever appServices() filled in with the fixture's own service, which shares
        // its bus with the fake platform, so that counts sent by a case can reach the app.
        services.rawMouse = &rawMouse;
        // Each call makes a new generator and points random at it, so random is the one made last.
        // The lambda captures this, which holds as long as the app is destroyed before the
        // fixture's other members.
        services.makeRandom = [this] {
            auto scripted = std::make_unique<ScriptedRandom>();
            scripted->setDefaultInt(0);  // the shortest waits, cell 0 of the memory grid
            // Taken before ownership passes to the caller: the pointer is valid only while the app
            // keeps that generator.
            random = scripted.get();
            return scripted;
        };
        app = std::make_unique<QuibApp>(std::move(services));
        app->resize(kSmallest);
        app->show();
    }

    // Pushes the screen for a route and hands it back. The messages are delivered first, so work
    // that was posted while opening is done. The cast gives null if the screen on top is not a
    // Page.
    template <typename Page>
    Page* open(const char* route) {
        app->navigator().push(QString::fromLatin1(route));
        testing::deliverMessages();
        return qobject_cast<Page*>(app->navigator().top());
    }

    // The view shown now on the screen on top, its fade finished.
    template <typename View>
    View* current() {
        // Looks below the screen on top only, so screens further down the stack cannot be found by
        // mistake. Call it again after each step that changes the view: an earlier result still
        // points to the earlier view.
        auto* views = app->navigator().top()->findChild<zembrix::ViewSwitcher*>();
        views->finishFade();
        QApplication::sendPostedEvents();  // layouts settle
        return qobject_cast<View*>(views->currentView());
    }

    // Returns void because ASSERT_NE needs it. On a null button the assertion leaves this helper
    // only; the caller runs on. Messages are delivered after the click so that the next call to
    // current() sees its effect.
    void click(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        button->click();
        testing::deliverMessages();
    }

    // Latency with only Visual + Mouse ticked.
    LatencyPage* openLatency() {
        auto* page = open<LatencyPage>("/latency");
        for (latency::Variant variant : latency::kAllVariants) {
            const bool wanted = variant == latency::Variant::visualMouse;
            // count() is compared with 0 or 1, so a variant is toggled only when its state is
            // wrong. Visual + Mouse already ticked gives 1 against 1 and is left alone; another
            // ticked variant gives 1 against 0 and is toggled off.
            if (page->state().selected().count(variant) != static_cast<std::size_t>(wanted))
                page->state().toggleVariant(variant);
        }
        return page;
    }

    // Plays one trial by the clock: 800 ms of waiting, a drawn frame, an input 230 ms after it,
    // then 600 ms before the next trial. The frame has to come before the input, since the
    // reaction is timed between the two.
    void completeLatencyTrial(LatencyPage* page) {
        clock.advanceMillis(800);
        clock.drawFrame();
        clock.advanceMillis(230);
        page->state().handleInput();
        clock.advanceMillis(600);
    }

    // Goes through the setup view's START button, so the run gets the settings the setup view
    // offers at first. The view is asked for anew after the click, because the running view has
    // taken the setup view's place.
    memory::RunningView* startMemory() {
        open<MemoryPage>("/memory");
        click(current<memory::SetupView>()->startButton());
        return current<memory::RunningView>();
    }

    // A 10 s run.
    precision::RunningView* startPrecision() {
        // The chip is pressed before START, as the run takes its length from the setup. The
        // results case relies on these 10 s when it advances the clock by 10,000 ms.
        open<PrecisionPage>("/precision");
        click(current<precision::SetupView>()->durationChip(10));
        click(current<precision::SetupView>()->startButton());
        return current<precision::RunningView>();
    }

    // Valid only while the precision screen is on top, since static_cast does not check the type.
    // The result can be null when there is no run, so the cases test it before use.
    const precision::PrecisionRun* precisionRun() {
        return static_cast<PrecisionPage*>(app->navigator().top())->state().run();
    }

    // A 3 s raw run.
    polling::RunningView* startPolling() {
        // The results case below feeds counts for just these 3 s.
        open<PollingPage>("/polling");
        click(current<polling::SetupView>()->durationChip(3));
        click(current<polling::SetupView>()->startButton());
        return current<polling::RunningView>();
    }

    // Members are built in this order and destroyed in reverse: the bus comes first because the
    // platform and the service are built on it, and the app comes last so that it is gone before
    // the services it points to. The clock belongs to the base class and so exists earlier still.
    zembrix::MessageBus bus;
    testing::FakeRawMousePlatform platform{bus};
    RawMouseService rawMouse{bus.appSide(), clock};
    // Not owned, and null until the app asks for its first generator.
    ScriptedRandom* random = nullptr;
    std::unique_ptr<QuibApp> app;
};

// The part of area (in widget's coordinates) that can be seen in the window: every widget
// around it cuts it to its own rectangle, which is how a scroll area hides what is scrolled away.
QRect seenPart(const QWidget* widget, QRect area, const QWidget* window) {
    // Climbs from widget to window, so widget must be the window or lie below it. For example, an
    // area 40 high that lands at y 480 of the 500 high window comes back 20 high.
    for (const QWidget* w = widget; w != window; w = w->parentWidget()) {
        // Cut first, then moved: rect() is in w's own coordinates, while adding pos() turns the
        // area into the parent's, ready for the next round.
        area = area.intersected(w->rect()).translated(w->pos());
    }
    return area.intersected(window->rect());
}

// The horizontal extent, in window coordinates, that a widget can be seen in: the innermost
// scroll area's viewport around it (these views scroll only up and down), or the view.
std::pair<int, int> seenColumns(const QWidget* widget, const QWidget* view, const QWidget* window) {
    const QWidget* frame = view;
    // A scroll area's content lies inside its viewport, and the viewport is the scroll area's
    // child. Comparing with viewport() keeps out its other children, such as the scroll bars. The
    // first match on the way up is the innermost one.
    for (const QWidget* w = widget->parentWidget(); w && w != view; w = w->parentWidget()) {
        auto* scroll = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
        if (scroll && scroll->viewport() == w) {
            frame = w;
            break;
        }
    }
    // The right edge is exclusive. A frame at x 0 and 600 wide gives {0, 600}, so a widget at x
    // 580 and 20 wide ends at 600 and still fits.
    const int left = frame->mapTo(window, QPoint()).x();
    return {left, left + frame->width()};
}

// Judges texts and buttons by width, and wrapped texts also by height. Where a widget lies
// vertically is left to expectInSight, because some of these views scroll up and down.
void expectNothingClipped(const QWidget* view, const QWidget* window) {
    const auto fitsAcross = [&](const QWidget* widget) {
        const auto [left, right] = seenColumns(widget, view, window);
        const int x = widget->mapTo(window, QPoint()).x();
        return x >= left && x + widget->width() <= right;
    };
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        // isVisibleTo(view) ignores scrolling, so a label that is scrolled away is checked too.
        // Hidden labels and labels without text have nothing to cut off.
        if (!label->isVisibleTo(view) || label->text().isEmpty()) continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_TRUE(fitsAcross(label)) << "cut off at a side";
        // A wrapped label gets narrower by growing taller, so it is judged by the height its text
        // needs at the present width: text needing 60 pixels fails in a label 40 high. A label on
        // one line is judged by its width alone.
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "lines cut off";
        else
            EXPECT_LE(label->sizeHint().width(), label->width()) << "narrower than its text";
    }
    for (const QPushButton* button : view->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(view)) continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(fitsAcross(button)) << "cut off at a side";
        EXPECT_LE(button->sizeHint().width(), button->width()) << "narrower than its text";
    }
}

// footerTop is the footer's first row in window coordinates. The assertions leave only this
// function, so the parts that follow are still checked.
void expectInSight(const InSight& part, const QWidget* window, int footerTop) {
    SCOPED_TRACE(part.name.toStdString());
    ASSERT_NE(part.widget, nullptr);
    const QRect area = part.area.isEmpty() ? part.widget->rect() : part.area;
    ASSERT_TRUE(part.widget->isVisibleTo(window));
    const QRect whole = area.translated(part.widget->mapTo(window, QPoint()));
    // The two rectangles are equal only if no widget around the part, nor the window itself, cuts
    // anything from it.
    EXPECT_EQ(seenPart(part.widget, area, window), whole) << "partly or wholly out of sight";
    // Needs its own check, since seenPart cuts only by the widgets around the part and not by a
    // footer beside them. bottom() is the last row inside the rectangle: with the footer at 460, a
    // part at y 440 and 20 high ends at 459 and passes.
    EXPECT_LE(whole.bottom(), footerTop - 1) << "behind the footer";
}

// Takes widgets of any kind, not just buttons. The empty area makes expectInSight use the whole
// widget, and a null widget is passed on for it to report.
std::vector<InSight> buttons(std::initializer_list<std::pair<const char*, const QWidget*>> named) {
    std::vector<InSight> parts;
    for (const auto& [name, widget] : named) parts.push_back({QString::fromUtf8(name), widget, {}});
    return parts;
}

TEST_F(SmallestWindowTest, EveryTestScreenViewFitsWithItsControlsInSightAboveTheFooter) {
    struct Case {
        const char* name;
        // Runs only when the loop gets to its case, so building the table touches no screen.
        std::function<Reached()> reach;
    };
    const std::vector<Case> cases = {
        {"latency idle",
         [this] {
             openLatency();
             auto* view = current<latency::IdleView>();
             return Reached{view, buttons({{"START", view->startButton()}})};
         }},
        {"latency interstitial",
         [this] {
             openLatency()->state().startSession();
             auto* view = current<latency::InterstitialView>();
             return Reached{view, buttons({{"continue", view->continueButton()}})};
         }},
        {"latency running",
         [this] {
             auto* page = openLatency();
             page->state().startSession();
             page->state().continueFromInterstitial();
             auto* view = current<latency::RunningView>();
             return Reached{view,
                            buttons({{"stimulus panel", view->panel()}, {"trial counter", view->trialCounter()}})};
         }},
        {"latency results",
         [this] {
             auto* page = openLatency();
             page->state().startSession();
             page->state().continueFromInterstitial();
             // Only one variant is ticked, and the results view is expected after these five
             // trials of it.
             for (int trial = 0; trial < 5; ++trial) completeLatencyTrial(page);
             auto* view = current<latency::ResultsView>();
             // The flags say that this view may scroll, but that its lines about the past must be
             // there.
             return Reached{view, buttons({{"RESET", view->resetButton()}, {"Back to Home", view->homeButton()}}),
                            false, true};
         }},
        {"polling setup",
         [this] {
             open<PollingPage>("/polling");
             auto* view = current<polling::SetupView>();
             return Reached{view, buttons({{"START", view->startButton()}})};
         }},
        {"polling running",
         [this] {
             auto* view = startPolling();
             return Reached{view, buttons({{"countdown", view->countdown()}, {"live rate", view->liveRate()}})};
         }},
        {"polling results",
         [this] {
             startPolling();
             // 60 batches of 50 ms fill the 3000 ms of the run, with five values in each, 300 in
             // all. Messages are delivered in every round because the counts travel over the bus.
             for (int batch = 0; batch < 60; ++batch) {
                 clock.advanceMillis(50);
                 platform.sendCounts({10, 10, 10, 10, 10});
                 testing::deliverMessages();
             }
             // Moves the clock well past the end of the run and delivers once more, so that the
             // results view is up before it is asked for.
             clock.advanceMillis(2000);
             testing::deliverMessages();
             // The charts below need scrolling at any height; only the texts are checked.
             return Reached{current<polling::ResultsView>(), {}, false, true};
         }},
        {"precision setup",
         [this] {
             open<PrecisionPage>("/precision");
             auto* view = current<precision::SetupView>();
             return Reached{view, buttons({{"60s", view->durationChip(60)}, {"START", view->startButton()}})};
         }},
        {"precision running, a target at the far corner",
         [this] {
             auto* view = startPrecision();
             // Comes after the start, because random is set only once the app has made its
             // generator, and before the clock moves, so that the values are waiting when the
             // circle is placed.
             random->queueDoubles({1.0, 1.0, 1.0});
             clock.advanceMillis(250);
             const precision::PrecisionRun* run = precisionRun();
             // EXPECT and an explicit return are used because a lambda that returns a value cannot
             // contain ASSERT.
             EXPECT_TRUE(run && run->circleVisible());
             if (!run) return Reached{view, {}};
             const double r = run->circleRadius();
             const QPointF c = run->circleCenter();
             // The circle's bounding square, in the view's coordinates. toAlignedRect rounds
             // outwards, so partly covered pixels count: centre 100.5 with radius 20 spans 80.5 to
             // 120.5 and becomes 80 up to 121, 41 pixels wide.
             return Reached{
                 view, {{QStringLiteral("target"), view, QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect()}}};
         }},
        {"precision results",
         [this] {
             auto* running = startPrecision();
             random->queueDoubles({0.5, 0.5, 0.5, 0.5, 0.5, 0.5});
             clock.advanceMillis(250);
             clock.drawFrame();
             // The click goes to the window, at a point mapped from the running view, so Qt itself
             // finds the widget under it as it would for a real mouse.
             if (const precision::PrecisionRun* run = precisionRun())
                 QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                   running->mapTo(app.get(), run->circleCenter().toPoint()));
             // Together with the 250 ms above this passes the end of the 10 s run, which brings up
             // the results view.
             clock.advanceMillis(10'000);
             auto* view = current<precision::ResultsView>();
             EXPECT_EQ(view->cards().size(), 7u);
             return Reached{view, buttons({{"RETRY", view->actionButton()}}), true, true};
         }},
        {"memory setup",
         [this] {
             open<MemoryPage>("/memory");
             auto* view = current<memory::SetupView>();
             // Whole because its letters are smaller here than in a wide window.
             EXPECT_LT(view->title()->font().pixelSize(), theme::text::kPollingTitle.pixelSize);
             return Reached{
                 view, buttons({{"Hard", view->chip(memory::MemoryDifficulty::hard)}, {"START", view->startButton()}}),
                 true};
         }},
        {"memory running",
         [this] {
             auto* view = startMemory();
             Reached reached{view, buttons({{"Difficulty", view->difficultyPill()},
                                            {"Level", view->levelPill()},
                                            {"Sequence", view->sequencePill()},
                                            {"status line", view->statusLine()},
                                            {"stage badge", view->stageBadge()},
                                            {"Clicks", view->clicksPill()},
                                            {"Reaction", view->reactionPill()},
                                            {"FINISH", view->finishButton()}})};
             // The cells are areas of one grid widget, so each part names the same widget with its
             // own rectangle.
             for (int cell = 0; cell < memory::kCellCount; ++cell)
                 reached.inSight.push_back(
                     {QStringLiteral("cell %1").arg(cell), view->grid(), view->grid()->cellRect(cell).toAlignedRect()});
             reached.wholeFits = true;
             return reached;
         }},
        {"memory results",
         [this] {
             // One passed round: a game without a click is not kept.
             auto* running = startMemory();
             clock.drawFrame();  // the view's first frame is on screen: the playback starts
             // The three steps add up to 5110 ms between the first frame and the click. They
             // follow drawFrame(), as the playback does not start before it.
             clock.advanceMillis(560 + 250);
             clock.advanceMillis(4000);
             clock.advanceMillis(300);
             // Cell 0 is the right answer because the scripted generator returns 0 by default.
             QTest::mouseClick(app->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                               running->grid()->mapTo(app.get(), running->grid()->cellRect(0).center().toPoint()));
             click(running->finishButton());
             auto* view = current<memory::ResultsView>();
             return Reached{view, buttons({{"RETRY", view->retryButton()}, {"BACK TO SETUP", view->backButton()}}),
                            true, true};
         }},
        {"history, a result's details and the question before deleting it",
         [this] {
             history.setImmediate(true);
             // The three records lie 60,000 ms apart, with headlines 230, 231 and 232. They are
             // stored before the screen opens, so it can list them from the start.
             for (int i = 0; i < 3; ++i) {
                 HistoryRecord record;
                 record.test = TestKind::latency;
                 // Newer than every result the other cases saved, so that the first row is one of these.
                 record.finishedAtMs = kWallClockStartMs + 1'000'000'000 + i * 60'000;
                 record.subject = QStringLiteral("Visual + Mouse");
                 record.headline = 230 + i;
                 record.settings = {{QStringLiteral("Variants"), QStringLiteral("Visual + Mouse, Audio + Mouse")}};
                 record.figures = {{QStringLiteral("Best"), 221}, {QStringLiteral("Trials"), 5}};
                 record.itemColumns = {QStringLiteral("Reaction (ms)")};
                 record.items = {{221}, {230}, {232}, {240}, {251}};
                 history.put(record);
             }
             auto* page = open<HistoryPage>("/history");
             auto* view = current<history::HistoryView>();
             // At least three, not exactly three: the history also holds the forty records from
             // the constructor and results saved by earlier cases.
             EXPECT_GE(view->rows().size(), 3u);
             if (view->rows().empty()) return Reached{view, {}};
             history::ResultRow* row = view->rows()[0];
             click(row->detailsButton());
             // Only opens the question. Delete is never confirmed here, so the records stay.
             click(row->deleteButton());
             ui::ConfirmOverlay* confirm = page->confirmation();
             return Reached{view, buttons({{"Latency", view->chip(TestKind::latency)},
                                           {"Memory", view->chip(TestKind::memory)},
                                           {"Export CSV", view->exportButton()},
                                           {"Delete all", view->deleteAllButton()},
                                           {"question", confirm->question()},
                                           {"Delete", confirm->confirmButton()},
                                           {"Cancel", confirm->cancelButton()}})};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (app->navigator().depth() > 1) app->navigator().pop();
        // Checked before every case, because a view that forced the window larger would make the
        // checks after it easier to pass. A failure here ends the whole test.
        ASSERT_EQ(app->size(), kSmallest);
        const Reached reached = c.reach();
        ASSERT_NE(reached.view, nullptr);
        // Looked up for each case, since the footer is found below the screen on top and that
        // screen changes.
        const auto* footer = app->navigator().top()->findChild<AppFooter*>();
        ASSERT_NE(footer, nullptr);
        const int footerTop = footer->mapTo(app.get(), QPoint()).y();
        expectNothingClipped(reached.view, app.get());
        for (const InSight& part : reached.inSight) expectInSight(part, app.get(), footerTop);
        if (reached.comparesWithPast) {
            // At least one line is required, as the loop below would pass without checking
            // anything on an empty list.
            const auto lines = reached.view->findChildren<ui::PastResultsLine*>();
            ASSERT_FALSE(lines.isEmpty());
            for (const ui::PastResultsLine* line : lines) {
                EXPECT_TRUE(line->isVisibleTo(reached.view));
                // Holds because the constructor stored ten results of each test. value(0) gives an
                // empty string when there are no lines, so that case fails here instead of reading
                // out of range.
                EXPECT_TRUE(line->lines().value(0).contains(QStringLiteral("Median of last 10")))
                    << line->lines().join(QStringLiteral(" / ")).toStdString();
                EXPECT_EQ(line->lines().size(), 2);
                // In a view that scrolls, the line may lie below the visible part, so its place is
                // checked only where the whole view must fit.
                if (reached.wholeFits) expectInSight({QStringLiteral("past line"), line, {}}, app.get(), footerTop);
            }
        }
        if (reached.wholeFits) {
            // A maximum of 0 means the content is no taller than its viewport, so no part of it is
            // hidden below.
            for (const QAbstractScrollArea* scroll : reached.view->findChildren<QAbstractScrollArea*>())
                EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0) << "a scroll bar to reach the rest";
        }
    }
}

}  // namespace
}  // namespace quib
