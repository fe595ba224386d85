#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>

// The latency test's panel as quib draws it: the colours the latency robot watches for, and
// the trial timing, states and console line of the reaction windows that stand in for quib
// (bare_reaction_window.cpp, native_reaction_window.cpp).
namespace quib::e2e::reaction_panel {

// 0xRRGGBB.
inline constexpr std::uint32_t kWaiting = 0x1A1A2E;
inline constexpr std::uint32_t kGo = 0x00E676;
inline constexpr std::uint32_t kTooSoon = 0xD32F2F;
inline constexpr std::uint32_t kRecorded = 0x1B5E20;

inline constexpr int kMinForePeriodMs = 800;
inline constexpr int kMaxForePeriodMs = 2500;
inline constexpr int kFollowUpMs = 600;
inline constexpr int kTooSoonPauseMs = 1000;
inline constexpr int kTrialsPerVariant = 5;

enum class State { waiting, go, tooSoon, recorded };

constexpr std::uint32_t colourOf(State state) {
    switch (state) {
        case State::waiting:
            return kWaiting;
        case State::go:
            return kGo;
        case State::tooSoon:
            return kTooSoon;
        case State::recorded:
            return kRecorded;
    }
    return kWaiting;
}

// The reaction in quib's console format, for the robot, e.g.
//   Latency reaction: Visual + Mouse, trial 1/5, handler time: 201 ms (200734 us)
// `trial` counts from 1 over the whole run; `stamp` says where the press's time was taken.
inline void printReaction(const char* variant, int trial, const char* stamp, long long elapsedMicros) {
    std::printf("Latency reaction: %s, trial %d/%d, %s time: %lld ms (%lld us)\n", variant,
                (trial - 1) % kTrialsPerVariant + 1, kTrialsPerVariant, stamp,
                static_cast<long long>(std::llround(static_cast<double>(elapsedMicros) / 1000.0)), elapsedMicros);
    std::fflush(stdout);
}

}  // namespace quib::e2e::reaction_panel
