// The latency test's job done by a window without any toolkit, straight on the X
// protocol, as the floor any program on this machine and display server can reach: a
// panel that turns green after a random fore-period; the onset stamped when the display
// server answers a round trip sent right after the fill (so the fill is on the screen),
// the press stamped the moment the event loop wakes up for the server's first report of
// it (the raw press of XInput 2, sent before the press goes to a window), before any
// event is read. The loop does nothing else, so nothing stands between a press's
// arrival and its stamp but the wake-up itself. Each reaction is printed in quib's console format,
// so that the latency robot reads all programs the same way:
//   Latency reaction: Visual + Mouse, trial 1/5, arrival time: 201 ms (200734 us)
// The panel's colours and the stimulus's timing are quib's. Trials run one after the
// other until the process is ended; any button or key answers.
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>

#include "tests/e2e/reaction_panel.h"

namespace {

using Clock = std::chrono::steady_clock;

using namespace quib::e2e::reaction_panel;
constexpr std::uint16_t kWidth = 1280;
constexpr std::uint16_t kHeight = 800;
constexpr char kTitle[] = "window without a toolkit";

struct Freed {
    void* pointer;
    ~Freed() { std::free(pointer); }
};

class ReactionPanel {
public:
    explicit ReactionPanel(xcb_connection_t* connection) : m_connection(connection) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        m_window = xcb_generate_id(connection);
        const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE;
        const std::uint32_t values[] = {kWaiting, events};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                          values);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof kTitle - 1, kTitle);
        m_gc = xcb_generate_id(connection);
        const std::uint32_t foreground = kWaiting;
        xcb_create_gc(connection, m_gc, m_window, XCB_GC_FOREGROUND, &foreground);
        xcb_map_window(connection, m_window);
        selectRawPresses(screen->root);
        startTrial();
    }

    bool hasRawPresses() const { return m_xinput != 0; }

    int run() {
        const int fd = xcb_get_file_descriptor(m_connection);
        for (;;) {
            int timeout = -1;
            if (m_deadline) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_deadline - Clock::now());
                timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
            }
            pollfd pfd{fd, POLLIN, 0};
            if (poll(&pfd, 1, timeout) < 0 && errno != EINTR) return 1;
            // Whatever this wake-up reads reached the process now.
            const Clock::time_point arrival = Clock::now();
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                Freed freed{event};
                handle(event, arrival);
            }
            if (xcb_connection_has_error(m_connection)) return 0;
            if (m_deadline && Clock::now() >= *m_deadline) {
                advance();
                // Events read while waiting for the server's answer are not waiting on the socket.
                while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection)) {
                    Freed freed{event};
                    handle(event, Clock::now());
                }
            }
            xcb_flush(m_connection);
        }
    }

private:
    // Raw presses of every master device come from XInput 2.1 on, to a client that says it knows 2.1.
    void selectRawPresses(xcb_window_t root) {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_input_id);
        if (!extension || !extension->present) return;
        Freed version{
            xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr)};
        const auto* reply = static_cast<const xcb_input_xi_query_version_reply_t*>(version.pointer);
        if (!reply || (reply->major_version == 2 && reply->minor_version < 1)) return;
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t bits;
        } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
        Freed error{
            xcb_request_check(m_connection, xcb_input_xi_select_events_checked(m_connection, root, 1, &mask.head))};
        if (!error.pointer) m_xinput = extension->major_opcode;
    }

    void fill() {
        const std::uint32_t colour = colourOf(m_state);
        xcb_change_gc(m_connection, m_gc, XCB_GC_FOREGROUND, &colour);
        const xcb_rectangle_t all{0, 0, kWidth, kHeight};
        xcb_poly_fill_rectangle(m_connection, m_window, m_gc, 1, &all);
    }

    void handle(xcb_generic_event_t* event, Clock::time_point arrival) {
        switch (event->response_type & 0x7f) {
            case XCB_EXPOSE:
                fill();
                break;
            case XCB_GE_GENERIC: {
                const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
                if (generic->extension != m_xinput) break;
                const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
                // Buttons 4 to 7 are wheel steps; a held key's repeats are flagged.
                if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS && (raw->detail < 4 || raw->detail > 7)) {
                    answer("Visual + Mouse", arrival);
                } else if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS &&
                           (raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT) == 0) {
                    answer("Visual + Keyboard", arrival);
                }
                break;
            }
            default:
                break;
        }
    }

    void enter(State state, std::optional<Clock::duration> next) {
        m_state = state;
        fill();
        m_deadline = next ? std::optional<Clock::time_point>(Clock::now() + *next) : std::nullopt;
    }

    void startTrial() {
        m_onset.reset();
        std::uniform_int_distribution<int> forePeriod(kMinForePeriodMs, kMaxForePeriodMs);
        enter(State::waiting, std::chrono::milliseconds(forePeriod(m_random)));
    }

    void advance() {
        if (m_state != State::waiting) {
            startTrial();
            return;
        }
        enter(State::go, std::nullopt);
        // The fill is on the screen once the server has answered a request sent after it.
        Freed reply{xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)};
        m_onset = Clock::now();
    }

    void answer(const char* variant, Clock::time_point pressedAt) {
        if (m_state == State::waiting || (m_state == State::go && (!m_onset || pressedAt < *m_onset))) {
            enter(State::tooSoon, std::chrono::milliseconds(kTooSoonPauseMs));
            return;
        }
        if (m_state != State::go) return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(pressedAt - *m_onset).count();
        ++m_trial;
        printReaction(variant, m_trial, "arrival", elapsed);
        enter(State::recorded, std::chrono::milliseconds(kFollowUpMs));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    State m_state = State::waiting;
    std::optional<Clock::time_point> m_deadline;
    std::optional<Clock::time_point> m_onset;
    std::uint8_t m_xinput = 0;
    int m_trial = 0;
    std::mt19937 m_random{std::random_device{}()};
};

}  // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "native_reaction_window: cannot connect to the display\n");
        return 1;
    }
    ReactionPanel panel(connection);
    if (!panel.hasRawPresses()) {
        std::fprintf(stderr, "native_reaction_window: the display server reports no raw presses (XInput 2.1)\n");
        return 1;
    }
    xcb_flush(connection);
    const int result = panel.run();
    xcb_disconnect(connection);
    return result;
}
