#pragma once

#include <QPointF>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/pages/precision/precision_result.h"
#include "zembrix/deadline_timer.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/random.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib::precision {

inline constexpr int kMinPauseMs = 250;
inline constexpr int kPauseSpreadMs = 550;  // pauses of 250 to 799 ms
inline constexpr double kMinRadius = 18.0;
inline constexpr double kRadiusSpread = 42.0;  // radii in [18, 60)
inline constexpr double kSpawnMargin = 24.0;
// Used for placement when the area reports no size yet.
inline constexpr QSizeF kFallbackAreaSize{800.0, 600.0};

// What the page gives a run.
struct PrecisionRunConfig {
    int durationSeconds = 20;
    // Added to the top margin of the spawn area (room for a title bar above the targets).
    double topInset = 0.0;
    // Receives the results once, when the time is up. It may destroy the run.
    std::function<void(std::vector<PrecisionResult>)> onFinish;
};

// One run of the precision test: one circle at a time at a random place and size,
// a random pause before each, every accepted press recorded as a hit or a miss.
// Positions (area size, presses, the circle) share one logical-pixel frame.
// Destroying the run disposes it.
class PrecisionRun final {
public:
    // random must outlive the run; onChanged runs whenever the circle appears or goes away.
    PrecisionRun(PrecisionRunConfig config, const zembrix::Stopwatch& stopwatch, zembrix::Scheduler& scheduler,
                 zembrix::Random& random, std::function<void()> onChanged);
    ~PrecisionRun();
    PrecisionRun(const PrecisionRun&) = delete;
    PrecisionRun& operator=(const PrecisionRun&) = delete;

    // Starts the run clock and the end timer, then waits out the first pause.
    void start();
    // The size of the area targets are placed in, read when each circle is placed. A circle
    // shown now that no longer lies wholly inside the area moves into it and counts as new.
    void setAreaSize(QSizeF size);
    // Any pointer movement over the view, with or without a button held; only its moment matters.
    void onPointerMove();
    // Any press in the view, with any button, at the stamp's stopwatch time (now without one).
    // A press from before the circle reached the screen is not one on it.
    void onPointerDown(QPointF position, std::optional<zembrix::PressStamp> stamp = std::nullopt);
    // Cancels both timers; nothing is reported afterwards. Idempotent.
    void dispose();

    const PrecisionRunConfig& config() const { return m_config; }
    bool circleVisible() const { return m_circleVisible; }
    QPointF circleCenter() const { return m_circleCenter; }
    double circleRadius() const { return m_circleRadius; }
    // When the current or next circle is due, in run-clock microseconds: the end of its pause.
    std::int64_t spawnDueMicros() const { return m_spawnDueMicros; }
    // 0 until the first frame showing the current circle has been drawn.
    std::int64_t spawnMicros() const { return m_spawnMicros; }
    std::int64_t firstMoveMicros() const { return m_firstMoveMicros; }
    const std::vector<PrecisionResult>& results() const { return m_results; }
    // Run-clock microseconds since start().
    std::int64_t elapsedMicros() const;

private:
    void recordFirstMove();
    void scheduleNextCircle();
    void spawnCircle();
    // The area to place circles in: the fallback size until the view reports one.
    QSizeF placementArea() const;
    // Counts the circle as shown once the frame that paints it has been drawn.
    void stampSpawnAfterNextFrame();
    void endTest();
    void changed();

    PrecisionRunConfig m_config;
    const zembrix::Stopwatch& m_stopwatch;
    zembrix::Scheduler& m_scheduler;
    zembrix::Random& m_random;
    std::function<void()> m_onChanged;

    QSizeF m_areaSize;
    std::int64_t m_startMicros = 0;
    std::vector<PrecisionResult> m_results;
    zembrix::TimerPtr m_endTimer;
    // Each circle is due at the end of its pause, counted from when the pause began.
    zembrix::DeadlineTimer m_spawnTimer;
    std::int64_t m_spawnDueMicros = 0;
    bool m_circleVisible = false;
    QPointF m_circleCenter;
    double m_circleRadius = 0.0;
    std::int64_t m_spawnMicros = 0;
    std::int64_t m_firstMoveMicros = 0;
    bool m_disposed = false;
    // After-frame callbacks hold a weak reference: once the state is gone they do nothing.
    std::shared_ptr<int> m_aliveToken = std::make_shared<int>(0);
};

}  // namespace quib::precision
