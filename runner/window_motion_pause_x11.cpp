#include "runner/window_motion_pause_x11.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace quib::runner {
namespace {

// Every core mask bit that brings motion: plain, hinted and with buttons held.
constexpr std::uint32_t kCoreMotion = XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_POINTER_MOTION_HINT |
                                      XCB_EVENT_MASK_BUTTON_1_MOTION | XCB_EVENT_MASK_BUTTON_2_MOTION |
                                      XCB_EVENT_MASK_BUTTON_3_MOTION | XCB_EVENT_MASK_BUTTON_4_MOTION |
                                      XCB_EVENT_MASK_BUTTON_5_MOTION | XCB_EVENT_MASK_BUTTON_MOTION;

// A mask's header is one protocol word: the device id and the mask's length in words.
static_assert(sizeof(xcb_input_event_mask_t) == sizeof(std::uint32_t));

// Waits for the server's answer and drops its error, if any: a window that went
// away meanwhile is no fault worth Qt's warning on its connection.
void check(xcb_connection_t* connection, xcb_void_cookie_t cookie) { std::free(xcb_request_check(connection, cookie)); }

void setCoreMask(xcb_connection_t* connection, std::uint32_t window, std::uint32_t mask) {
    check(connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
}

// The mask length in a mask's header word, copied as the header struct lies in memory.
std::uint16_t maskLength(std::uint32_t header) {
    xcb_input_event_mask_t mask;
    std::memcpy(&mask, &header, sizeof(mask));
    return mask.mask_len;
}

}  // namespace

std::unique_ptr<WindowMotionPause> WindowMotionPause::forQtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    return std::make_unique<WindowMotionPause>(connection);
}

WindowMotionPause::WindowMotionPause(xcb_connection_t* connection) : m_connection(connection) {}

WindowMotionPause::~WindowMotionPause() { resume(); }

void WindowMotionPause::pause() {
    if (m_paused) return;
    m_paused = true;
    m_saved.clear();
    for (QWindow* window : QGuiApplication::allWindows()) {
        // Only windows with an X window of their own select anything.
        if (!window->handle()) continue;
        SavedSelection saved;
        if (!save(window, saved)) continue;
        setCoreMask(m_connection, saved.nativeId, saved.coreMask & ~kCoreMotion);
        std::vector<std::uint32_t> paused = saved.xiMasks;
        for (std::size_t at = 0; at < paused.size();) {
            const std::uint16_t length = maskLength(paused[at]);
            // Event types 0 to 31 are the first word's bits; motion is one of them.
            if (length > 0) paused[at + 1] &= ~std::uint32_t{XCB_INPUT_XI_EVENT_MASK_MOTION};
            at += 1u + length;
        }
        selectXiMasks(saved.nativeId, paused, saved.xiMaskCount);
        m_saved.push_back(std::move(saved));
    }
}

void WindowMotionPause::resume() {
    if (!m_paused) return;
    m_paused = false;
    for (const SavedSelection& saved : m_saved) {
        // A window destroyed or re-created meanwhile has selected afresh.
        if (!saved.window || !saved.window->handle() || saved.window->winId() != saved.nativeId) continue;
        setCoreMask(m_connection, saved.nativeId, saved.coreMask);
        selectXiMasks(saved.nativeId, saved.xiMasks, saved.xiMaskCount);
    }
    m_saved.clear();
}

bool WindowMotionPause::save(QWindow* window, SavedSelection& saved) {
    saved.window = window;
    saved.nativeId = static_cast<std::uint32_t>(window->winId());

    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, saved.nativeId), nullptr);
    if (!attributes) return false;
    saved.coreMask = attributes->your_event_mask;
    std::free(attributes);

    // The masks come back in the layout the select request takes.
    xcb_input_xi_get_selected_events_reply_t* selected = xcb_input_xi_get_selected_events_reply(
        m_connection, xcb_input_xi_get_selected_events(m_connection, saved.nativeId), nullptr);
    if (!selected) return true;  // no XInput 2 here: the core mask is all there is
    saved.xiMaskCount = selected->num_masks;
    for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(selected); masks.rem > 0;
         xcb_input_event_mask_next(&masks)) {
        const xcb_input_event_mask_t* mask = masks.data;
        std::uint32_t header = 0;
        std::memcpy(&header, mask, sizeof(header));
        saved.xiMasks.push_back(header);
        const std::uint32_t* words = xcb_input_event_mask_mask(mask);
        saved.xiMasks.insert(saved.xiMasks.end(), words, words + mask->mask_len);
    }
    std::free(selected);
    return true;
}

void WindowMotionPause::selectXiMasks(std::uint32_t nativeId, const std::vector<std::uint32_t>& masks,
                                      std::uint16_t count) {
    if (count == 0) return;
    check(m_connection,
          xcb_input_xi_select_events_checked(m_connection, nativeId, count,
                                             reinterpret_cast<const xcb_input_event_mask_t*>(masks.data())));
}

}  // namespace quib::runner
