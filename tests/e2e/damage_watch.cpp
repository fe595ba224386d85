#include "tests/e2e/damage_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cerrno>
#include <utility>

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
    if (!m_stop.valid()) {
        m_error = "cannot create a pipe";
        return;
    }
    int major = 0, minor = 0;
    XDamageQueryVersion(m_display, &major, &minor);
    // A report for every drawing into the window, with nothing to subtract: a report that
    // waits for the damage to be emptied would miss a drawing made before the emptying.
    m_damage = XDamageCreate(m_display, window, XDamageReportRawRectangles);
    XSync(m_display, False);
    // From here on only the thread uses the connection.
    m_thread = std::thread([this] { run(); });
}

DamageWatch::~DamageWatch() {
    if (m_thread.joinable()) {
        m_stop.raise();
        m_thread.join();
    }
    // Closing the connection frees the damage object too, also when its window has gone.
    if (m_display) XCloseDisplay(m_display);
}

void DamageWatch::run() {
    pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_stop.fd(), POLLIN, 0}};
    for (;;) {
        bool reported = false;
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == m_eventBase + XDamageNotify) reported = true;
        }
        if (reported) {
            // The answer comes once the server has finished the drawings it reported.
            XSync(m_display, False);
            const auto drawn = Clock::now();
            const std::lock_guard lock(m_mutex);
            if (!m_firstUnanswered) m_firstUnanswered = drawn;
            m_drawn.notify_all();
            continue;  // reports that came during the round trip
        }
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents != 0) return;
    }
}

std::optional<DamageWatch::Clock::time_point> DamageWatch::wait(std::chrono::microseconds timeout) {
    if (!available()) return std::nullopt;
    std::unique_lock lock(m_mutex);
    m_drawn.wait_for(lock, timeout, [this] { return m_firstUnanswered.has_value(); });
    return std::exchange(m_firstUnanswered, std::nullopt);
}

}  // namespace quib::e2e
