#include "app/pages/precision/precision_run.h"

#include <QRectF>
#include <algorithm>
#include <chrono>

namespace quib::precision {

PrecisionRun::PrecisionRun(PrecisionRunConfig config, const zembrix::Stopwatch& stopwatch,
                           zembrix::Scheduler& scheduler, zembrix::Random& random, std::function<void()> onChanged)
    : m_config(std::move(config)),
      m_stopwatch(stopwatch),
      m_scheduler(scheduler),
      m_random(random),
      m_onChanged(std::move(onChanged)),
      m_spawnTimer(stopwatch, scheduler) {}

PrecisionRun::~PrecisionRun() { dispose(); }

std::int64_t PrecisionRun::elapsedMicros() const { return m_stopwatch.elapsedMicros() - m_startMicros; }

void PrecisionRun::changed() {
    if (m_onChanged) m_onChanged();
}

void PrecisionRun::start() {
    m_startMicros = m_stopwatch.elapsedMicros();
    m_endTimer = m_scheduler.singleShot(std::chrono::seconds(m_config.durationSeconds), [this] { endTest(); });
    scheduleNextCircle();
}

void PrecisionRun::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    m_spawnTimer.cancel();
    m_endTimer.reset();
    m_aliveToken.reset();
}

QSizeF PrecisionRun::placementArea() const {
    return m_areaSize.width() <= 0.0 || m_areaSize.height() <= 0.0 ? kFallbackAreaSize : m_areaSize;
}

void PrecisionRun::setAreaSize(QSizeF size) {
    m_areaSize = size;
    if (m_disposed || !m_circleVisible) return;
    const QSizeF area = placementArea();
    const double r = m_circleRadius;
    const QRectF disc(m_circleCenter.x() - r, m_circleCenter.y() - r, 2 * r, 2 * r);
    if (QRectF(0.0, m_config.topInset, area.width(), area.height() - m_config.topInset).contains(disc)) return;

    // The window shrank past the circle: it moves to the nearest place inside the margins
    // (the centre when it fits there no longer), keeping its size. Where it was, the user
    // could not see it or press it, so its timing starts over as for a new circle: the
    // shown-time is stamped again after the frame that paints it in its new place, and a
    // movement or press before then belongs to no target.
    const double minX = r + kSpawnMargin;
    const double maxX = area.width() - kSpawnMargin - r;
    const double minY = m_config.topInset + r + kSpawnMargin;
    const double maxY = area.height() - kSpawnMargin - r;
    if (maxX < minX || maxY < minY)
        m_circleCenter = QPointF(area.width() / 2.0, area.height() / 2.0);
    else
        m_circleCenter =
            QPointF(std::clamp(m_circleCenter.x(), minX, maxX), std::clamp(m_circleCenter.y(), minY, maxY));
    m_spawnMicros = 0;
    m_firstMoveMicros = 0;
    stampSpawnAfterNextFrame();
    changed();
}

void PrecisionRun::onPointerMove() { recordFirstMove(); }

void PrecisionRun::recordFirstMove() {
    if (m_circleVisible && m_spawnMicros != 0 && m_firstMoveMicros == 0) m_firstMoveMicros = elapsedMicros();
}

void PrecisionRun::onPointerDown(QPointF position, std::optional<zembrix::PressStamp> stamp) {
    // Nothing to press during a pause, nor before the circle has reached the screen.
    if (m_disposed || !m_circleVisible || m_spawnMicros == 0) return;
    const std::int64_t clickMicros = stamp ? stamp->micros - m_startMicros : elapsedMicros();
    if (clickMicros < m_spawnMicros) return;
    PrecisionResult result;
    result.spawnMicros = m_spawnMicros;
    result.firstMoveMicros = m_firstMoveMicros;
    result.clickMicros = clickMicros;
    result.center = m_circleCenter;
    result.radius = m_circleRadius;
    result.clickPosition = position;
    m_results.push_back(result);
    // A miss ends the target as well.
    scheduleNextCircle();
}

void PrecisionRun::scheduleNextCircle() {
    if (m_disposed) return;
    m_circleVisible = false;
    const int pauseMs = kMinPauseMs + m_random.nextInt(kPauseSpreadMs);
    m_spawnDueMicros = elapsedMicros() + std::int64_t{pauseMs} * 1000;
    m_spawnTimer.start(m_startMicros + m_spawnDueMicros, [this] { spawnCircle(); });
    changed();
}

void PrecisionRun::spawnCircle() {
    if (m_disposed) return;
    const QSizeF area = placementArea();
    const double radius = kMinRadius + kRadiusSpread * m_random.nextDouble();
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
    stampSpawnAfterNextFrame();
    changed();
}

void PrecisionRun::stampSpawnAfterNextFrame() {
    std::weak_ptr<int> alive = m_aliveToken;
    m_scheduler.afterNextFrame([this, alive] {
        if (alive.expired() || !m_circleVisible || m_spawnMicros != 0) return;
        m_spawnMicros = elapsedMicros();
    });
}

void PrecisionRun::endTest() {
    if (m_disposed) return;
    // A circle still shown was never pressed: it is neither a hit nor a miss.
    auto results = std::move(m_results);
    auto onFinish = m_config.onFinish;
    dispose();
    // Last step: the receiver may destroy this state.
    if (onFinish) onFinish(std::move(results));
}

}  // namespace quib::precision
