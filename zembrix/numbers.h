#pragma once

#include <QString>
#include <cmath>
#include <cstdint>

namespace zembrix {

// The one rounding of the app: nearest whole number, halves away from zero
// (2.5 -> 3, -2.5 -> -3; for the non-negative times and rates shown, halves round up).
inline std::int64_t roundHalfAwayFromZero(double value) { return static_cast<std::int64_t>(std::llround(value)); }

// Fixed-point text of the unrounded value: fixed1(5.333) == "5.3", fixed2(5.333) == "5.33".
inline QString fixedDecimals(double value, int decimals) { return QString::number(value, 'f', decimals); }
inline QString fixed1(double value) { return fixedDecimals(value, 1); }
inline QString fixed2(double value) { return fixedDecimals(value, 2); }

}  // namespace zembrix
