#pragma once

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace quib::testing {

// Two quick left clicks at a point of the widget, the second arriving as a double click.
// Through the window, Qt holds the second press back and the widget gets a double click
// in its place; sent to the widget itself, it gets the press and then the double click.
inline void clickTwiceQuickly(QWidget& widget, QPoint at, bool throughWindow) {
    if (throughWindow) {
        QTest::mouseDClick(widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, widget.mapTo(widget.window(), at));
        return;
    }
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &doubleClick);
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, at);
}

}  // namespace quib::testing
