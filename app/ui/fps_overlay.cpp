#include "app/ui/fps_overlay.h"

#include <algorithm>
#include <numeric>

#include "app/ui/text.h"
#include "app/ui/theme.h"
#include "zembrix/numbers.h"

namespace quib {

void FpsOverlayState::onTimings(const std::vector<zembrix::FrameTiming>& timings) {
    for (const auto& timing : timings) {
        m_frameDurations.push_back(timing.totalMicros());
        if (m_frameDurations.size() > kMaxFrames) m_frameDurations.pop_front();
    }
    recalc();
}

void FpsOverlayState::recalc() {
    if (m_frameDurations.empty()) return;
    const std::int64_t sum = std::accumulate(m_frameDurations.begin(), m_frameDurations.end(), std::int64_t{0});
    const double mean = static_cast<double>(sum) / static_cast<double>(m_frameDurations.size());
    const std::int64_t worst =
        std::max(std::int64_t{0}, *std::max_element(m_frameDurations.begin(), m_frameDurations.end()));
    m_avgMs = mean / 1000.0;
    m_worstMs = static_cast<double>(worst) / 1000.0;
    m_fps = m_avgMs > 0 ? 1000.0 / m_avgMs : 0.0;
}

QString FpsOverlayState::text() const {
    return QStringLiteral("%1 fps  avg %2 ms  worst %3 ms")
        .arg(zembrix::roundHalfAwayFromZero(m_fps))
        .arg(zembrix::fixed1(m_avgMs), zembrix::fixed1(m_worstMs));
}

FpsOverlay::FpsOverlay(zembrix::FrameTimings& frames, QWidget* parent) : QLabel(parent), m_frames(frames) {
    setFont(theme::monoFont(11));
    ui::setTextColor(this, theme::white(179));
    setText(m_state.text());
    m_listener = m_frames.addListener([this](const std::vector<zembrix::FrameTiming>& timings) {
        m_state.onTimings(timings);
        // A batch of one frame just after the readout changed is the frame that drew
        // the change: showing its figures would draw another frame, and so on, a
        // frame every batch while nothing else moves, each one keeping the UI thread
        // from a press that arrives meanwhile. Its figures show with the next batch.
        const bool onlyOwnFrame = m_ownFramePending && timings.size() == 1;
        m_ownFramePending = false;
        if (onlyOwnFrame) return;
        // Setting the same text again would draw a frame for nothing.
        const QString next = m_state.text();
        if (next == text()) return;
        setText(next);
        m_ownFramePending = true;
    });
}

FpsOverlay::~FpsOverlay() { m_frames.removeListener(m_listener); }

}  // namespace quib
