#include "tests/e2e/damage_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

namespace quib::e2e {

DamageWatch::DamageWatch(unsigned long window) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = "cannot open the display";
        return;
    }
    int errorBase = 0;
    if (!XDamageQueryExtension(m_display, &m_eventBase, &errorBase)) {
        m_error = "the X server has no Damage extension";
        return;
    }
    int major = 0, minor = 0;
    XDamageQueryVersion(m_display, &major, &minor);
    // A report for every drawing into the window, with nothing to subtract: a report that
    // waits for the damage to be emptied would miss a drawing made before the emptying.
    m_damage = XDamageCreate(m_display, window, XDamageReportRawRectangles);
    XSync(m_display, False);
}

DamageWatch::~DamageWatch() {
    // Closing the connection frees the damage object too, also when its window has gone.
    if (m_display) XCloseDisplay(m_display);
}

bool DamageWatch::drain() {
    bool any = false;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type == m_eventBase + XDamageNotify) any = true;
    }
    return any;
}

std::optional<DamageWatch::Clock::time_point> DamageWatch::wait(std::chrono::microseconds timeout) {
    if (!available()) return std::nullopt;
    if (m_drawnSinceReset) return m_drawnSinceReset;
    bool reported = drain();
    if (!reported) {
        pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
        const int millis = static_cast<int>((timeout.count() + 999) / 1000);
        if (poll(&descriptor, 1, millis) > 0) reported = drain();
    }
    if (!reported) return std::nullopt;
    // The server reports a drawing before it carries it out, and answers a request only
    // after it has finished the ones before: the answer to this round trip comes once the
    // reported drawing is on the screen.
    XSync(m_display, False);
    m_drawnSinceReset = Clock::now();
    return m_drawnSinceReset;
}

}  // namespace quib::e2e
