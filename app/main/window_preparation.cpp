/*
 * Chooses a centred position for the main window and brings it to its first showing. prepareWindow
 * only registers a callback; the cursor and the displays are read when that callback runs.
 */
#include "app/main/window_preparation.h"

#include <QColor>

#include "zembrix/numbers.h"
#include "zembrix/startup_steps.h"
#include "zembrix/window_manager.h"

namespace quib {

QPoint centredWindowPosition(const zembrix::WindowManager& windows, QSize windowSize) {
    const QPoint cursor = windows.cursorPosition();
    zembrix::Display target = windows.primaryDisplay();
    for (const auto& display : windows.displays()) {
        if (display.bounds.contains(cursor)) {
            target = display;
            break;
        }
    }
    const QRect area = target.workArea.value_or(target.bounds);
    // Dividing by 2.0 keeps the half pixel for the rounding: a work area from 0 with width 1367
    // and a window of 1280 give 43.5, so x becomes 44. A window wider than the area starts to the
    // left of it.
    const double left = area.left() + (area.width() - windowSize.width()) / 2.0;
    const double top = area.top() + (area.height() - windowSize.height()) / 2.0;
    return {static_cast<int>(zembrix::roundHalfAwayFromZero(left)),
            static_cast<int>(zembrix::roundHalfAwayFromZero(top))};
}

void prepareWindow(zembrix::WindowManager& windows, std::function<void()> done) {
    // The window manager is captured by reference and must outlive the callback.
    windows.waitUntilReadyToShow([&windows, done = std::move(done)] {
        zembrix::startup_steps::mark("event loop: ready to show");
        windows.setTitleBarStyle(zembrix::TitleBarStyle::normal, true);
        // The special states are left first, so that the size and position below apply to a normal
        // window.
        if (windows.isFullScreen()) windows.setFullScreen(false);
        if (windows.isMaximized()) windows.unmaximize();
        if (windows.isMinimized()) windows.restore();
        windows.setSize(kInitialWindowSize);
        windows.setPosition(centredWindowPosition(windows, kInitialWindowSize));
        windows.setMinimumSize(kMinimumWindowSize);
        windows.setBackgroundColor(QColor(0, 0, 0, 0));
        windows.setSkipTaskbar(false);
        windows.show();
        windows.focus();
        zembrix::startup_steps::mark("window shown (polished, laid out)");
        if (done) done();
    });
}

}  // namespace quib
