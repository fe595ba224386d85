#pragma once

// A connection of the test's own to the X server: injects relative motion
// through XTest (which the server turns into raw events, like a real mouse's
// reports) and reads and sets the core pointer's acceleration.

#include <ctime>
#include <string>
#include <sys/prctl.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quib::e2e {

struct PointerControl {
    int numerator = 0;
    int denominator = 0;
    int threshold = 0;
    friend bool operator==(const PointerControl&, const PointerControl&) = default;
};

inline std::string toString(const PointerControl& c) {
    return std::to_string(c.numerator) + "/" + std::to_string(c.denominator) + " threshold " +
           std::to_string(c.threshold);
}

class XPointerDriver {
public:
    XPointerDriver() : m_display(XOpenDisplay(nullptr)) {}
    ~XPointerDriver() {
        if (m_display) XCloseDisplay(m_display);
    }
    XPointerDriver(const XPointerDriver&) = delete;
    XPointerDriver& operator=(const XPointerDriver&) = delete;

    bool connected() const { return m_display != nullptr; }
    Display* display() const { return m_display; }

    PointerControl pointerControl() const {
        PointerControl c;
        XGetPointerControl(m_display, &c.numerator, &c.denominator, &c.threshold);
        return c;
    }

    void setPointerControl(const PointerControl& c) {
        XChangePointerControl(m_display, True, True, c.numerator, c.denominator, c.threshold);
        XSync(m_display, False);
    }

    // Puts the pointer at a point of the screen (one motion report).
    void moveTo(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, 0);
        XSync(m_display, False);
    }

    // A press and release of the left button where the pointer is.
    void click() {
        XTestFakeButtonEvent(m_display, 1, True, 0);
        XTestFakeButtonEvent(m_display, 1, False, 0);
        XSync(m_display, False);
    }

    // One report: a step of one pixel, back and forth so the pointer stays put.
    void move() {
        XTestFakeRelativeMotionEvent(m_display, m_step, 0, 0);
        m_step = -m_step;
        XFlush(m_display);
    }

    // count reports at rateHz, each at its own deadline on the monotonic clock
    // (not one after the other as fast as possible). Returns when the server has them all.
    void moveAtRate(int count, int rateHz) {
        prctl(PR_SET_TIMERSLACK, 1UL);  // wake up on time at 8000 Hz too
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        const long periodNs = 1'000'000'000L / rateHz;
        for (int i = 0; i < count; ++i) {
            next.tv_nsec += periodNs;
            while (next.tv_nsec >= 1'000'000'000L) {
                next.tv_nsec -= 1'000'000'000L;
                ++next.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
            move();
        }
        XSync(m_display, False);
    }

    // Whether a top-level window with this title exists (the app has shown it).
    bool hasWindowNamed(const char* title) const {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        bool found = false;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                if (XFetchName(m_display, children[i], &name) && name) {
                    found = std::string(name) == title;
                    XFree(name);
                }
            }
            if (children) XFree(children);
        }
        return found;
    }

private:
    Display* m_display;
    int m_step = 1;
};

}  // namespace quib::e2e
