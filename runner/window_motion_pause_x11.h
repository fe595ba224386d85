#pragma once

#include <QPointer>
#include <QWindow>
#include <cstdint>
#include <memory>
#include <vector>

struct xcb_connection_t;

namespace quib::runner {

// Takes pointer motion away from this process's Qt windows and gives it back.
// Qt selects motion on its windows through XInput 2 (core motion when XInput 2
// is off); a fast mouse over the window then costs the UI thread one event per
// report. While a raw capture counts the reports through its own connection,
// the windows need no motion: pause() deselects it on Qt's connection, keeping
// presses, releases, keys, enter and leave, and resume() selects exactly what
// Qt had selected before.
class WindowMotionPause final {
public:
    // Null when Qt does not run on X11 (offscreen, Wayland).
    static std::unique_ptr<WindowMotionPause> forQtConnection();

    explicit WindowMotionPause(xcb_connection_t* connection);
    ~WindowMotionPause();
    WindowMotionPause(const WindowMotionPause&) = delete;
    WindowMotionPause& operator=(const WindowMotionPause&) = delete;

    // Both are harmless when repeated.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

private:
    // What Qt had selected on one window before the pause.
    struct SavedSelection {
        QPointer<QWindow> window;
        std::uint32_t nativeId = 0;
        std::uint32_t coreMask = 0;
        // XInput 2 masks as the protocol lays them out: per device a header word
        // (device id, mask length) followed by the mask's words.
        std::vector<std::uint32_t> xiMasks;
        std::uint16_t xiMaskCount = 0;
    };

    bool save(QWindow* window, SavedSelection& saved);
    void selectXiMasks(std::uint32_t nativeId, const std::vector<std::uint32_t>& masks, std::uint16_t count);

    xcb_connection_t* m_connection;
    bool m_paused = false;
    std::vector<SavedSelection> m_saved;
};

}  // namespace quib::runner
