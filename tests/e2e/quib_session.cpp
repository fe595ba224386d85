/*
 * Runs quib as a child process and drives its window from outside, over an X connection of the
 * test's own. start() launches it and waitForWindow() stores the window in m_window, which the
 * geometry, pixel, input and close calls then use, so they need that wait to have succeeded. Mouse
 * and key input goes through XTest, while the close request is a message sent to the window.
 * Output gathers in m_output whenever waitUntil, waitForExit or standardOutput reads it.
 */
#include "tests/e2e/quib_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>

namespace quib::e2e {

// A null display is tolerated here; start() then returns false.
QuibSession::QuibSession() { m_display = XOpenDisplay(nullptr); }

QuibSession::~QuibSession() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    if (m_display) XCloseDisplay(m_display);
}

bool QuibSession::displayAvailable() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

bool QuibSession::start(const QStringList& arguments) {
    if (!m_display || !m_dataDir.isValid()) return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keep quib's files (quib.db) inside this test's own directory.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataDir.path() + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dataDir.path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dataDir.path() + QStringLiteral("/cache"));
    // Forces Qt's X11 backend, since a window opened through Wayland would not appear in this
    // display's window tree.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    m_process.setProcessEnvironment(environment);
    // Standard error is merged in, so m_output holds both streams.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(QUIB_BINARY), arguments);
    // Success means only that the process launched; its window may come later.
    return m_process.waitForStarted(10000);
}

bool QuibSession::waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // zero timeout.
    while (!condition()) {
        if (timer.elapsed() > timeout.count()) return false;
        m_process.waitForReadyRead(5);
        m_output += QString::fromLocal8Bit(m_process.readAll());
        QThread::msleep(5);
    }
    return true;
}

XWindow QuibSession::findWindow() const {
    ::Window rootReturn = 0;
    ::Window parentReturn = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    XWindow found = 0;
    // Looks at the root's direct children only, where a top-level window sits unless a window
    // manager has reparented it.
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &rootReturn, &parentReturn, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(m_display, children[i], &name) && name) {
            // A window with the right name that isn't viewable yet is passed over, so
            // waitForWindow keeps polling.
            if (QString::fromUtf8(name) == u"quib" && XGetWindowAttributes(m_display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

bool QuibSession::waitForWindow(std::chrono::milliseconds timeout) {
    return waitUntil(
        [this] {
            m_window = findWindow();
            return m_window != 0;
        },
        timeout);
}

QRect QuibSession::geometry() const {
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, m_window, &attributes);
    int x = 0;
    int y = 0;
    ::Window child = 0;
    // The x and y in the attributes are relative to the parent window, so the window's own origin
    // is translated to root coordinates instead.
    XTranslateCoordinates(m_display, m_window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

QSize QuibSession::minimumSizeHint() const {
    XSizeHints hints{};
    long supplied = 0;
    // Without PMinSize the minimum fields carry no meaning, so the result is an invalid QSize.
    if (!XGetWMNormalHints(m_display, m_window, &hints, &supplied) || !(hints.flags & PMinSize)) return {};
    return {hints.min_width, hints.min_height};
}

QImage QuibSession::grab() const {
    const QRect area = geometry();
    // XGetImage needs a viewable window whose requested area lies within the screen; otherwise the
    // server answers with an error.
    XImage* image = XGetImage(m_display, m_window, 0, 0, static_cast<unsigned>(area.width()),
                              static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
    if (!image) return {};
    QImage result(area.width(), area.height(), QImage::Format_RGB32);
    for (int y = 0; y < area.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        // Sets the alpha byte to opaque: 0x00336699 becomes 0xFF336699. The colours are right only
        // if the visual keeps 8-bit red, green and blue in QRgb's order.
        for (int x = 0; x < area.width(); ++x) line[x] = static_cast<QRgb>(XGetPixel(image, x, y)) | 0xFF000000u;
    }
    XDestroyImage(image);
    return result;
}

QRgb QuibSession::pixelAt(QPoint windowPoint) const {
    XImage* image = XGetImage(m_display, m_window, windowPoint.x(), windowPoint.y(), 1, 1, AllPlanes, ZPixmap);
    // Zero can't be mistaken for a real pixel, which has alpha 255, even when black.
    if (!image) return 0;
    const QRgb pixel = static_cast<QRgb>(XGetPixel(image, 0, 0)) | 0xFF000000u;
    XDestroyImage(image);
    return pixel;
}

void QuibSession::moveMouse(QPoint windowPoint) const {
    // XTest works in screen coordinates: with the window at (100, 50), the point (10, 20) becomes
    // (110, 70). The position is asked for anew on every call, so a moved window is still hit.
    const QPoint screen = geometry().topLeft() + windowPoint;
    XTestFakeMotionEvent(m_display, -1, screen.x(), screen.y(), CurrentTime);
    XFlush(m_display);
}

void QuibSession::click(QPoint windowPoint) const {
    moveMouse(windowPoint);
    // XTest's last argument is a delay in milliseconds; CurrentTime is 0, so press and release
    // follow without a pause.
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    XFlush(m_display);
}

void QuibSession::pressKey(unsigned long keysym) const {
    // Only the key itself is pressed, without modifiers, so a keysym that needs Shift gives the
    // key's unshifted character.
    const KeyCode code = XKeysymToKeycode(m_display, keysym);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

void QuibSession::resize(QSize size) const {
    // This only sends the request; the new size shows in geometry() once the server has applied
    // it, so tests should poll for it.
    XResizeWindow(m_display, m_window, static_cast<unsigned>(size.width()), static_cast<unsigned>(size.height()));
    XFlush(m_display);
}

void QuibSession::requestClose() const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    // Format 32 makes the data count as long values, matching the use of data.l below.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers the event to the client that created the
    // window, which is quib.
    XSendEvent(m_display, m_window, False, NoEventMask, &event);
    XFlush(m_display);
}

// Returns once the server has handled the requests sent so far, which doesn't mean quib has
// reacted to them. False keeps queued events.
void QuibSession::sync() const { XSync(m_display, False); }

int QuibSession::waitForExit(std::chrono::milliseconds timeout) {
    if (!m_process.waitForFinished(static_cast<int>(timeout.count()))) return -1;
    m_output += QString::fromLocal8Bit(m_process.readAll());
    // An exit code has meaning only after a normal exit, so a crash gives -1 instead.
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString QuibSession::standardOutput() {
    // readAll empties the process's buffer, so the text is appended and the whole output so far is
    // returned, not just the new part.
    m_output += QString::fromLocal8Bit(m_process.readAll());
    return m_output;
}

QString screenshotDirectory() {
    const QString directory = QStringLiteral(QUIB_SCREENSHOT_DIR);
    // mkpath creates missing parents too and accepts a directory that already exists, so repeated
    // calls are fine.
    QDir().mkpath(directory);
    return directory;
}

}  // namespace quib::e2e
