#pragma once

#include <QLabel>
#include <QString>
#include <cstdint>
#include <deque>
#include <vector>

#include "zembrix/frame_timings.h"

namespace quib {

// The figures of the frame-rate readout over the most recent 120 frames.
class FpsOverlayState {
public:
    static constexpr std::size_t kMaxFrames = 120;

    // Appends the batch (dropping the oldest frames beyond 120) and recomputes.
    void onTimings(const std::vector<zembrix::FrameTiming>& timings);

    double fps() const { return m_fps; }
    double avgMs() const { return m_avgMs; }
    double worstMs() const { return m_worstMs; }
    const std::deque<std::int64_t>& frameDurations() const { return m_frameDurations; }

    // "63 fps  avg 16.0 ms  worst 16.0 ms"
    QString text() const;

private:
    void recalc();

    std::deque<std::int64_t> m_frameDurations;
    double m_fps = 0.0;
    double m_avgMs = 0.0;
    double m_worstMs = 0.0;
};

// The live readout; each footer has its own, fed by the window's frame timings.
class FpsOverlay final : public QLabel {
    Q_OBJECT

public:
    explicit FpsOverlay(zembrix::FrameTimings& frames, QWidget* parent = nullptr);
    ~FpsOverlay() override;

    const FpsOverlayState& state() const { return m_state; }

private:
    zembrix::FrameTimings& m_frames;
    zembrix::FrameTimings::ListenerId m_listener;
    FpsOverlayState m_state;
    bool m_ownFramePending = false;  // the readout changed, and its frame is not delivered yet
};

}  // namespace quib
