/*
 * Runs the timed test as a loop: a pause, a circle, a press, then the next pause, until the end
 * timer fires. start() sets time zero and must come first, since recorded times count from it. A
 * circle passes through two stages: visible but not yet drawn, with m_spawnMicros at 0, and drawn,
 * with its time set; moves and presses count in the second stage alone. The gathered results leave
 * through onFinish.
 */
#include "app/pages/precision/running_view_state.h"

#include <chrono>

namespace quib::precision {

RunningViewState::RunningViewState(RunningViewConfig config, const zembrix::Stopwatch& stopwatch,
                                   zembrix::Scheduler& scheduler, zembrix::Random& random,
                                   std::function<void()> onChanged)
    : m_config(std::move(config)),
      m_stopwatch(stopwatch),
      m_scheduler(scheduler),
      m_random(random),
      m_onChanged(std::move(onChanged)) {}

RunningViewState::~RunningViewState() { dispose(); }

std::int64_t RunningViewState::elapsedMicros() const { return m_stopwatch.elapsedMicros() - m_startMicros; }

void RunningViewState::changed() {
    if (m_onChanged) m_onChanged();
}

void RunningViewState::start() {
    m_startMicros = m_stopwatch.elapsedMicros();
    m_endTimer = m_scheduler.singleShot(std::chrono::seconds(m_config.durationSeconds), [this] { endTest(); });
    scheduleNextCircle();
}

// Later calls return at once, so endTest and the destructor can both come here. Dropping
// m_aliveToken turns a pending frame callback into a no-op. After an early dispose onFinish is not
// called.
void RunningViewState::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    m_spawnTimer.reset();
    m_endTimer.reset();
    m_aliveToken.reset();
}

void RunningViewState::onPointerMove() { recordFirstMove(); }

// Zero means no move yet, so the first move after the circle is drawn is kept and later ones are
// ignored. A circle drawn at 1,200,000 and a move at 1,450,000 are 250 ms apart.
void RunningViewState::recordFirstMove() {
    if (m_circleVisible && m_spawnMicros != 0 && m_firstMoveMicros == 0) m_firstMoveMicros = elapsedMicros();
}

void RunningViewState::onPointerDown(QPointF position) {
    // Nothing to press during a pause, nor before the circle has reached the screen.
    if (m_disposed || !m_circleVisible || m_spawnMicros == 0) return;
    // Hits and misses are stored alike, with the circle's geometry to tell them apart.
    // firstMoveMicros stays 0 when the pointer did not move before the press.
    PrecisionResult result;
    result.spawnMicros = m_spawnMicros;
    result.firstMoveMicros = m_firstMoveMicros;
    result.clickMicros = elapsedMicros();
    result.center = m_circleCenter;
    result.radius = m_circleRadius;
    result.clickPosition = position;
    m_results.push_back(result);
    // A miss ends the target as well.
    scheduleNextCircle();
}

void RunningViewState::scheduleNextCircle() {
    if (m_disposed) return;
    m_circleVisible = false;
    const int pauseMs = kMinPauseMs + m_random.nextInt(kPauseSpreadMs);
    m_spawnTimer = m_scheduler.singleShot(std::chrono::milliseconds(pauseMs), [this] { spawnCircle(); });
    changed();
}

void RunningViewState::spawnCircle() {
    if (m_disposed) return;
    const QSizeF area = m_areaSize.width() <= 0.0 || m_areaSize.height() <= 0.0 ? kFallbackAreaSize : m_areaSize;
    const double radius = kMinRadius + kRadiusSpread * m_random.nextDouble();
    // The limits are for the centre, so the whole circle keeps the margin. If the margin were 10
    // and the radius 30, a width of 400 would give 40 to 360, but a width of 60 would give 40 to
    // 20; when either axis is that tight, the circle goes to the middle of the area.
    const double minX = radius + kSpawnMargin;
    const double maxX = area.width() - kSpawnMargin - radius;
    const double minY = m_config.topInset + radius + kSpawnMargin;
    const double maxY = area.height() - kSpawnMargin - radius;
    if (maxX < minX || maxY < minY) {
        m_circleCenter = QPointF(area.width() / 2.0, area.height() / 2.0);
    } else {
        const double x = minX + m_random.nextDouble() * (maxX - minX);
        const double y = minY + m_random.nextDouble() * (maxY - minY);
        m_circleCenter = QPointF(x, y);
    }
    m_circleRadius = radius;
    m_spawnMicros = 0;
    m_firstMoveMicros = 0;
    m_circleVisible = true;
    // The circle counts as shown once the frame that paints it has been drawn.
    std::weak_ptr<int> alive = m_aliveToken;
    m_scheduler.afterNextFrame([this, alive] {
        // The token is tested first because this object may be gone by then.
        if (alive.expired() || !m_circleVisible || m_spawnMicros != 0) return;
        m_spawnMicros = elapsedMicros();
    });
    changed();
}

void RunningViewState::endTest() {
    if (m_disposed) return;
    // A circle still shown was never pressed: it is neither a hit nor a miss.
    auto results = std::move(m_results);
    auto onFinish = m_config.onFinish;
    dispose();
    // Last step: the receiver may destroy this state.
    if (onFinish) onFinish(std::move(results));
}

}  // namespace quib::precision
