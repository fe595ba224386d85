/*
 * Separates what the application asks of its main window from the Qt widget that carries it out.
 * Callers can work against the abstract interface, and the Qt implementation forwards to a widget
 * it is given. Screens are handed out as plain values, so callers keep no QScreen pointers.
 */
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// A forward declaration is enough because only a reference is stored; code that includes this
// header does not pull in QWidget.
class QWidget;

namespace zembrix {

// A snapshot taken at the time of the call; it does not follow later changes to the screen layout.
struct Display {
    QString name;
    QRect bounds;                   // the whole display, logical pixels
    std::optional<QRect> workArea;  // the visible area (without task bars), when known
};

// In the Qt implementation hidden makes the window frameless; the button hints are chosen by a
// separate argument.
enum class TitleBarStyle { normal, hidden };

// What the app may ask of its main window.
class WindowManager {
public:
    // Virtual so that an implementation can be deleted through a WindowManager pointer.
    virtual ~WindowManager() = default;

    virtual void ensureInitialized() = 0;
    // The Qt implementation returns before ready runs; the callback comes once, from a later turn
    // of the event loop.
    virtual void waitUntilReadyToShow(std::function<void()> ready) = 0;

    virtual void setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) = 0;
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isMaximized() const = 0;
    virtual void unmaximize() = 0;
    virtual bool isMinimized() const = 0;
    // Undoes minimizing only; unmaximize is the counterpart for the maximized state.
    virtual void restore() = 0;

    virtual QSize size() const = 0;
    virtual void setSize(QSize size) = 0;
    virtual QPoint position() const = 0;
    virtual void setPosition(QPoint topLeft) = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setBackgroundColor(QColor color) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;

    virtual Display primaryDisplay() const = 0;
    virtual std::vector<Display> displays() const = 0;
    virtual QPoint cursorPosition() const = 0;
};

// The window manager of a real Qt top-level widget.
class QtWindowManager final : public WindowManager {
public:
    // The widget must already exist and must outlive this object, which neither owns nor deletes
    // it.
    explicit QtWindowManager(QWidget& window) : m_window(window) {}

    // Nothing to do, as the constructor already received a constructed widget.
    void ensureInitialized() override {}
    void waitUntilReadyToShow(std::function<void()> ready) override;

    void setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) override;
    bool isFullScreen() const override;
    void setFullScreen(bool fullScreen) override;
    bool isMaximized() const override;
    void unmaximize() override;
    bool isMinimized() const override;
    void restore() override;

    QSize size() const override;
    void setSize(QSize size) override;
    QPoint position() const override;
    void setPosition(QPoint topLeft) override;
    void setMinimumSize(QSize size) override;
    void setBackgroundColor(QColor color) override;
    void setSkipTaskbar(bool skip) override;
    void show() override;
    void focus() override;

    Display primaryDisplay() const override;
    std::vector<Display> displays() const override;
    QPoint cursorPosition() const override;

private:
    QWidget& m_window;
};

}  // namespace zembrix
