// The Wayland backend's connection as Qt hosts it: Qt's own wl_display and wl_seat
// (the compositor sends relative motion to the client whose surface has the pointer,
// which is Qt's), an event queue of our own on that display that the period timer
// reads, and a QTimer for the periods.

#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <qpa/qplatformnativeinterface.h>

#include "runner/raw_mouse_unix.h"
#include "runner/raw_mouse_wayland.h"
#include "zembrix/console.h"

#include <wayland-client.h>

#include "relative-pointer-unstable-v1-client-protocol.h"

namespace quib::runner {
namespace {

// Borrows Qt's display and seat, and owns the queue and every object it makes on it. The
// constructor settles the offer once; after that, events reach the receiver given to bind only
// while dispatchPending runs.
class QtWaylandPointerConnection final : public WaylandPointerConnection {
public:
    // Blocks for two round trips to the compositor, so that offer() has its answer as soon as the
    // object exists.
    QtWaylandPointerConnection() {
        QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
        if (native) {
            m_display = static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
            m_qtSeat = static_cast<wl_seat*>(native->nativeResourceForIntegration("wl_seat"));
        }
        // Leaving here keeps the queue, seat and manager null; the destructor, unbind and
        // dispatchPending check for that.
        if (!m_display || !m_qtSeat) {
            m_offer = Offer::noConnection;
            return;
        }
        m_queue = wl_display_create_queue(m_display);
        // Every object we make lives on our queue, so that Qt never dispatches our events.
        auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(m_display));
        // A new object inherits the queue of the proxy it is made from. Setting the queue on a
        // wrapper puts the registry on ours from its first event, while Qt's own display object
        // keeps its queue.
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), m_queue);
        m_registry = wl_display_get_registry(display);
        wl_proxy_wrapper_destroy(display);
        wl_registry_add_listener(m_registry, &kRegistryListener, this);
        // The globals, then the capabilities of the seat bound while they were listed.
        wl_display_roundtrip_queue(m_display, m_queue);
        // The first round trip runs onGlobal, which binds the seat; the capabilities answer that
        // bind request, so it takes a second one to be sure they are in.
        wl_display_roundtrip_queue(m_display, m_queue);
        // This seat has served its purpose once the capabilities are known.
        if (m_capabilitySeat) {
            wl_seat_destroy(m_capabilitySeat);
            m_capabilitySeat = nullptr;
        }
        // A missing manager is reported ahead of a missing pointer when both apply.
        if (!m_manager)
            m_offer = Offer::noRelativePointer;
        else if ((m_seatCapabilities & WL_SEAT_CAPABILITY_POINTER) == 0)
            m_offer = Offer::noPointer;

        // Like the display wrapper, but kept for the object's lifetime, since each bind makes its
        // pointer from it.
        m_seat = static_cast<wl_seat*>(wl_proxy_create_wrapper(m_qtSeat));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(m_seat), m_queue);
        // Qt's default coarse timer may stray by about 5 percent of the interval.
        m_timer.setTimerType(Qt::PreciseTimer);
    }

    // Everything living on the queue is destroyed before the queue itself, and the flush sends the
    // destroy requests still buffered.
    ~QtWaylandPointerConnection() override {
        m_timer.stop();
        unbind();
        if (m_seat) wl_proxy_wrapper_destroy(m_seat);
        if (m_manager) zwp_relative_pointer_manager_v1_destroy(m_manager);
        if (m_registry) wl_registry_destroy(m_registry);
        if (m_queue) {
            wl_display_flush(m_display);
            wl_event_queue_destroy(m_queue);
        }
    }

    QtWaylandPointerConnection(const QtWaylandPointerConnection&) = delete;
    QtWaylandPointerConnection& operator=(const QtWaylandPointerConnection&) = delete;

    Offer offer() const override { return m_offer; }

    bool bind(Events& events) override {
        // A ready offer guarantees that the manager and the seat wrapper used below exist.
        if (m_offer != Offer::ready) return false;
        // While bound, the first receiver stays; a different one takes effect only after unbind.
        if (m_pointer) return true;
        m_events = &events;
        m_pointer = wl_seat_get_pointer(m_seat);
        wl_pointer_add_listener(m_pointer, &kPointerListener, this);
        m_relative = zwp_relative_pointer_manager_v1_get_relative_pointer(m_manager, m_pointer);
        zwp_relative_pointer_v1_add_listener(m_relative, &kRelativeListener, this);
        // Requests wait in a client-side buffer; without the flush the compositor might not learn
        // of the new pointer until something else flushes.
        wl_display_flush(m_display);
        return true;
    }

    // May be called with nothing bound, as the destructor does after an earlier unbind. The
    // relative pointer goes before the pointer it was made from.
    void unbind() override {
        if (m_relative) zwp_relative_pointer_v1_destroy(m_relative);
        if (m_pointer) {
            // The release request, which tells the compositor to drop the pointer, exists only
            // from version 3 of the interface; for an older one only the client's side can be
            // destroyed.
            if (wl_pointer_get_version(m_pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
                wl_pointer_release(m_pointer);
            else
                wl_pointer_destroy(m_pointer);
        }
        m_relative = nullptr;
        m_pointer = nullptr;
        m_events = nullptr;
        if (m_display) wl_display_flush(m_display);
    }

    // Preparing a read fails as long as our queue holds undelivered events, so the loop delivers
    // those until it succeeds.
    void dispatchPending() override {
        if (!m_queue) return;
        // Reads what has reached the socket without waiting, whether or not Qt's own
        // reader has got to it, then hands our queue's events to their listeners.
        while (wl_display_prepare_read_queue(m_display, m_queue) != 0)
            wl_display_dispatch_queue_pending(m_display, m_queue);
        wl_display_flush(m_display);
        // The zero timeout below makes this a mere look at the socket, so the event loop is never
        // held up.
        pollfd descriptor{wl_display_get_fd(m_display), POLLIN, 0};
        // Each successful prepare must end in a read or a cancel; otherwise another thread reading
        // the same display would wait for this one forever.
        if (poll(&descriptor, 1, 0) > 0 && (descriptor.revents & POLLIN) != 0)
            wl_display_read_events(m_display);
        else
            wl_display_cancel_read(m_display);
        wl_display_dispatch_queue_pending(m_display, m_queue);
    }

    void startPeriodTimer(int periodMs, std::function<void()> onPeriod) override {
        // Without this, a restart would leave the earlier callback connected and run both on each
        // timeout.
        QObject::disconnect(m_timerConnection);
        m_timerConnection = QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(onPeriod));
        m_timer.start(periodMs);
    }

    void stopPeriodTimer() override {
        m_timer.stop();
        // Also destroys the stored callback, and with it whatever it captured.
        QObject::disconnect(m_timerConnection);
    }

    std::uint64_t monotonicMicros() override {
        // The steady clock never jumps when the system time is set, so differences between two
        // readings stay valid.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    }

    void printLine(const std::string& line) override { zembrix::printError(QString::fromStdString(line)); }

private:
    // Runs once per global the compositor lists. The first manager and the first seat are kept;
    // later ones of the same kind are passed over.
    static void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                         std::uint32_t version) {
        auto* self = static_cast<QtWaylandPointerConnection*>(data);
        if (std::strcmp(interface, zwp_relative_pointer_manager_v1_interface.name) == 0 && !self->m_manager) {
            self->m_manager = static_cast<zwp_relative_pointer_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_relative_pointer_manager_v1_interface, 1));
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->m_capabilitySeat && version >= 1) {
            // Only to learn whether the seat has a pointer; the pointer itself is made on Qt's seat.
            self->m_capabilitySeat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            // Attached before control returns to the dispatch, so the capabilities event cannot
            // arrive without a listener.
            wl_seat_add_listener(self->m_capabilitySeat, &kSeatListener, self);
        }
    }
    // An empty handler is still needed: libwayland aborts the program when an event arrives whose
    // listener entry is null.
    static void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
    // A bit mask. It stays 0 if no seat is listed, which the constructor reads as no pointer.
    static void onCapabilities(void* data, wl_seat*, std::uint32_t capabilities) {
        static_cast<QtWaylandPointerConnection*>(data)->m_seatCapabilities = capabilities;
    }
    static void onSeatName(void*, wl_seat*, const char*) {}

    static void onEnter(void* data, wl_pointer*, std::uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {
        if (auto* events = static_cast<QtWaylandPointerConnection*>(data)->m_events) events->pointerEntered();
    }
    static void onLeave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        if (auto* events = static_cast<QtWaylandPointerConnection*>(data)->m_events) events->pointerLeft();
    }
    // From here to the last axis handler, events of the ordinary pointer are accepted and dropped;
    // only enter and leave matter to the receiver.
    static void onMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
    static void onButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void onAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void onFrame(void*, wl_pointer*) {}
    static void onAxisSource(void*, wl_pointer*, std::uint32_t) {}
    static void onAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void onAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void onAxisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    // The time comes in two 32-bit halves: high 1 and low 500 make 4,294,967,796 microseconds. The
    // high half is widened first, as shifting a 32-bit value by 32 is undefined. The motion deltas
    // are ignored.
    static void onRelativeMotion(void* data, zwp_relative_pointer_v1*, std::uint32_t timeHigh, std::uint32_t timeLow,
                                 wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) {
        if (auto* events = static_cast<QtWaylandPointerConnection*>(data)->m_events)
            events->relativeMotion((static_cast<std::uint64_t>(timeHigh) << 32) | timeLow);
    }

    // libwayland keeps the pointer to a listener instead of copying it, so these tables are static
    // and outlive every proxy.
    static constexpr wl_registry_listener kRegistryListener{&onGlobal, &onGlobalRemove};
    static constexpr wl_seat_listener kSeatListener{&onCapabilities, &onSeatName};
    static constexpr wl_pointer_listener kPointerListener{&onEnter,        &onLeave,       &onMotion,     &onButton,
                                                          &onAxis,         &onFrame,       &onAxisSource, &onAxisStop,
                                                          &onAxisDiscrete, &onAxisValue120};
    static constexpr zwp_relative_pointer_v1_listener kRelativeListener{&onRelativeMotion};

    // Ready unless the constructor finds something missing; it does not change afterwards.
    Offer m_offer = Offer::ready;
    wl_display* m_display = nullptr;
    // Belongs to Qt, as the display does, and is never destroyed here.
    wl_seat* m_qtSeat = nullptr;
    wl_event_queue* m_queue = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_capabilitySeat = nullptr;
    std::uint32_t m_seatCapabilities = 0;
    // Qt's seat, wrapped so that the objects made from it live on our queue.
    wl_seat* m_seat = nullptr;
    zwp_relative_pointer_manager_v1* m_manager = nullptr;
    wl_pointer* m_pointer = nullptr;
    zwp_relative_pointer_v1* m_relative = nullptr;
    // Not owned; null while unbound, which the handlers test before passing an event on.
    Events* m_events = nullptr;
    QTimer m_timer;
    QMetaObject::Connection m_timerConnection;
};

}  // namespace

std::unique_ptr<RawMouseOs> createWaylandRawMouseOs() {
    return std::make_unique<WaylandRawMouseOs>(std::make_unique<QtWaylandPointerConnection>());
}

}  // namespace quib::runner
