#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace quib::testing {

// Frequency of a tone from its rising zero crossings (first to last crossing).
inline double zeroCrossingFrequency(const std::vector<float>& mono, int sampleRate) {
    std::vector<double> crossings;
    for (std::size_t i = 1; i < mono.size(); ++i) {
        if (mono[i - 1] < 0.0f && mono[i] >= 0.0f) {
            // Interpolated position of the crossing between the two samples.
            crossings.push_back(static_cast<double>(i - 1) + mono[i - 1] / (mono[i - 1] - mono[i]));
        }
    }
    if (crossings.size() < 2) return 0.0;
    return (crossings.size() - 1) * sampleRate / (crossings.back() - crossings.front());
}

inline float peak(const std::vector<float>& mono) {
    float result = 0.0f;
    for (float sample : mono) result = std::max(result, std::abs(sample));
    return result;
}

// The largest change from one sample to the next: a click shows as a jump far
// above what the tone's own slope allows.
inline float largestStep(const std::vector<float>& mono) {
    float result = 0.0f;
    for (std::size_t i = 1; i < mono.size(); ++i) result = std::max(result, std::abs(mono[i] - mono[i - 1]));
    return result;
}

// The steepest step a sine of this amplitude and frequency can take between samples.
inline double sineSlope(double amplitude, double frequency, int sampleRate) {
    return amplitude * 2.0 * 3.14159265358979323846 * frequency / sampleRate;
}

}  // namespace quib::testing
