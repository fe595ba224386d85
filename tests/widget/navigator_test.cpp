/*
 * Checks how the navigator stacks screens and how keys and focus move between them. Routes are
 * tied to factories, a push builds the screen, and key events are sent straight to the top one.
 * The outcome is read from the stack depth, from a disposal counter shared by the recording
 * screens, and from a host widget that catches the key presses a screen leaves unhandled. The
 * focus tests first wait for an active window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "zembrix/navigator.h"
#include "zembrix/screen.h"

namespace zembrix {
namespace {

// A screen that binds R and records what reaches it.
class RecordingScreen final : public Screen {
public:
    // The counter belongs to the test, so it can still be read after the screen is deleted; it
    // must outlive the screens that point to it.
    explicit RecordingScreen(Navigator& navigator, int* disposals) : Screen(navigator), m_disposals(disposals) {}
    void dispose() override { ++*m_disposals; }
    int rPresses = 0;

protected:
    // R stops here, while other keys go to the base class, so their handling stays that of a plain
    // screen.
    KeyResult onKey(const QKeyEvent& event) override {
        if (event.key() == Qt::Key_R) {
            ++rPresses;
            return KeyResult::handled;
        }
        return Screen::onKey(event);
    }

private:
    int* m_disposals;
};

// A screen like the home screen: it does not take the focus, and holds a button.
class PlainScreen final : public Screen {
public:
    // The screen declines the focus and its button accepts it by Tab, which leaves the button as
    // the control that could wrongly receive the focus when the screen above goes away.
    explicit PlainScreen(Navigator& navigator)
        : Screen(navigator), button(new QPushButton(QStringLiteral("Go"), this)) {
        setTakesFocus(false);
        button->setFocusPolicy(Qt::TabFocus);
    }
    QPushButton* button;
};

// Counts the key presses that screens leave unhandled, as the toolkit's default handling would see them.
class Host final : public QWidget {
public:
    int unhandledKeys = 0;

protected:
    // Qt hands an ignored key press on to the parent widget, so it climbs from the screen up to
    // the host. Accepting it ends the climb here.
    void keyPressEvent(QKeyEvent* event) override {
        ++unhandledKeys;
        event->accept();
    }
};

class NavigatorTest : public ::testing::Test {
protected:
    NavigatorTest() {
        auto* layout = new QVBoxLayout(&host);
        navigator = new Navigator(&host);
        layout->addWidget(navigator);
        navigator->addRoute(QStringLiteral("/"),
                            [this](Navigator& nav) { return new RecordingScreen(nav, &disposals); });
        navigator->addRoute(QStringLiteral("/next"),
                            [this](Navigator& nav) { return new RecordingScreen(nav, &disposals); });
        navigator->push(QStringLiteral("/"));
        host.resize(400, 300);
        host.show();
    }

    // The cast is valid because both routes of this fixture build a RecordingScreen; a route with
    // another kind of screen must not be read through it.
    RecordingScreen* top() const { return static_cast<RecordingScreen*>(navigator->top()); }

    // Sending the event directly to the top screen works without an active window or focus.
    void press(Qt::Key key, bool autoRepeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(navigator->top(), &event);
    }

    Host host;
    Navigator* navigator = nullptr;
    int disposals = 0;
};

TEST_F(NavigatorTest, EscPopsTheTopScreenAndDisposesIt) {
    navigator->push(QStringLiteral("/next"));
    QPointer<Screen> pushed = navigator->top();
    ASSERT_EQ(navigator->depth(), 2);

    press(Qt::Key_Escape);

    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(navigator->topRoute(), QStringLiteral("/"));
    EXPECT_EQ(disposals, 1);
    EXPECT_EQ(host.unhandledKeys, 0);
    // The popped screen is deleted later, not inside the key handler that is still running on it.
    // Sending the deferred deletes lets the QPointer turn null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pushed.isNull());
}

TEST_F(NavigatorTest, EscWithNothingBelowIsIgnoredAndPassesOn) {
    // The first screen stays on the stack, and the host sees the key as unhandled.
    press(Qt::Key_Escape);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(disposals, 0);
    EXPECT_EQ(host.unhandledKeys, 1);
}

TEST_F(NavigatorTest, KeyRepeatsAndReleasesAreIgnored) {
    navigator->push(QStringLiteral("/next"));
    press(Qt::Key_R, /*autoRepeat=*/true);
    press(Qt::Key_Escape, /*autoRepeat=*/true);
    EXPECT_EQ(top()->rPresses, 0);
    EXPECT_EQ(navigator->depth(), 2);

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(navigator->top(), &release);
    EXPECT_EQ(navigator->depth(), 2);

    press(Qt::Key_R);
    EXPECT_EQ(top()->rPresses, 1);
}

TEST_F(NavigatorTest, UnboundKeysReachTheDefaultHandling) {
    // Q climbs to the host and R is taken by the screen, so the count is 1 and not 2.
    press(Qt::Key_Q);
    press(Qt::Key_R);
    EXPECT_EQ(host.unhandledKeys, 1);
}

TEST_F(NavigatorTest, EachPushBuildsAFreshScreen) {
    navigator->push(QStringLiteral("/next"));
    Screen* first = navigator->top();
    // Marks this screen, so that one reused by the second push would show 5 instead of 0.
    static_cast<RecordingScreen*>(first)->rPresses = 5;
    navigator->pop();
    navigator->push(QStringLiteral("/next"));
    EXPECT_EQ(top()->rPresses, 0);
    EXPECT_EQ(disposals, 1);
}

TEST_F(NavigatorTest, UnknownRouteIsRefused) {
    EXPECT_FALSE(navigator->push(QStringLiteral("/nowhere")));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(NavigatorTest, TheTopScreenHoldsTheFocusAfterPushAndPop) {
    // Qt reports no focus widget while the application has no active window, so the comparisons
    // below need this step.
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    navigator->push(QStringLiteral("/next"));
    EXPECT_EQ(QApplication::focusWidget(), navigator->top());
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), navigator->top());
}

TEST(NavigatorFocus, LeavingAScreenDoesNotHandTheFocusToAControlBelow) {
    Host host;
    auto* layout = new QVBoxLayout(&host);
    auto* navigator = new Navigator(&host);
    layout->addWidget(navigator);
    int disposals = 0;
    PlainScreen* home = nullptr;
    // Home is filled in when the factory runs, so it is null until the first push.
    navigator->addRoute(QStringLiteral("/"), [&](Navigator& nav) { return home = new PlainScreen(nav); });
    navigator->addRoute(QStringLiteral("/next"), [&](Navigator& nav) { return new RecordingScreen(nav, &disposals); });
    navigator->push(QStringLiteral("/"));
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    navigator->push(QStringLiteral("/next"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // By default Qt moves the focus to the next widget in the chain when the focused one is
    // hidden, and here that could be the button on the home screen.
    QApplication::sendEvent(navigator->top(), &escape);

    EXPECT_EQ(navigator->top(), home);
    EXPECT_NE(QApplication::focusWidget(), home->button);
}

}  // namespace
}  // namespace zembrix
