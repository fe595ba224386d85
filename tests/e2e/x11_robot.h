#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Xlib types, kept out of the users of this header.
struct _XDisplay;

namespace quib::e2e {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// An image of part of the screen, 0xRRGGBB per pixel.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Drives an X display the way a person would: reads pixels from the screen and
// presses buttons and keys through the XTest extension.
class X11Robot {
public:
    X11Robot();  // the display named by DISPLAY
    ~X11Robot();
    X11Robot(const X11Robot&) = delete;
    X11Robot& operator=(const X11Robot&) = delete;

    bool connected() const { return m_display != nullptr; }
    std::string error() const { return m_error; }

    // A mapped top-level window with this caption, at least minWidth x minHeight,
    // looked for again every pollInterval until the timeout.
    std::optional<unsigned long> findWindow(const std::string& caption, int minWidth, int minHeight,
                                            std::chrono::milliseconds timeout,
                                            std::chrono::milliseconds pollInterval = std::chrono::milliseconds(50));
    // The window's area in root coordinates.
    Rect windowRect(unsigned long window);

    // One pixel, or an area, of the screen in root coordinates.
    std::uint32_t pixel(int x, int y);
    Image grab(const Rect& area);

    void moveTo(int x, int y);
    void buttonDown(int button);
    void buttonUp(int button);
    void keyDown(const char* keysymName);
    void keyUp(const char* keysymName);
    void click(int x, int y, int button = 1);
    void tapKey(const char* keysymName);
    // Sends everything queued to the server without waiting.
    void flush();
    // Sends everything queued and waits until the server has handled it.
    void sync();

    // What a window manager would read and do.
    std::optional<std::pair<int, int>> minimumSize(unsigned long window);
    void resize(unsigned long window, int width, int height);
    // Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
    void requestClose(unsigned long window);

private:
    struct SharedImage;
    // A grab of this size through shared memory, set up on first use; null where the
    // server cannot share memory with us.
    SharedImage* sharedImage(int width, int height);

    _XDisplay* m_display = nullptr;
    std::unique_ptr<SharedImage> m_shared;
    bool m_shareMemory = true;
    unsigned long m_root = 0;
    std::string m_error;
};

}  // namespace quib::e2e
