#include "zembrix/frame_timings.h"

namespace zembrix {

FrameTimings::ListenerId FrameTimings::addListener(Listener listener) {
    const ListenerId id = m_nextId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void FrameTimings::removeListener(ListenerId id) { m_listeners.erase(id); }

void FrameTimings::runAfterNextFrame(std::function<void()> callback) {
    m_afterFrame.push_back(std::move(callback));
    if (m_requestFrame) m_requestFrame();
}

void FrameTimings::frameFinished(const FrameTiming& timing) {
    m_pending.push_back(timing);
    // Callbacks registered while these run wait for the following frame.
    auto callbacks = std::move(m_afterFrame);
    m_afterFrame.clear();
    for (auto& callback : callbacks) callback();
}

void FrameTimings::deliverPending() {
    if (m_pending.empty()) return;
    const auto batch = std::move(m_pending);
    m_pending.clear();
    // A listener may remove itself (or another) while the batch is handed out.
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners) {
        if (m_listeners.count(id)) listener(batch);
    }
}

}  // namespace zembrix
