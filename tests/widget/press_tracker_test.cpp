#include <gtest/gtest.h>

#include <QMouseEvent>
#include <sstream>
#include <string>

#include "zembrix/press_tracker.h"

namespace zembrix {
namespace {

struct Case {
    std::string name;
    // The mouse events as the widget receives them: p(ress), d(ouble click) or r(elease)
    // of the L(eft) or R(ight) button.
    std::string events;
    // The answer to each press and double click, in order: y (a new press) or n.
    std::string newPresses;
};

class PressTracking : public ::testing::TestWithParam<Case> {};

TEST_P(PressTracking, ADoubleClickIsANewPressOnlyWhileItsButtonIsNotHeld) {
    PressTracker tracker;
    Qt::MouseButtons held;
    std::string answers;
    std::istringstream events(GetParam().events);
    for (std::string step; events >> step;) {
        const Qt::MouseButton button = step[1] == 'L' ? Qt::LeftButton : Qt::RightButton;
        const QEvent::Type type = step[0] == 'p'   ? QEvent::MouseButtonPress
                                  : step[0] == 'd' ? QEvent::MouseButtonDblClick
                                                   : QEvent::MouseButtonRelease;
        held.setFlag(button, type != QEvent::MouseButtonRelease);
        const QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), button, held, Qt::NoModifier);
        if (type == QEvent::MouseButtonRelease)
            tracker.noteRelease(event);
        else
            answers += tracker.isNewPress(event) ? 'y' : 'n';
    }
    EXPECT_EQ(answers, GetParam().newPresses) << GetParam().events;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, PressTracking,
    ::testing::Values(Case{"PressReleasePress", "pL rL pL", "yy"},
                      // Sent to the widget directly: the second click's press, then its double click.
                      Case{"DoubleClickWhileHeld", "pL rL pL dL rL", "yyn"},
                      // Through the window: the double click in place of the second click's press.
                      Case{"DoubleClickAfterRelease", "pL rL dL rL dL", "yyy"}, Case{"DoubleClickFirst", "dL dL", "yn"},
                      // Another button held or released says nothing about this one's press.
                      Case{"OtherButtonHeld", "pL pR rR dR dL", "yyyn"},
                      Case{"OtherButtonReleased", "pR pL rL dR dL", "yyny"}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace zembrix
