/*
 * Carries out window requests on one borrowed QWidget and reads the screens from QGuiApplication.
 * Most window methods forward straight to the widget, so the widget itself holds the state and
 * nothing is cached here. State changes flip single bits of the current window state, while flag
 * changes need the window shown again afterwards. Screen queries convert each QScreen into a plain
 * Display value through one shared helper.
 */
#include "zembrix/window_manager.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace zembrix {
namespace {

Display toDisplay(const QScreen& screen) {
    Display display;
    display.name = screen.name();
    display.bounds = screen.geometry();
    const QRect available = screen.availableGeometry();
    // A screen that reports no usable area leaves workArea empty, so a caller can tell "unknown"
    // from a real rectangle.
    if (available.isValid() && !available.isEmpty()) display.workArea = available;
    return display;
}

}  // namespace

void QtWindowManager::waitUntilReadyToShow(std::function<void()> ready) {
    // The native window exists once the widget has a window handle; create it now
    // and report readiness from the event loop, so callers never run re-entrantly.
    m_window.winId();
    // The widget is the timer's context object: if it is destroyed before the event loop gets to
    // the timer, the callback is dropped instead of running.
    QTimer::singleShot(0, &m_window, std::move(ready));
}

void QtWindowManager::setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) {
    Qt::WindowFlags flags = Qt::Window;
    if (style == TitleBarStyle::hidden) flags |= Qt::FramelessWindowHint;
    if (windowButtonsVisible) {
        flags |=
            Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    }
    // Matching flags return early, which avoids the hide and re-show that setWindowFlags brings.
    if (m_window.windowFlags() == flags) return;
    // Visibility has to be read before the flags change, because setWindowFlags hides the window
    // and isVisible would then report false.
    const bool wasVisible = m_window.isVisible();
    m_window.setWindowFlags(flags);
    if (wasVisible) m_window.show();
}

bool QtWindowManager::isFullScreen() const { return m_window.isFullScreen(); }

void QtWindowManager::setFullScreen(bool fullScreen) {
    // Only the full-screen bit changes, so a maximized window that enters full screen keeps its
    // maximized bit and comes back maximized.
    m_window.setWindowState(fullScreen ? (m_window.windowState() | Qt::WindowFullScreen)
                                       : (m_window.windowState() & ~Qt::WindowFullScreen));
}

bool QtWindowManager::isMaximized() const { return m_window.isMaximized(); }
void QtWindowManager::unmaximize() { m_window.setWindowState(m_window.windowState() & ~Qt::WindowMaximized); }
bool QtWindowManager::isMinimized() const { return m_window.isMinimized(); }
// Clears the minimized bit alone; a window that was maximized before being minimized returns
// maximized.
void QtWindowManager::restore() { m_window.setWindowState(m_window.windowState() & ~Qt::WindowMinimized); }

QSize QtWindowManager::size() const { return m_window.size(); }
void QtWindowManager::setSize(QSize size) { m_window.resize(size); }
// Qt counts the window frame in pos() and move(), but leaves it out of size() and resize().
QPoint QtWindowManager::position() const { return m_window.pos(); }
void QtWindowManager::setPosition(QPoint topLeft) { m_window.move(topLeft); }
void QtWindowManager::setMinimumSize(QSize size) { m_window.setMinimumSize(size); }

void QtWindowManager::setBackgroundColor(QColor color) {
    // The app paints its own opaque background; a transparent window colour only
    // matters where the platform composes translucent windows.
    QPalette palette = m_window.palette();
    // Works on a copy of the current palette, so the other colour roles keep their values.
    palette.setColor(QPalette::Window, color);
    m_window.setPalette(palette);
}

void QtWindowManager::setSkipTaskbar(bool skip) {
    // Changing a window flag hides the widget here too, so visibility is saved first and restored
    // after.
    const bool wasVisible = m_window.isVisible();
    m_window.setWindowFlag(Qt::Tool, skip);
    if (wasVisible) m_window.show();
}

// Un-minimizes first, since showing a minimized window does not restore it; then raises it above
// its siblings and asks for activation.
void QtWindowManager::show() {
    if (m_window.isMinimized()) restore();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void QtWindowManager::focus() {
    m_window.activateWindow();
    m_window.setFocus(Qt::ActiveWindowFocusReason);
}

Display QtWindowManager::primaryDisplay() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen attached the primary screen is null, and the result is a Display with an
    // empty name, null bounds and no work area.
    return screen ? toDisplay(*screen) : Display{};
}

std::vector<Display> QtWindowManager::displays() const {
    std::vector<Display> result;
    for (const QScreen* screen : QGuiApplication::screens()) result.push_back(toDisplay(*screen));
    return result;
}

QPoint QtWindowManager::cursorPosition() const { return QCursor::pos(); }

}  // namespace zembrix
