#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>

// Xlib's macros clash with Qt and GoogleTest names; keep them out of the tests.
typedef struct _XDisplay Display;
typedef unsigned long XWindow;

namespace quib::e2e {

// A real quib process on the X display named by DISPLAY, with its own data directory,
// and the X calls the end-to-end tests drive it with (XTest input, window geometry,
// pixels). Waits poll the real process with a deadline.
class QuibSession {
public:
    QuibSession();
    ~QuibSession();
    QuibSession(const QuibSession&) = delete;
    QuibSession& operator=(const QuibSession&) = delete;

    // False when no X display can be opened (the tests then skip).
    static bool displayAvailable();

    bool start(const QStringList& arguments = {});
    // Waits until the top-level window captioned "quib" is mapped.
    bool waitForWindow(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Polls until the condition holds (processing X replies between tries).
    bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

    XWindow window() const { return m_window; }
    Display* display() const { return m_display; }
    // Position and size of the window's client area on the screen.
    QRect geometry() const;
    QSize minimumSizeHint() const;
    QImage grab() const;
    QRgb pixelAt(QPoint windowPoint) const;

    void moveMouse(QPoint windowPoint) const;
    void click(QPoint windowPoint) const;
    void pressKey(unsigned long keysym) const;
    void resize(QSize size) const;
    // Asks the window to close as a window manager would (WM_DELETE_WINDOW).
    void requestClose() const;
    void sync() const;

    // Exit code once the process ended by itself, or -1 on timeout or crash.
    int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    QString standardOutput();
    qint64 processId() const { return m_process.processId(); }
    QString dataDirectory() const { return m_dataDir.path(); }

private:
    XWindow findWindow() const;

    QTemporaryDir m_dataDir;
    QProcess m_process;
    QString m_output;
    Display* m_display = nullptr;
    XWindow m_window = 0;
};

// Where the screenshots of the tests go (created when missing).
QString screenshotDirectory();

}  // namespace quib::e2e
