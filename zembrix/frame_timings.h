#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace zembrix {

// One drawn frame of the main window, in stopwatch microseconds: from the start of
// handling its update request to the end of the backing-store flush.
struct FrameTiming {
    std::int64_t startMicros = 0;
    std::int64_t endMicros = 0;
    std::int64_t totalMicros() const { return endMicros - startMicros; }
};

// Collects the frames of the main window and hands them to listeners in batches.
// It also runs the callbacks that wait for "the end of the next frame".
class FrameTimings {
public:
    using Listener = std::function<void(const std::vector<FrameTiming>&)>;
    using ListenerId = int;

    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

    // Runs once at the end of the next frame. The request hook (set by the window)
    // makes sure such a frame comes even when nothing else is being redrawn.
    void runAfterNextFrame(std::function<void()> callback);
    void setFrameRequester(std::function<void()> requester) { m_requestFrame = std::move(requester); }
    bool hasAfterFrameCallbacks() const { return !m_afterFrame.empty(); }

    // Called by the window at the end of each frame.
    void frameFinished(const FrameTiming& timing);
    // Delivers the frames gathered since the last delivery as one batch.
    void deliverPending();

private:
    std::map<ListenerId, Listener> m_listeners;
    ListenerId m_nextId = 1;
    std::vector<FrameTiming> m_pending;
    std::vector<std::function<void()>> m_afterFrame;
    std::function<void()> m_requestFrame;
};

}  // namespace zembrix
