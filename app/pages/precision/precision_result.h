#pragma once

#include <QPointF>
#include <cmath>
#include <cstdint>

namespace quib::precision {

// One pressed target. Times are run-clock microseconds (the clock starts with the run);
// positions and sizes are logical pixels in the frame the targets are drawn in.
struct PrecisionResult {
    std::int64_t spawnMicros = 0;      // the end of the first frame that showed the circle
    std::int64_t firstMoveMicros = 0;  // first pointer movement after spawnMicros; 0 when none before the press
    std::int64_t clickMicros = 0;      // when the press was handled
    QPointF center;
    double radius = 0.0;
    QPointF clickPosition;

    double errorPx() const { return std::hypot(clickPosition.x() - center.x(), clickPosition.y() - center.y()); }
    // 0 at the centre, 1 on the rim.
    double errorNormalized() const { return errorPx() / radius; }
    // The rim counts as a hit; a distance that is not a number does not (the comparison is false).
    bool isHit() const { return errorPx() <= radius; }
    double clickReactionMs() const { return static_cast<double>(clickMicros - spawnMicros) / 1000.0; }
    // 0 when the pointer did not move between the painting and the press.
    double moveReactionMs() const {
        return firstMoveMicros >= 1 ? static_cast<double>(firstMoveMicros - spawnMicros) / 1000.0 : 0.0;
    }
    bool hasMove() const { return firstMoveMicros > 0; }
};

}  // namespace quib::precision
