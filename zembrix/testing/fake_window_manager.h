/*
 * Keeps a window's state in plain public fields that the overridden methods read and write.
 * Methods that act on the window also log their name in calls, in order, while the getters log
 * nothing. A test can therefore set up a state directly through the fields without leaving a trace
 * in the log.
 */
#pragma once

#include <string>
#include <vector>

#include "zembrix/window_manager.h"

namespace zembrix::testing {

// A window manager over a pretend window and displays; it records the calls made.
class FakeWindowManager final : public WindowManager {
public:
    void ensureInitialized() override { record("ensureInitialized"); }
    void waitUntilReadyToShow(std::function<void()> ready) override {
        record("waitUntilReadyToShow");
        // Runs inside the call, so whatever ready does is logged right after this entry.
        ready();
    }
    void setTitleBarStyle(TitleBarStyle style, bool buttons) override {
        record("setTitleBarStyle");
        titleBarStyle = style;
        windowButtonsVisible = buttons;
    }
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool value) override {
        // The direction is part of the logged name, and it is logged even when the state does not
        // change.
        record(value ? "enterFullScreen" : "leaveFullScreen");
        fullScreen = value;
    }
    bool isMaximized() const override { return maximized; }
    void unmaximize() override {
        record("unmaximize");
        maximized = false;
    }
    bool isMinimized() const override { return minimized; }
    void restore() override {
        record("restore");
        minimized = false;
    }
    QSize size() const override { return windowSize; }
    void setSize(QSize value) override {
        // The size is taken as given: minimumSize is not applied here, nor does setMinimumSize()
        // enlarge the window.
        record("setSize");
        windowSize = value;
    }
    QPoint position() const override { return windowPosition; }
    void setPosition(QPoint value) override {
        record("setPosition");
        windowPosition = value;
    }
    void setMinimumSize(QSize value) override {
        record("setMinimumSize");
        minimumSize = value;
    }
    void setBackgroundColor(QColor value) override {
        record("setBackgroundColor");
        background = value;
    }
    void setSkipTaskbar(bool value) override {
        record("setSkipTaskbar");
        skipTaskbar = value;
    }
    void show() override {
        record("show");
        // Showing also ends the minimised state, with no "restore" entry in the log.
        if (minimized) minimized = false;
        visible = true;
    }
    void focus() override {
        record("focus");
        focused = true;
    }
    // With no displays set, answers a default Display instead of reading the front of an empty
    // list.
    Display primaryDisplay() const override { return displayList.empty() ? Display{} : displayList.front(); }
    std::vector<Display> displays() const override { return displayList; }
    QPoint cursorPosition() const override { return cursor; }

    // The pretend world.
    std::vector<Display> displayList;  // the first one is the primary display
    QPoint cursor;
    bool fullScreen = false;
    bool maximized = false;
    bool minimized = false;
    QSize windowSize{800, 600};
    QPoint windowPosition;
    QSize minimumSize;
    QColor background = Qt::white;
    // Starts true, as visible starts false, so a test can tell that setSkipTaskbar(false) took
    // effect.
    bool skipTaskbar = true;
    bool visible = false;
    bool focused = false;
    TitleBarStyle titleBarStyle = TitleBarStyle::hidden;
    bool windowButtonsVisible = false;
    std::vector<std::string> calls;

private:
    void record(const char* call) { calls.emplace_back(call); }
};

}  // namespace zembrix::testing
