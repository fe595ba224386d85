/*
 * Checks how a switcher replaces one keyed view by another with a fade: what stays for the same
 * key, when the old view is deleted and when viewShown is emitted. No test waits for real time;
 * fades are ended with finishFade() or by setting the animation's time directly. Deletions are
 * watched through QPointer, which turns null when its object dies.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QVariantAnimation>
#include <vector>

#include "zembrix/view_switcher.h"

namespace zembrix {
namespace {

using namespace std::chrono_literals;

class ViewSwitcherTest : public ::testing::Test {
protected:
    ViewSwitcherTest() {
        switcher.resize(200, 100);
        switcher.show();
    }

    QWidget* showLabel(const char* key) {
        ++builds;
        return switcher.show(QString::fromLatin1(key), [key] { return new QLabel(QString::fromLatin1(key)); });
    }

    ViewSwitcher switcher{300ms};
    int builds = 0;
};

TEST_F(ViewSwitcherTest, SameKeyKeepsTheViewForAnUpdateInPlace) {
    QWidget* first = showLabel("idle");
    // This builder would give a blank label; getting the first pointer back shows that its result
    // was not used.
    QWidget* again = switcher.show(QStringLiteral("idle"), [] { return new QLabel(); });
    EXPECT_EQ(first, again);
    EXPECT_FALSE(switcher.isFading());
}

TEST_F(ViewSwitcherTest, NewKeyFadesInANewViewAndDropsTheOldOneAfterwards) {
    QPointer<QWidget> idle = showLabel("idle");
    QPointer<QWidget> running = showLabel("running");
    EXPECT_NE(idle, running);
    EXPECT_EQ(switcher.currentKey(), QStringLiteral("running"));
    EXPECT_EQ(switcher.currentView(), running);
    ASSERT_TRUE(switcher.isFading());
    // While fading, the old view takes no input.
    EXPECT_TRUE(idle->testAttribute(Qt::WA_TransparentForMouseEvents));

    // Jumps to the end of the fade instead of waiting 300 ms.
    switcher.finishFade();
    // The old view is deleted later, not at once, and no event loop runs here, so the pending
    // deletions are carried out by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(idle.isNull());
    EXPECT_FALSE(running.isNull());
    EXPECT_EQ(running->graphicsEffect(), nullptr);
}

TEST_F(ViewSwitcherTest, OutgoingViewDeletedMidFadeLeavesTheFadeRunning) {
    QPointer<QWidget> idle = showLabel("idle");
    QPointer<QWidget> running = showLabel("running");
    // The animation is a child of the switcher, which lets the test reach it without an accessor.
    auto* animation = switcher.findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    delete idle.data();  // takes its opacity effect along

    // Half-way through the 300 ms. The step runs inside this call, so a fade that still used the
    // deleted effect would fail here.
    animation->setCurrentTime(150);  // an animation step after the deletion
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(running->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    // An opacity above 0 shows that the incoming view went on fading in without its partner.
    EXPECT_GT(effect->opacity(), 0.0);
    switcher.finishFade();
    EXPECT_EQ(running->graphicsEffect(), nullptr);
}

TEST_F(ViewSwitcherTest, ViewShownComesOnceTheFadeHasEndedAndNotForAViewReplacedWhileFadingIn) {
    std::vector<QWidget*> shown;
    QObject::connect(&switcher, &ViewSwitcher::viewShown, &switcher,
                     [&shown](QWidget* view) { shown.push_back(view); });
    // The first view is reported at once, before showLabel() returns.
    QWidget* a = showLabel("a");  // nothing to fade from
    EXPECT_EQ(shown, std::vector<QWidget*>{a});
    showLabel("a");  // an update in place
    EXPECT_EQ(shown.size(), 1u);

    QWidget* b = showLabel("b");
    EXPECT_EQ(shown.size(), 1u) << "not while fading in";
    auto* animation = switcher.findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    animation->setCurrentTime(animation->duration());  // the fade's last step ends it
    EXPECT_EQ(shown, (std::vector<QWidget*>{a, b}));
    // The fade is over already, so finishing it again must not report b a second time.
    switcher.finishFade();
    EXPECT_EQ(shown.size(), 2u);

    showLabel("c");
    // Showing d replaces c in mid-fade, so c is left out of the list and d follows b directly.
    QWidget* d = showLabel("d");  // c never finished fading in
    switcher.finishFade();
    EXPECT_EQ(shown, (std::vector<QWidget*>{a, b, d}));
}

TEST_F(ViewSwitcherTest, SwitchingAgainDuringAFadeEndsTheFirstFade) {
    QPointer<QWidget> a = showLabel("a");
    QPointer<QWidget> b = showLabel("b");
    // The third view arrives while a is fading out and b is fading in: the first fade ends, a is
    // due for deletion, and b becomes the outgoing view.
    QPointer<QWidget> c = showLabel("c");
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(b.isNull());  // fading out now
    EXPECT_EQ(switcher.currentView(), c);
}

}  // namespace
}  // namespace zembrix
