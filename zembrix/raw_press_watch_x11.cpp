#include "zembrix/raw_press_watch_x11.h"

#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace zembrix {
namespace {

struct Connection {
    xcb_connection_t* connection = nullptr;
    ~Connection() {
        if (connection) xcb_disconnect(connection);
    }
};

// Asks for the raw button and key presses of every master device. Raw reports of
// master devices come from XInput 2.1 on, and only to a client that says it knows 2.1.
std::optional<std::uint8_t> selectRawPresses(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present) return std::nullopt;
    auto* version = xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr);
    const bool knows21 =
        version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!knows21) return std::nullopt;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_generic_error_t* error =
        xcb_request_check(connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head));
    const bool selected = error == nullptr;
    std::free(error);
    if (!selected) return std::nullopt;
    return extension->major_opcode;
}

}  // namespace

RawPressWatch::RawPressWatch(const Stopwatch& stopwatch, EarlyPressTimes& times)
    : m_stopwatch(stopwatch), m_times(times) {
    if (!m_stop.valid()) return;
    // The connection (to the display in DISPLAY, the one Qt opens) is made on the thread:
    // the UI thread does not wait for the server.
    m_thread = std::thread([this] { run(); });
}

RawPressWatch::~RawPressWatch() {
    if (!m_thread.joinable()) return;
    m_stop.raise();
    m_thread.join();
}

void RawPressWatch::run() {
    Connection x;
    x.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x.connection)) return;
    const std::optional<std::uint8_t> xinput = selectRawPresses(x.connection);
    if (!xinput) return;
    pollfd fds[2] = {{xcb_get_file_descriptor(x.connection), POLLIN, 0}, {m_stop.fd(), POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        // Everything read in this wake-up reached the process now.
        const std::int64_t now = m_stopwatch.elapsedMicros();
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.connection)) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == *xinput) {
                const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
                if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                    // Buttons 4 to 7 are wheel steps, not presses.
                    if (raw->detail < 4 || raw->detail > 7)
                        m_times.note(PressKind::button, raw->detail, raw->time, now);
                } else if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS) {
                    m_times.note(PressKind::key, raw->detail, raw->time, now);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(x.connection)) return;
    }
}

}  // namespace zembrix
