/*
 * Drives checkable controls by mouse, by keyboard and through the accessibility interface, and
 * checks that what they show follows their owner's state and not the gesture. The first test walks
 * scripted steps on the latency and polling screens of an app built on fakes: open() maps control
 * names to buttons and supplies a predicate on the page's state, activate() performs one gesture,
 * and the buttons are then compared with that predicate. The second gives bare controls an owner
 * that merely counts requests, so their look may not change. Both depend on activate() delivering
 * pending messages before anything is checked.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <functional>
#include <map>

#include "app/main/quib_app.h"
#include "app/pages/latency/idle_view.h"
#include "app/pages/latency/latency_page.h"
#include "app/pages/polling/polling_page.h"
#include "app/pages/polling/setup_view.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/ui/checkable.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "zembrix/navigator.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

using latency::Variant;

enum class Way { click, spaceKey, accessibleToggle };

const char* name(Way way) {
    switch (way) {
        case Way::click:
            return "click";
        case Way::spaceKey:
            return "Space";
        case Way::accessibleToggle:
            return "accessibility toggle";
    }
    // Reached only with a value outside the enum; the function still returns a string then.
    return "";
}

// Asks for a control the way a user (or their assistive technology) does.
void activate(QAbstractButton* control, Way way) {
    switch (way) {
        case Way::click:
            QTest::mouseClick(control, Qt::LeftButton);
            break;
        case Way::spaceKey:
            // Focus comes with the Tab reason, as it would for a keyboard user, before the key is
            // sent.
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, Qt::Key_Space);
            break;
        case Way::accessibleToggle: {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            // A failed ASSERT returns from this function and not from the calling test: the
            // failure is recorded, the delivery at the end is skipped and the caller goes on to
            // its own checks.
            ASSERT_NE(accessible, nullptr);
            QAccessibleActionInterface* actions = accessible->actionInterface();
            ASSERT_NE(actions, nullptr);
            // Without this check, a control that does not offer the action would look like one
            // that received the request and refused it.
            ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            actions->doAction(QAccessibleActionInterface::toggleAction());
            break;
        }
    }
    testing::deliverMessages();
}

// One screen's checkable controls by name, and what its state says each should show.
struct ControlSet {
    // Borrowed pointers into the view on screen, usable until close(). The predicate below depends
    // on the same page.
    std::map<QString, QAbstractButton*> controls;
    std::function<bool(const QString&)> stateSaysChecked;
};

// A step: activate a control; afterwards it shows expectChecked (as the state must say).
struct Step {
    // Must equal a key of ControlSet::controls exactly, such as "10s", which open() builds from
    // the number 10.
    const char* control;
    bool expectChecked;
};

// Steps build on each other: each starts from the state the previous one left, and the first from
// the state in which the screen opens.
struct ScreenCase {
    const char* route;
    std::vector<Step> steps;
};

// The fakes are a base class, so they are constructed before the members below and destroyed after
// them; clock is therefore ready when rawMouse takes it.
class CheckableControlsTest : public ::testing::Test, protected testing::FakeAppServices {
protected:
    CheckableControlsTest() {
        audio.setImmediate(true);
        settings.setImmediate(true);
        AppServices services = appServices();
        services.rawMouse = &rawMouse;
        app = std::make_unique<QuibApp>(std::move(services));
        app->resize(1280, 800);
        app->show();
    }

    ControlSet open(const char* route) {
        app->navigator().push(QString::fromLatin1(route));
        testing::deliverMessages();
        // The type of the top page picks the branch; whatever is not the latency page goes on to
        // the polling part below.
        if (auto* page = qobject_cast<LatencyPage*>(app->navigator().top())) {
            page->views()->finishFade();
            auto* idle = qobject_cast<latency::IdleView*>(page->views()->currentView());
            ControlSet set;
            for (Variant variant : latency::kAllVariants) set.controls[latency::title(variant)] = idle->row(variant);
            // Reads the page's state at each call, so one ControlSet stays right through a whole
            // run of steps. Several variants can be selected at once.
            set.stateSaysChecked = [page](const QString& control) {
                for (Variant variant : page->state().selected())
                    if (latency::title(variant) == control) return true;
                return false;
            };
            return set;
        }
        auto* page = qobject_cast<PollingPage*>(app->navigator().top());
        page->views()->finishFade();
        auto* setup = qobject_cast<polling::SetupView*>(page->views()->currentView());
        ControlSet set;
        for (int seconds : polling::kDurationChoices)
            set.controls[QString::number(seconds) + u's'] = setup->durationChip(seconds);
        for (PollingMode mode : {PollingMode::automatic, PollingMode::raw, PollingMode::framework})
            set.controls[polling::modeLabel(mode)] = setup->modeChip(mode);
        // A duration and a mode are chosen side by side, so two names answer true at a time: with
        // 5 seconds and automatic, "5s" and that mode's label.
        set.stateSaysChecked = [page](const QString& control) {
            return control == QString::number(page->state().durationSeconds()) + u's' ||
                   control == polling::modeLabel(page->state().mode());
        };
        return set;
    }

    void close() {
        app->navigator().pop();
        // Carries out the page's deferred deletion now, so the old screen is gone before the next
        // one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Order matters: platform and rawMouse are built on the bus, and the app borrows rawMouse.
    // Destruction runs in reverse, so the app goes first.
    zembrix::MessageBus bus;
    testing::FakeRawMousePlatform platform{bus};
    RawMouseService rawMouse{bus.appSide(), clock};
    std::unique_ptr<QuibApp> app;
};

TEST_F(CheckableControlsTest, EveryCheckRowAndChipChangesTheStateAlikeAndShowsIt) {
    // Traced for latency: the first step makes three ticked variants, the next two leave Audio +
    // Mouse alone, so asking for it again is refused and it stays true. Ticking Audio + Keyboard
    // makes two, so Audio + Mouse can then go, and Audio + Keyboard is now the last one and stays.
    const ScreenCase screens[] = {
        // Visual + Mouse and Audio + Mouse start ticked; the last ticked variant cannot be unticked.
        {"/latency",
         {{"Visual + Keyboard", true},
          {"Visual + Keyboard", false},
          {"Visual + Mouse", false},
          {"Audio + Mouse", true},
          {"Audio + Keyboard", true},
          {"Audio + Mouse", false},
          {"Audio + Keyboard", true},
          {"Visual + Mouse", true}}},
        // 5s and Auto start chosen; choosing the chosen chip keeps it chosen.
        {"/polling",
         {{"10s", true},
          {"10s", true},
          {"3s", true},
          {"Framework", true},
          {"Framework", true},
          {"Raw", true},
          {"Auto", true}}},
    };
    for (const ScreenCase& screen : screens) {
        for (Way way : {Way::click, Way::spaceKey, Way::accessibleToggle}) {
            SCOPED_TRACE(std::string(screen.route) + " by " + name(way));
            const ControlSet set = open(screen.route);
            for (const Step& step : screen.steps) {
                SCOPED_TRACE(step.control);
                const QString control = QString::fromUtf8(step.control);
                // A misspelt name ends the test here with a message instead of an exception from
                // at() below.
                ASSERT_EQ(set.controls.count(control), 1u);
                activate(set.controls.at(control), way);
                EXPECT_EQ(set.stateSaysChecked(control), step.expectChecked);
                // Every control shows what the state holds, not what the gesture flipped.
                for (const auto& [shown, button] : set.controls)
                    EXPECT_EQ(button->isChecked(), set.stateSaysChecked(shown)) << shown.toStdString();
            }
            close();
        }
    }
}

// An owner that keeps its value (a refused toggle, a disabled choice) keeps the
// control as it was, whichever way the user asked.
TEST(CheckableControls, AnOwnerThatKeepsItsValueKeepsTheControlAsItWas) {
    for (Way way : {Way::click, Way::spaceKey, Way::accessibleToggle}) {
        SCOPED_TRACE(name(way));
        QWidget window;
        // The window is the parent of both controls and deletes them at the end of each round.
        auto* row = new ui::CheckRow(QStringLiteral("1. Visual + Mouse"), QStringLiteral("visibility"),
                                     theme::kCheckRow, &window);
        auto* chip = new ui::ChoiceChip(QStringLiteral("5s"), theme::kPollingChip, &window);
        // No layout places the controls, so they are moved apart by hand; otherwise both would sit
        // at the origin and a click could land on the wrong one.
        row->move(0, 0);
        chip->move(0, 80);
        window.show();
        int requests = 0;
        row->setOnActivate([&requests] { ++requests; });
        chip->setOnActivate([&requests] { ++requests; });
        // One starts ticked and the other not, so a flip caused by the gesture would show in
        // either direction.
        row->setShownChecked(true);
        chip->setShownChecked(false);
        activate(row, way);
        activate(chip, way);
        // One request from each control proves that the gesture arrived, so an unchanged look is a
        // refusal and not a missed click.
        EXPECT_EQ(requests, 2);
        EXPECT_TRUE(row->isChecked());
        EXPECT_FALSE(chip->isChecked());
    }
}

}  // namespace
}  // namespace quib
