/*
 * Sets up the window and navigator that screen tests run in, and offers ways to send input and
 * read back the texts on display. The constructor only lays out the navigator and pushes the
 * placeholder home; the window gets its size and is shown later. Clicks are sent to the native
 * window handle, so the window must have been shown first, while keys go straight to a widget.
 */
#include "tests/support/screen_harness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace quib::testing {

QStringList visibleTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        const QString text = label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
        // Visibility is judged relative to root, so hidden children are left out even while root
        // itself is not on screen.
        if (label->isVisibleTo(root) && !text.isEmpty()) texts << text;
    }
    for (const QPushButton* button : root->findChildren<QPushButton*>())
        if (button->isVisibleTo(root)) texts << button->text();
    return texts;
}

bool sendKey(QWidget* receiver, int key, bool autoRepeat) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(receiver, &event);
    return event.isAccepted();
}

void pressThroughWindow(QWidget* widget, std::optional<QPoint> at, Qt::MouseButton button) {
    QWidget* top = widget->window();
    const QPoint inWindow = widget->mapTo(top, at.value_or(widget->rect().center()));
    QTest::mousePress(top->windowHandle(), button, Qt::NoModifier, inWindow);
    QTest::mouseRelease(top->windowHandle(), button, Qt::NoModifier, inWindow);
}

ScreenHarness::ScreenHarness() : services(appServices()) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    navigator = new zembrix::Navigator(&window);
    layout->addWidget(navigator);
    navigator->addRoute(QStringLiteral("/"), [](zembrix::Navigator& nav) { return new PlaceholderScreen(nav); });
    navigator->push(QStringLiteral("/"));
}

void ScreenHarness::showWindow(QSize size) {
    window.resize(size);
    window.show();
    // Records a failure without leaving the function, so the caller still gets its screen.
    if (!QTest::qWaitForWindowExposed(&window)) ADD_FAILURE() << "the test window was not exposed";
}

}  // namespace quib::testing
