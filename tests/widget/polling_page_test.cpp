/*
 * Drives the polling rate screen from setup through a run to its results, against a fake clock and
 * a fake runner on a message bus, so time moves only when a test advances it. A test opens the
 * screen, clicks chips or presses keys, then takes turns between clock steps and runner events,
 * and reads the widgets, the page's state and the fake's log of calls. What the runner sends must
 * be delivered with deliverMessages() before its effect is checked. The tests of the setup and
 * results views on their own build them straight from props, without the app.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/main/quib_app.h"
#include "app/pages/polling/polling_page.h"
#include "app/pages/polling/results_view.h"
#include "app/pages/polling/running_view.h"
#include "app/pages/polling/setup_view.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/ui/app_footer.h"
#include "app/ui/bar_chart.h"
#include "app/ui/checkable.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

using polling::ResultsView;
using polling::RunningView;
using polling::SetupView;
using quib::TestPhase;
using zembrix::EncodableMap;
using zembrix::MethodResponse;
using namespace std::string_literals;

using testing::visibleTexts;

// Hosts a whole app whose raw mouse service is the real one, talking over the bus to a fake
// runner; the other services are the base class's fakes. The clock comes from that base as well,
// so it exists before the members below are built with it.
class PollingPageTest : public ::testing::Test, protected testing::FakeAppServices {
protected:
    // The raw mouse entry has to be set before the app is built, because the services are moved
    // into it.
    PollingPageTest() {
        AppServices services = appServices();
        services.rawMouse = &rawMouse;
        app = std::make_unique<QuibApp>(std::move(services));
        app->resize(1280, 800);
        // Showing the window creates its native window. moveOver() needs that, since
        // windowHandle() is null before.
        app->show();
    }

    // Returns with the probe already answered, unless the test held the probes first; then the
    // screen is still waiting for the answer.
    PollingPage* open() {
        app->navigator().push(QStringLiteral("/polling"));
        testing::deliverMessages();
        return page();
    }

    // Looked up afresh at each call, and null once another screen is on top, as after Escape.
    PollingPage* page() const { return qobject_cast<PollingPage*>(app->navigator().top()); }
    template <typename View>
    View* view() const {
        // A change of view fades, so the fade is ended first and the test works with the settled
        // view. The cast gives null when the page shows another kind of view, which is how the
        // tests ask what is on screen.
        page()->views()->finishFade();
        return qobject_cast<View*>(page()->views()->currentView());
    }

    // Sends the key to the page itself, so the result does not depend on which widget has the
    // focus. Qt passes a key that a widget ignores on to its parents, so false means that none of
    // them took it either. The event is a local and can still be read after Escape has closed the
    // page.
    bool press(Qt::Key key, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(page(), &event);
        testing::deliverMessages();
        return event.isAccepted();
    }

    // The assertion on null ends this helper only, not the test that called it.
    // QAbstractButton::click() does nothing on a disabled button, and the test of the unavailable
    // Raw chip builds on that.
    void click(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        button->click();
        testing::deliverMessages();
    }

    // A pointer move delivered to the window, which hands it to the widget under
    // the point (default: the centre of target), as the platform's moves arrive.
    void moveOver(QWidget* target, QPoint at = {}, Qt::MouseButtons buttons = Qt::NoButton) {
        QWidget* top = target->window();
        // The event goes to the window, so the point is turned into window coordinates. QPoint(0,
        // 0) counts as null, so asking for the exact top left corner gives the centre instead.
        const QPointF inWindow = target->mapTo(top, at.isNull() ? target->rect().center() : at);
        // A move is caused by no button, hence NoButton; `buttons` tells which ones are held
        // during it, and that is what makes it a drag.
        QMouseEvent event(QEvent::MouseMove, inWindow, inWindow, top->mapToGlobal(inWindow), Qt::NoButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(top->windowHandle(), &event);
    }

    // Takes effect for probes answered from now on: call it before open(), or while the probes are
    // held.
    void setProbe(EncodableMap reply) { platform.setProbeReply(MethodResponse::success(std::move(reply))); }

    // Opens the polling screen in a second app whose raw mouse probe fails from
    // the start, as a later screen sees a cached failure.
    PollingPage* openWithoutRawInput() {
        setProbe(EncodableMap{{"supported", false}});
        // A service of its own, because the first app's service may already have its answer. Both
        // use the same bus, so the calls of both apps land in the one log in `platform`.
        failingRawMouse = std::make_unique<RawMouseService>(bus.appSide(), clock);
        AppServices services = app->services();
        services.rawMouse = failingRawMouse.get();
        appWithoutRawInput = std::make_unique<QuibApp>(services);
        appWithoutRawInput->navigator().push(QStringLiteral("/polling"));
        testing::deliverMessages();
        return qobject_cast<PollingPage*>(appWithoutRawInput->navigator().top());
    }

    // The order of these members matters. Each is built from those above it and destroyed before
    // them, so an app goes before the raw mouse service it points to, and both services go before
    // the bus.
    zembrix::MessageBus bus;
    testing::FakeRawMousePlatform platform{bus};
    RawMouseService rawMouse{bus.appSide(), clock};
    std::unique_ptr<QuibApp> app;
    std::unique_ptr<RawMouseService> failingRawMouse;
    std::unique_ptr<QuibApp> appWithoutRawInput;
};

TEST_F(PollingPageTest, SetupShowsTheChoicesWithFiveSecondsAndAutoSelected) {
    // Has to come before open(), which is when the screen asks. The answer then waits until the
    // test lets it through, so one view can be read both before and after it.
    platform.holdProbes();
    open();
    auto* setup = view<SetupView>();
    ASSERT_NE(setup, nullptr);
    const QStringList texts = visibleTexts(setup);
    for (const char* text : {"POLLING RATE", "Move your mouse continuously throughout the test.",
                             "Keep moving \u2014 stopping creates gaps in the data.", "DURATION", "3s", "5s", "10s",
                             "INPUT MODE", "Auto", "Raw", "Framework", "START"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(setup->durationChip(5)->isChecked());
    EXPECT_FALSE(setup->durationChip(3)->isChecked());
    EXPECT_TRUE(setup->modeChip(PollingMode::automatic)->isChecked());
    // While the probe is pending there is no reason line and Raw can be chosen.
    EXPECT_TRUE(setup->modeChip(PollingMode::raw)->isEnabled());
    EXPECT_FALSE(setup->reasonLine()->isVisibleTo(setup));
    EXPECT_EQ(page()->footer()->hint()->text(), QStringLiteral("R retry \u2022 S setup \u2022 Esc home/back"));

    // The probe's answer redraws the same view in place.
    setProbe(EncodableMap{{"supported", false}});
    platform.answerHeldProbes();
    testing::deliverMessages();
    EXPECT_EQ(view<SetupView>(), setup);
    EXPECT_FALSE(setup->modeChip(PollingMode::raw)->isEnabled());
    EXPECT_TRUE(setup->reasonLine()->isVisibleTo(setup));
    // A runner that gives no reason: the probe's own "Not supported".
    EXPECT_EQ(setup->reasonLine()->text(), QStringLiteral("Not supported"));
    EXPECT_FALSE(setup->detailLine()->isVisibleTo(setup));
}

// Covers the view's own fallback text. The page tests do not reach it, because the probe fills in
// "Not supported" when the runner gives no reason. The props are given by position: five seconds,
// raw mode selected, and a capability that is unavailable with all its texts unset. A field added
// to the props has to be added here in the same place.
TEST(PollingSetupView, ACapabilityWithoutReasonReadsRawInputNotAvailable) {
    SetupView setup({5,
                     {},
                     PollingMode::raw,
                     {},
                     RawMouseCapability{false, std::nullopt, std::nullopt, std::nullopt},
                     {},
                     {},
                     {},
                     {}});
    EXPECT_TRUE(setup.reasonLine()->isVisibleTo(&setup));
    EXPECT_EQ(setup.reasonLine()->text(), QStringLiteral("Raw input not available"));
    // A disabled chip that is selected stays selected.
    EXPECT_FALSE(setup.modeChip(PollingMode::raw)->isEnabled());
    EXPECT_TRUE(setup.modeChip(PollingMode::raw)->isChecked());
}

// A reason from the runner takes the place of the default "Not supported". The detail is a line of
// its own, which stays hidden when the runner sends none, as in the first test.
TEST_F(PollingPageTest, SetupShowsTheProbesReasonAndDetail) {
    setProbe(EncodableMap{{"supported", false}, {"reason", "XInput2 is missing"s}, {"detail", "Server: Xvnc"s}});
    open();
    auto* setup = view<SetupView>();
    EXPECT_EQ(setup->reasonLine()->text(), QStringLiteral("XInput2 is missing"));
    EXPECT_TRUE(setup->detailLine()->isVisibleTo(setup));
    EXPECT_EQ(setup->detailLine()->text(), QStringLiteral("Server: Xvnc"));
}

// Each choice is checked in the page's state and on the chips, since one could change without the
// other. Within a group the chips exclude each other: 10 going on turns 5 off. The second click on
// 10 matters because a plain checkable button would switch itself off.
TEST_F(PollingPageTest, ChipsSetDurationAndMode) {
    open();
    auto* setup = view<SetupView>();
    click(setup->durationChip(10));
    click(setup->durationChip(10));  // choosing the selected chip keeps it selected
    EXPECT_EQ(page()->state().durationSeconds(), 10);
    EXPECT_TRUE(setup->durationChip(10)->isChecked());
    EXPECT_FALSE(setup->durationChip(5)->isChecked());
    click(setup->modeChip(PollingMode::framework));
    EXPECT_EQ(page()->state().mode(), PollingMode::framework);
    EXPECT_TRUE(setup->modeChip(PollingMode::framework)->isChecked());
    EXPECT_FALSE(setup->modeChip(PollingMode::automatic)->isChecked());
}

TEST_F(PollingPageTest, ChipsCanBeChosenThroughAssistiveTechnology) {
    open();
    auto* setup = view<SetupView>();
    // A screen reader toggles a chip; it does not click it.
    for (QPushButton* chip : {setup->durationChip(3), setup->modeChip(PollingMode::framework)}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(chip);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), chip->text());
        ASSERT_NE(accessible->actionInterface(), nullptr);
        // Toggling a QAbstractButton changes its checked state without emitting clicked(), so a
        // page that listened to clicked() alone would miss a choice made this way.
        accessible->actionInterface()->doAction(accessible->actionInterface()->actionNames().front());
    }
    // No messages are delivered in between: the choice reaches the state within the action itself.
    EXPECT_EQ(page()->state().durationSeconds(), 3);
    EXPECT_EQ(page()->state().mode(), PollingMode::framework);
    EXPECT_FALSE(setup->durationChip(5)->isChecked());
    EXPECT_FALSE(setup->modeChip(PollingMode::automatic)->isChecked());
}

// Raw is chosen in the first app, and then a second app opens that has no raw input. Its page has
// a state of its own, which is on automatic, and a click on the disabled Raw chip leaves it there.
TEST_F(PollingPageTest, AnUnavailableRawModeThatIsSelectedStaysSelectedAndFallsBack) {
    open();
    click(view<SetupView>()->modeChip(PollingMode::raw));
    PollingPage* otherPage = openWithoutRawInput();
    // Read directly, because view() looks at the first app's page only.
    auto* setup = qobject_cast<SetupView*>(otherPage->views()->currentView());
    click(setup->modeChip(PollingMode::raw));  // disabled: the click does nothing
    EXPECT_EQ(otherPage->state().mode(), PollingMode::automatic);
}

TEST_F(PollingPageTest, RAndSAreIgnoredOnSetupAndEscGoesBack) {
    open();
    // On setup there is no run to restart or to leave, so both keys pass through unaccepted and
    // change nothing.
    EXPECT_FALSE(press(Qt::Key_R));
    EXPECT_FALSE(press(Qt::Key_S));
    EXPECT_EQ(page()->state().phase(), TestPhase::setup);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(app->navigator().depth(), 1);
}

TEST_F(PollingPageTest, FrameworkRunRecordsMovesAndShowsTheLiveReadout) {
    open();
    auto* setup = view<SetupView>();
    click(setup->modeChip(PollingMode::framework));
    click(setup->startButton());
    auto* running = view<RunningView>();
    ASSERT_NE(running, nullptr);
    // The key carries the run counter, so a retry counts as a new view and not as a redraw of the
    // old one: it becomes running:2 at the end of this test.
    EXPECT_EQ(page()->views()->currentKey(), QStringLiteral("running:1"));
    ASSERT_NE(running->banner(), nullptr);
    EXPECT_EQ(running->banner()->text(), QStringLiteral("Events may be coalesced by the compositor"));
    EXPECT_EQ(running->countdown()->text(), QStringLiteral("5"));
    EXPECT_EQ(running->prompt()->text(), QStringLiteral("MOVE YOUR MOUSE"));
    EXPECT_EQ(running->liveRate()->text(), QStringLiteral("\u2014 Hz"));
    EXPECT_EQ(running->samples()->text(), QStringLiteral("0 samples"));
    EXPECT_EQ(running->sourceLine()->text(), QStringLiteral("Source: Framework"));
    EXPECT_DOUBLE_EQ(running->promptTargetOpacity(), 1.0);

    // 100 moves a second for 600 ms, over the labels as well as the empty area;
    // a drag (button held) is not a hover and does not count.
    for (int t = 1; t <= 600; ++t) {
        // The clock moves first, so a move sent in step t is stamped t ms and comes after any tick
        // due at t. The moves at 10, 20 and so on to 600 count, 60 in all; those at 5, 15 and so
        // on hold the left button and do not.
        clock.advanceMillis(1);
        if (t % 10 == 0) moveOver(t % 20 == 0 ? static_cast<QWidget*>(running->countdown()) : running, QPoint(5, 5));
        if (t % 10 == 5) moveOver(running, QPoint(5, 5), Qt::LeftButton);
    }
    EXPECT_EQ(page()->state().run()->timestamps().size(), 60u);
    EXPECT_EQ(running->countdown()->text(), QStringLiteral("5"));  // 4400 ms left
    EXPECT_EQ(running->liveRate()->text(), QStringLiteral("100 Hz"));
    // Redrawn by the tick at 600 ms, which came before the move at 600 ms.
    EXPECT_EQ(running->samples()->text(), QStringLiteral("59 samples"));
    EXPECT_DOUBLE_EQ(running->promptTargetOpacity(), 0.25);

    // At 1600 ms there are 3400 ms left, which the countdown rounds up to 4. A second without a
    // move also takes the live rate back to a dash and the prompt from its dimmed 0.25 to full
    // opacity.
    clock.advanceMillis(1000);
    EXPECT_EQ(running->countdown()->text(), QStringLiteral("4"));
    EXPECT_EQ(running->liveRate()->text(), QStringLiteral("\u2014 Hz"));
    EXPECT_DOUBLE_EQ(running->promptTargetOpacity(), 1.0);

    clock.advanceMillis(3400);  // the tick at 5000 ms ends the run
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(page()->state().phase(), TestPhase::results);
    // The 60 moves fall into seven windows of 100 ms: nine in the first, ten in each of the next
    // five, and the one at 600 ms alone in the last. That last one is not counted, hence 6 active
    // windows and a minimum of 90 Hz instead of 10.
    const QStringList texts = visibleTexts(results);
    for (const char* text :
         {"RESULTS", "100 Hz", "detected polling rate", "Nearest standard: 125 Hz", "Total samples", "60",
          "Active windows", "6 \u00d7 100ms", "Min rate", "Max rate", "Input mode", "Framework",
          "Note: Wayland/X11 compositors may coalesce events, reporting a lower rate than your "
          "hardware polling rate.",
          "RETRY"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    // Window 0 holds the moves at 10..90 ms only.
    EXPECT_EQ(results->statValue(QStringLiteral("Min rate"))->text(), QStringLiteral("90 Hz"));
    EXPECT_EQ(results->statValue(QStringLiteral("Max rate"))->text(), QStringLiteral("100 Hz"));
    // No tick may outlive the run, or it would go on working for a run that has ended.
    EXPECT_EQ(clock.activeTimerCount(), 0u);

    // The toolkit's event times: one move every 10 ms.
    EXPECT_EQ(results->statValue(QStringLiteral("99th percentile"))->text(), QStringLiteral("10000 \u00b5s"));
    EXPECT_TRUE(results->intervalCaption()->text().startsWith(QStringLiteral("Framework times")));

    click(results->retryButton());
    EXPECT_EQ(page()->views()->currentKey(), QStringLiteral("running:2"));
    EXPECT_TRUE(page()->state().run()->timestamps().empty());
}

// No mode chip is touched: automatic resolves to raw because the fake runner supports it unless
// told otherwise. So there is no banner about coalescing, and the source line reads Raw.
TEST_F(PollingPageTest, RawRunUsesTheRunnersCountsAndSaysSo) {
    open();
    click(view<SetupView>()->startButton());
    auto* running = view<RunningView>();
    EXPECT_EQ(running->banner(), nullptr);
    EXPECT_EQ(running->sourceLine()->text(), QStringLiteral("Source: Raw"));
    EXPECT_TRUE(platform.listening());

    // 1000 Hz: ten packets per 10 ms period; pointer moves are not counted twice.
    for (int batch = 0; batch < 60; ++batch) {
        // The clock moves first because a batch tells of time already past: five periods of 10 ms
        // with ten reports each, 50 reports for these 50 ms. The 60 batches make 3 s and 3000
        // reports, while the run lasts 5 s.
        clock.advanceMillis(50);
        platform.sendCounts({10, 10, 10, 10, 10});
        testing::deliverMessages();
        moveOver(running);
    }
    // A half second whose last 50 ms are still missing holds 450 reports, and 450 in 0.5 s is 900
    // Hz.
    EXPECT_EQ(running->liveRate()->text(), QStringLiteral("900 Hz"));  // the newest batch lags by up to 50 ms
    // Uses up the rest of the five seconds without a report. The silence at the end does not pull
    // the figures down: the chart below speaks of 3.0 s and 30 windows, not of 50.
    clock.advanceMillis(2000);
    testing::deliverMessages();

    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->stats().nearestStandardHz, 1000);
    const QStringList texts = visibleTexts(results);
    EXPECT_TRUE(texts.contains(QStringLiteral("1000 Hz")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Nearest standard: 1000 Hz")));
    EXPECT_TRUE(
        texts.contains(QStringLiteral("Note: Using raw input \u2014 events are captured directly from the OS, "
                                      "bypassing compositor coalescing.")));
    EXPECT_EQ(results->statValue(QStringLiteral("Input mode"))->text(), QStringLiteral("Raw"));
    EXPECT_EQ(platform.count("stopCapture"), 2);  // at the end of the time, and when the view went away
    EXPECT_FALSE(platform.listening());

    // Below everything above: the steadiness of the same run, from the capture's microsecond times.
    for (const auto& [caption, value] :
         std::vector<std::pair<const char*, const char*>>{{"Interval std dev", "0.0 \u00b5s"},
                                                          {"1st percentile", "1000 \u00b5s"},
                                                          {"99th percentile", "1000 \u00b5s"},
                                                          {"Batched reports", "0.0 %"}}) {
        // Counts bring no times of their own, so ten reports in a 10 ms period are spread evenly,
        // 1000 µs apart. That is why the deviation is zero and both percentiles are the same.
        ASSERT_NE(results->statValue(QString::fromUtf8(caption)), nullptr) << caption;
        EXPECT_EQ(results->statValue(QString::fromUtf8(caption))->text(), QString::fromUtf8(value)) << caption;
    }
    ASSERT_NE(results->rateChart(), nullptr);
    // A chart is painted, so the description it gives to assistive technology is where its figures
    // can be read as text.
    EXPECT_EQ(results->rateChart()->accessibleDescription(),
              QStringLiteral("Report rate per 100 ms window over 3.0 s: 30 windows, 30 counted; 1000 to 1000 Hz."));
    EXPECT_TRUE(results->intervalChart()->accessibleDescription().contains(
        QStringLiteral("most common 1000 to 1050 \u00b5s; nominal 1000 \u00b5s for 1000 Hz; 0 longer intervals")))
        << results->intervalChart()->accessibleDescription().toStdString();
    EXPECT_TRUE(results->intervalCaption()->text().startsWith(QStringLiteral("Raw times: the capture counts reports")));
    // Heights are compared in the coordinates of the results view, so widgets inside different
    // containers can be set against each other. RETRY has to stay above the steadiness figures,
    // with the two charts and then the export button below.
    const auto top = [results](const QWidget* widget) { return widget->mapTo(results, QPoint()).y(); };
    EXPECT_LT(top(results->retryButton()), top(results->statValue(QStringLiteral("Interval std dev"))));
    EXPECT_LT(top(results->rateChart()), top(results->intervalChart()));
    EXPECT_LT(top(results->intervalChart()), top(results->exportButton()));
}

// The live figures change on screen at every tick; assistive technology reads them
// as they were at every fifth tick only: the labels' own names change that seldom,
// and a label with a name of its own announces no change of its text.
TEST_F(PollingPageTest, AssistiveTechnologyReadsTheLiveFiguresTwiceASecond) {
    open();
    click(view<SetupView>()->startButton());
    auto* running = view<RunningView>();
    // Reads the name that a screen reader would get, which can differ from the text on the label.
    const auto told = [](QLabel* label) {
        return QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    };
    QStringList shownRates;
    QStringList toldRates;
    QStringList shownSamples;
    QStringList toldSamples;
    // A rate that rises all the time: every tick shows new figures.
    for (int batch = 1; batch <= 20; ++batch) {
        clock.advanceMillis(50);
        // Batch n adds 5n reports, so each batch is larger than the one before and the rate keeps
        // rising.
        platform.sendCounts({batch, batch, batch, batch, batch});
        testing::deliverMessages();
        // Two batches take 100 ms, which is one tick, so 20 batches give ten readings. The names
        // may change at 100 ms and 600 ms only, so readings 0 to 4 must repeat the first and 5 to
        // 9 the sixth.
        if (batch % 2 == 0) {
            shownRates << running->liveRate()->text();
            toldRates << told(running->liveRate());
            shownSamples << running->samples()->text();
            toldSamples << told(running->samples());
        }
    }
    ASSERT_EQ(shownRates.size(), 10);
    // Guards the check below: if the figures on screen repeated themselves, names that stay the
    // same would prove nothing.
    EXPECT_EQ(QSet<QString>(shownRates.begin(), shownRates.end()).size(), 10) << shownRates.join(u',').toStdString();
    // At the first tick and the sixth what the screen showed then, and in between nothing new.
    for (int tick = 0; tick < 10; ++tick) {
        const int toldAt = tick < 5 ? 0 : 5;
        EXPECT_EQ(toldRates[tick], shownRates[toldAt]) << tick;
        EXPECT_EQ(toldSamples[tick], shownSamples[toldAt]) << tick;
    }
}

// A runner that times every report (Wayland): the setup says what raw input sees and why
// no device can be chosen, and the results rest on the reports' own times.
TEST_F(PollingPageTest, RawRunOnTheReportsOwnTimesSaysSo) {
    setProbe(EncodableMap{{"supported", true},
                          {"detail", "Wayland: each report comes with its own time"s},
                          {"deviceNote", "Wayland gives relative motion no device identity"s}});
    open();
    auto* setup = view<SetupView>();
    EXPECT_TRUE(setup->modeChip(PollingMode::raw)->isEnabled());
    EXPECT_FALSE(setup->reasonLine()->isVisibleTo(setup));
    EXPECT_TRUE(setup->detailLine()->isVisibleTo(setup));
    EXPECT_EQ(setup->detailLine()->text(), QStringLiteral("Wayland: each report comes with its own time"));
    // In place of the device choice, the reason there is none.
    EXPECT_TRUE(setup->deviceSection()->isVisibleTo(setup));
    EXPECT_TRUE(setup->noDeviceChoiceLine()->isVisibleTo(setup));
    EXPECT_EQ(setup->noDeviceChoiceLine()->text(), QStringLiteral("Wayland gives relative motion no device identity"));
    // Without a device choice even the "All devices" chip, the one for no device, is not there.
    EXPECT_EQ(setup->deviceChip(std::nullopt), nullptr);

    click(setup->startButton());
    // 1000 Hz with jitter: intervals of 900 and 1100 µs in turn, 50 reports per event.
    std::int64_t at = 0;
    for (int batch = 0; batch < 60; ++batch) {
        clock.advanceMillis(50);
        zembrix::EncodableList times;
        for (int i = 0; i < 50; ++i) {
            // `at` runs on across the events, so the interval between two events is right as well.
            // A pair takes 900 + 1100 = 2000 µs, so 50 reports fill exactly the 50 ms the clock
            // has moved. Each interval is 100 µs away from the mean of 1000, which gives the 100.0
            // µs deviation below.
            at += (i % 2 == 0) ? 900 : 1100;
            times.emplace_back(at);
        }
        platform.sendEvent(times);
        testing::deliverMessages();
    }
    clock.advanceMillis(2000);
    testing::deliverMessages();

    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->stats().nearestStandardHz, 1000);
    EXPECT_EQ(results->stats().totalSamples, 3000);
    // Measured, not spread: the jitter shows.
    EXPECT_EQ(results->statValue(QStringLiteral("Interval std dev"))->text(), QStringLiteral("100.0 \u00b5s"));
    EXPECT_EQ(results->statValue(QStringLiteral("1st percentile"))->text(), QStringLiteral("900 \u00b5s"));
    EXPECT_EQ(results->statValue(QStringLiteral("99th percentile"))->text(), QStringLiteral("1100 \u00b5s"));
    EXPECT_EQ(results->intervalCaption()->text(),
              QStringLiteral("Raw times: each report's own time from the compositor, to the microsecond, so the "
                             "intervals are measured."));

    // A later run on counts says again that its times are spread.
    press(Qt::Key_R);
    // R starts a run from the results too. The probe's answer is still the one that speaks of each
    // report's own time, so the caption has to follow what the run received and not what the probe
    // said.
    for (int batch = 0; batch < 60; ++batch) {
        clock.advanceMillis(50);
        platform.sendCounts({10, 10, 10, 10, 10});
        testing::deliverMessages();
    }
    clock.advanceMillis(2000);
    testing::deliverMessages();
    EXPECT_TRUE(view<ResultsView>()->intervalCaption()->text().startsWith(
        QStringLiteral("Raw times: the capture counts reports")));
}

TEST_F(PollingPageTest, ExportWritesTheRunsReportsWhereTheDialogSaysAndShowsAFailure) {
    open();
    click(view<SetupView>()->startButton());
    for (int batch = 0; batch < 60; ++batch) {
        clock.advanceMillis(50);
        platform.sendCounts({10, 10, 10, 10, 10});
        testing::deliverMessages();
    }
    clock.advanceMillis(2000);
    testing::deliverMessages();
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);

    // Declared before `file`, so at the end the file is closed before the folder is removed.
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("run.csv"));
    QString suggested;
    QStringList failures;
    // The file dialog and the failure message are replaced by functions, so nothing opens and
    // waits for a user. `path` is captured by reference: changing it further down changes what the
    // next export is told.
    page()->fileExport().setAskPath([&](QWidget*, const QString& proposal) {
        suggested = proposal;
        return path;
    });
    page()->fileExport().setShowFailure([&](QWidget*, const QString& message) { failures << message; });
    click(results->exportButton());
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("Hz.csv"))) << suggested.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_EQ(lines.front(), QByteArray("index,time_us,interval_us,source"));
    EXPECT_EQ(lines.size(), 3000 + 2);  // the header, 3 s at 1000 Hz and the empty end
    EXPECT_TRUE(failures.isEmpty());

    // A folder that is a file: the write fails and says so.
    path = path + QStringLiteral("/inside.csv");
    click(results->exportButton());
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("Could not save"))) << failures[0].toStdString();
}

// Nothing is sent during the run, so it ends on the clock alone with no samples. The results view
// then takes its other form, without the RESULTS heading, and its button starts a new run without
// going through setup.
TEST_F(PollingPageTest, ARunWithoutMovementHasNotEnoughData) {
    open();
    click(view<SetupView>()->durationChip(3));
    click(view<SetupView>()->startButton());
    clock.advanceMillis(3000);
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    EXPECT_FALSE(results->hasResult());
    const QStringList texts = visibleTexts(results);
    EXPECT_TRUE(texts.contains(QStringLiteral("Not enough data.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Keep the mouse moving throughout the test.")));
    EXPECT_EQ(results->retryButton()->text(), QStringLiteral("TRY AGAIN"));
    EXPECT_FALSE(texts.contains(QStringLiteral("RESULTS")));
    click(results->retryButton());
    EXPECT_EQ(page()->state().phase(), TestPhase::running);
}

TEST_F(PollingPageTest, RRestartsARunAndSReturnsToSetup) {
    open();
    click(view<SetupView>()->startButton());
    auto* first = view<RunningView>();
    clock.advanceMillis(20);
    // Gives the first run some samples, so that finding none after R shows they were dropped.
    platform.sendCounts({3, 3, 3, 3, 3});
    testing::deliverMessages();
    ASSERT_FALSE(page()->state().run()->timestamps().empty());

    EXPECT_TRUE(press(Qt::Key_R));
    auto* second = view<RunningView>();
    ASSERT_NE(second, first);
    EXPECT_EQ(page()->state().runCounter(), 2);
    EXPECT_TRUE(page()->state().run()->timestamps().empty());
    EXPECT_EQ(page()->views()->currentKey(), QStringLiteral("running:2"));
    // The replaced run stopped at once: its capture ended before the new one began.
    // The setup view's device watch ended before the first capture began.
    EXPECT_EQ(platform.calls,
              (std::vector<std::string>{"isSupported", "watchDevices", "listen", "cancel", "unwatchDevices",
                                        "startCapture", "listen", "cancel", "stopCapture", "startCapture", "listen"}));
    // A held key sends repeats, and each of them would otherwise throw the run away and begin
    // another.
    EXPECT_FALSE(press(Qt::Key_R, /*autoRepeat=*/true));
    EXPECT_EQ(page()->state().runCounter(), 2);

    EXPECT_TRUE(press(Qt::Key_S));
    EXPECT_NE(view<SetupView>(), nullptr);
    EXPECT_TRUE(page()->state().timestamps().empty());
    // Twice the run's five seconds: a tick left over from the run would have ended it by now and
    // opened the results.
    clock.advanceMillis(10000);
    EXPECT_EQ(page()->state().phase(), TestPhase::setup);  // no results view after S
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

// Raw runs every 10 ms period of 50 ms batches for 3 s, then the time runs out.
void runRawAt(testing::FakeRawMousePlatform& platform, zembrix::testing::FakeClock& clock, std::int32_t perPeriod) {
    // Needs a raw run of five seconds that has just started: 3 s of reports and 2 s of silence end
    // it. The rate is perPeriod times 100, so 5 gives 500 Hz and 10 gives 1000 Hz.
    for (int batch = 0; batch < 60; ++batch) {
        clock.advanceMillis(50);
        platform.sendCounts({perPeriod, perPeriod, perPeriod, perPeriod, perPeriod});
        testing::deliverMessages();
    }
    clock.advanceMillis(2000);
    testing::deliverMessages();
}

TEST_F(PollingPageTest, DeviceChoiceAppearsWithASecondDeviceAndTheRunCountsTheChosenOne) {
    open();
    auto* setup = view<SetupView>();
    EXPECT_TRUE(platform.listening()) << "the setup view watches for devices";
    platform.sendDevice(3, "Office Mouse");
    testing::deliverMessages();
    EXPECT_FALSE(setup->deviceSection()->isVisibleTo(setup)) << "one device: nothing changes";
    EXPECT_FALSE(visibleTexts(setup).contains(QStringLiteral("DEVICE")));

    platform.sendDevice(3, "Office Mouse");  // told again after a new watch: still one chip
    platform.sendDevice(9, "Gaming Mouse");
    testing::deliverMessages();
    // The new chips appear in the same view, so the pointer taken before the devices were
    // announced is still the one to use.
    ASSERT_EQ(view<SetupView>(), setup);
    const QStringList texts = visibleTexts(setup);
    EXPECT_EQ(texts.count(QStringLiteral("Office Mouse")), 1);
    for (const char* text : {"DEVICE", "All devices", "Gaming Mouse"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(setup->deviceChip(std::nullopt)->isChecked());
    // Below everything the setup view showed before.
    EXPECT_LT(setup->startButton()->mapTo(setup, QPoint()).y(), setup->deviceSection()->mapTo(setup, QPoint()).y());
    // The note belongs to Framework mode, and the mode here is still automatic.
    EXPECT_FALSE(setup->deviceNote()->isVisibleTo(setup));

    // Chosen the way a screen reader chooses.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(setup->deviceChip(9));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Gaming Mouse"));
    accessible->actionInterface()->doAction(accessible->actionInterface()->actionNames().front());
    testing::deliverMessages();
    EXPECT_EQ(page()->state().device(), 9);
    EXPECT_TRUE(setup->deviceChip(9)->isChecked());
    EXPECT_FALSE(setup->deviceChip(std::nullopt)->isChecked());

    click(setup->startButton());
    // The choice goes to the runner as an argument of startCapture, by the id the device was
    // announced with. For all devices the argument is null, as in the second run below.
    EXPECT_EQ(platform.startArguments.back(), zembrix::EncodableValue(EncodableMap{{"device", std::int64_t{9}}}));
    EXPECT_EQ(platform.count("unwatchDevices"), 1);
    runRawAt(platform, clock, 5);
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->stats().nearestStandardHz, 500);
    ASSERT_NE(results->statValue(QStringLiteral("Device")), nullptr);
    EXPECT_EQ(results->statValue(QStringLiteral("Device"))->text(), QStringLiteral("Gaming Mouse"));

    // Back on setup the watch runs again and the choice is kept; "All devices" counts everything.
    press(Qt::Key_S);
    EXPECT_TRUE(platform.listening());
    EXPECT_EQ(platform.count("watchDevices"), 2);
    // The earlier pointer is to the setup view that the run replaced, so it is fetched again.
    setup = view<SetupView>();
    EXPECT_TRUE(setup->deviceChip(9)->isChecked());
    click(setup->deviceChip(std::nullopt));
    click(setup->startButton());
    EXPECT_TRUE(platform.startArguments.back().isNull());
    runRawAt(platform, clock, 10);
    EXPECT_EQ(view<ResultsView>()->statValue(QStringLiteral("Device"))->text(), QStringLiteral("All devices"));
}

// With one device there is nothing to choose, so the runner gets no device and the results have no
// Device card. That differs from "All devices", which is shown once two devices are known.
TEST_F(PollingPageTest, OneDeviceLeavesTheRunAndItsResultsAsTheyWere) {
    open();
    platform.sendDevice(3, "Office Mouse");
    testing::deliverMessages();
    click(view<SetupView>()->startButton());
    EXPECT_TRUE(platform.startArguments.back().isNull());
    runRawAt(platform, clock, 10);
    EXPECT_EQ(view<ResultsView>()->statValue(QStringLiteral("Device")), nullptr);
}

TEST_F(PollingPageTest, FrameworkModeSaysItCountsEveryDevice) {
    open();
    platform.sendDevice(3, "Office Mouse");
    platform.sendDevice(9, "Gaming Mouse");
    testing::deliverMessages();
    auto* setup = view<SetupView>();
    // A device is chosen before the mode changes, so that there is a choice the results could
    // wrongly name.
    click(setup->deviceChip(9));
    click(setup->modeChip(PollingMode::framework));
    EXPECT_TRUE(setup->deviceNote()->isVisibleTo(setup));
    EXPECT_EQ(setup->deviceNote()->text(), QStringLiteral("Framework mode counts the moves of every device."));
    click(setup->startButton());
    // The moves come from the toolkit, so the runner is never asked to capture.
    EXPECT_EQ(platform.count("startCapture"), 0);
    auto* running = view<RunningView>();
    for (int i = 0; i < 300; ++i) {
        clock.advanceMillis(10);
        // The point shifts by one pixel from move to move, as a moving pointer's does. With 300
        // moves 10 ms apart this lasts 3 s, and the 2 s after the loop end the run.
        moveOver(running, QPoint(10 + i % 2, 10));
    }
    clock.advanceMillis(2000);
    testing::deliverMessages();
    auto* results = view<ResultsView>();
    ASSERT_NE(results, nullptr);
    ASSERT_TRUE(results->hasResult());
    // The toolkit's moves cannot be told apart by device: the results do not pretend they were.
    EXPECT_EQ(results->statValue(QStringLiteral("Device"))->text(), QStringLiteral("All devices"));
}

TEST_F(PollingPageTest, DevicesAreWatchedOnlyOnSetupWithRawInput) {
    open();
    EXPECT_TRUE(page()->state().isWatchingDevices());
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(platform.listening());
    EXPECT_EQ(platform.count("unwatchDevices"), 1);

    // Without raw input nothing can tell devices apart: no watch at all.
    EXPECT_FALSE(openWithoutRawInput()->state().isWatchingDevices());
    // Both apps write to the same log, so a count still at 1 means that the second app began no
    // watch.
    EXPECT_EQ(platform.count("watchDevices"), 1);
}

// The page goes away in the middle of the run, so closing it has to stop both the ticks and the
// capture. One stopCapture is enough here; a run that reaches its end is stopped a second time
// when its view goes.
TEST_F(PollingPageTest, LeavingDuringARunStopsIt) {
    open();
    click(view<SetupView>()->startButton());
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(app->navigator().depth(), 1);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
    EXPECT_FALSE(platform.listening());
    EXPECT_EQ(platform.count("stopCapture"), 1);
}

TEST_F(PollingPageTest, ClosingWhileTheSourceIsResolvedDropsTheAnswer) {
    platform.holdProbes();
    open();
    click(view<SetupView>()->startButton());  // waits for the probe
    // The run does not begin until the probe has told which source to use, so the page is still on
    // setup when it is closed.
    EXPECT_EQ(page()->state().phase(), TestPhase::setup);
    press(Qt::Key_Escape);
    // Qt carries out deleteLater() only when control returns to an event loop, and none runs here.
    // Sending these events by hand has the closed page destroyed before the answer comes, so a
    // callback that still held on to it would show up below.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform.answerHeldProbes();
    testing::deliverMessages();
    EXPECT_EQ(platform.count("startCapture"), 0);
    EXPECT_EQ(app->navigator().depth(), 1);
}

// Without a source label the card is left out rather than shown empty. The times are in
// milliseconds, 0 to 498 in steps of 2: 250 samples, 50 to each 100 ms window, which is 500 Hz.
TEST(PollingResultsView, HasNoInputModeCardWithoutASourceLabel) {
    std::vector<std::int64_t> timestamps;
    for (int t = 0; t < 500; t += 2) timestamps.push_back(t);  // 500 Hz over five windows
    ResultsView withLabel({timestamps, QStringLiteral("Raw"), {}, {}, {}, {}, {}});
    ResultsView withoutLabel({timestamps, QString(), {}, {}, {}, {}, {}});
    EXPECT_NE(withLabel.statValue(QStringLiteral("Input mode")), nullptr);
    EXPECT_EQ(withoutLabel.statValue(QStringLiteral("Input mode")), nullptr);
    EXPECT_EQ(withoutLabel.statValue(QStringLiteral("Total samples"))->text(), QStringLiteral("250"));
    EXPECT_TRUE(visibleTexts(&withoutLabel).contains(QStringLiteral("500 Hz")));
    // Not raw: the compositor note.
    EXPECT_TRUE(visibleTexts(&withoutLabel)
                    .contains(QStringLiteral("Note: Wayland/X11 compositors may coalesce events, reporting a lower "
                                             "rate than your hardware polling rate.")));
}

// The view writes no file itself: its button calls the function given in the props, and here that
// only counts the calls. With no timestamps there is no result to save or draw, so the button and
// the rate chart are not created.
TEST(PollingResultsView, ExportCsvAsksThePageAndNeedsAResult) {
    std::vector<std::int64_t> timestamps;
    for (int t = 0; t < 500; t += 2) timestamps.push_back(t);
    int exports = 0;
    ResultsView results({timestamps, QStringLiteral("Raw"), {}, {}, [&exports] { ++exports; }, {}, {}});
    ASSERT_NE(results.exportButton(), nullptr);
    EXPECT_EQ(results.exportButton()->text(), QStringLiteral("Export CSV\u2026"));
    results.exportButton()->click();
    EXPECT_EQ(exports, 1);

    ResultsView empty({{}, QStringLiteral("Raw"), {}, {}, [&exports] { ++exports; }, {}, {}});
    EXPECT_EQ(empty.exportButton(), nullptr);
    EXPECT_EQ(empty.rateChart(), nullptr);
}

}  // namespace
}  // namespace quib
