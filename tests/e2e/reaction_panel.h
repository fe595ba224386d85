#pragma once

#include <cstdint>

// The latency test's panel as quib draws it: the colours the latency robot watches for and
// the trial timing the reaction windows that stand in for quib keep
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

}  // namespace quib::e2e::reaction_panel
