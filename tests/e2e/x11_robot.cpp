#include "tests/e2e/x11_robot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace quib::e2e {

X11Robot::X11Robot() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = "cannot open the X display (is DISPLAY set?)";
        return;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &eventBase, &errorBase, &major, &minor)) {
        m_error = "the X server has no XTEST extension";
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    m_root = DefaultRootWindow(m_display);
}

X11Robot::~X11Robot() {
    if (m_display) XCloseDisplay(m_display);
}

std::optional<unsigned long> X11Robot::findWindow(const std::string& caption, int minWidth, int minHeight,
                                                  std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(m_display, m_root, &rootReturn, &parent, &children, &count)) {
            std::optional<unsigned long> found;
            for (unsigned int i = 0; i < count && !found; ++i) {
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(m_display, children[i], &attributes)) continue;
                if (attributes.map_state != IsViewable || attributes.width < minWidth ||
                    attributes.height < minHeight) {
                    continue;
                }
                char* name = nullptr;
                if (XFetchName(m_display, children[i], &name) && name) {
                    if (caption == name) found = children[i];
                    XFree(name);
                }
            }
            if (children) XFree(children);
            if (found) return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

Rect X11Robot::windowRect(unsigned long window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, m_root, 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

std::uint32_t X11Robot::pixel(int x, int y) {
    XImage* image = XGetImage(m_display, m_root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const auto value = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return value;
}

Image X11Robot::grab(const Rect& area) {
    Image result;
    XImage* image = XGetImage(m_display, m_root, area.x, area.y, static_cast<unsigned>(area.width),
                              static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!image) return result;
    result.width = area.width;
    result.height = area.height;
    result.pixels.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            result.pixels[static_cast<std::size_t>(y * area.width + x)] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        }
    }
    XDestroyImage(image);
    return result;
}

void X11Robot::moveTo(int x, int y) {
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
}

void X11Robot::buttonDown(int button) {
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), True, CurrentTime);
    XFlush(m_display);
}

void X11Robot::buttonUp(int button) {
    XTestFakeButtonEvent(m_display, static_cast<unsigned>(button), False, CurrentTime);
    XFlush(m_display);
}

void X11Robot::keyDown(const char* keysymName) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XStringToKeysym(keysymName)), True, CurrentTime);
    XFlush(m_display);
}

void X11Robot::keyUp(const char* keysymName) {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, XStringToKeysym(keysymName)), False, CurrentTime);
    XFlush(m_display);
}

void X11Robot::click(int x, int y, int button) {
    moveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    buttonDown(button);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    buttonUp(button);
    XSync(m_display, False);
}

void X11Robot::tapKey(const char* keysymName) {
    keyDown(keysymName);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    keyUp(keysymName);
    XSync(m_display, False);
}

void X11Robot::flush() { XFlush(m_display); }

}  // namespace quib::e2e

namespace quib::e2e {

std::optional<std::pair<int, int>> X11Robot::minimumSize(unsigned long window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(m_display, window, &hints, &supplied) || !(hints.flags & PMinSize)) return std::nullopt;
    return std::make_pair(hints.min_width, hints.min_height);
}

void X11Robot::resize(unsigned long window, int width, int height) {
    XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(m_display);
}

void X11Robot::requestClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);
}

}  // namespace quib::e2e
