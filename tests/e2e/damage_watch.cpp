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
    if (!m_display) return;
    if (m_damage) XDamageDestroy(m_display, m_damage);
    XCloseDisplay(m_display);
}

bool DamageWatch::drain() {
    bool any = false;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        if (event.type != m_eventBase + XDamageNotify) continue;
        if (!m_firstSinceReset) m_firstSinceReset = Clock::now();
        any = true;
    }
    return any;
}

std::optional<DamageWatch::Clock::time_point> DamageWatch::wait(std::chrono::microseconds timeout) {
    if (!available()) return std::nullopt;
    drain();
    if (!m_firstSinceReset) {
        pollfd descriptor{ConnectionNumber(m_display), POLLIN, 0};
        const int millis = static_cast<int>((timeout.count() + 999) / 1000);
        if (poll(&descriptor, 1, millis) > 0) drain();
    }
    return m_firstSinceReset;
}

}  // namespace quib::e2e
