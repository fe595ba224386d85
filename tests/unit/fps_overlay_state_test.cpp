/*
 * Checks the figures that FpsOverlayState derives from reported frame timings and the text it
 * makes of them. Batches go in through onTimings, which keeps the durations of the latest 120
 * frames across calls; text() then gives the rate, the mean and the worst duration. The helpers
 * build timings in microseconds, and the parameterized suite compares whole strings.
 */
#include <gtest/gtest.h>

#include "app/ui/fps_overlay.h"

namespace quib {
namespace {

// Leaves 1000 µs between frames, so {1000, 3000} becomes 0 to 1000 and 2000 to 5000.
std::vector<zembrix::FrameTiming> frames(std::initializer_list<std::int64_t> durations) {
    std::vector<zembrix::FrameTiming> result;
    std::int64_t start = 0;
    for (const auto duration : durations) {
        result.push_back({start, start + duration});
        start += duration + 1000;
    }
    return result;
}

std::vector<zembrix::FrameTiming> repeated(std::int64_t duration, int count) {
    std::vector<zembrix::FrameTiming> result;
    for (int i = 0; i < count; ++i) result.push_back({i * 100'000LL, i * 100'000LL + duration});
    return result;
}

TEST(FpsOverlayState, ReadsZeroBeforeAnyReport) {
    EXPECT_EQ(FpsOverlayState().text(), QStringLiteral("0 fps  avg 0.0 ms  worst 0.0 ms"));
}

// The durations are 1 to 200, so dropping the oldest 80 leaves 81 at the front and 200 at the
// back.
TEST(FpsOverlayState, KeepsOnlyTheLatest120Frames) {
    FpsOverlayState state;
    std::vector<zembrix::FrameTiming> batch;
    for (int i = 0; i < 200; ++i) batch.push_back({0, i + 1});
    state.onTimings(batch);
    ASSERT_EQ(state.frameDurations().size(), 120u);
    EXPECT_EQ(state.frameDurations().front(), 81);
    EXPECT_EQ(state.frameDurations().back(), 200);
}

// 140 frames come in and the first 20 go: 80 of 10 ms remain before the 40 of 20 ms.
TEST(FpsOverlayState, QueueSpansBatches) {
    FpsOverlayState state;
    state.onTimings(repeated(10'000, 100));
    state.onTimings(repeated(20'000, 40));
    ASSERT_EQ(state.frameDurations().size(), 120u);
    EXPECT_EQ(state.frameDurations().front(), 10'000);
    EXPECT_DOUBLE_EQ(state.worstMs(), 20.0);
}

struct TextCase {
    const char* name;
    std::vector<zembrix::FrameTiming> timings;
    const char* expected;
};

class FpsOverlayText : public ::testing::TestWithParam<TextCase> {};

TEST_P(FpsOverlayText, FormatsTheFigures) {
    FpsOverlayState state;
    state.onTimings(GetParam().timings);
    EXPECT_EQ(state.text(), QString::fromUtf8(GetParam().expected));
}

std::vector<zembrix::FrameTiming> oneSlowFrame() {
    auto result = repeated(16'000, 119);
    result.push_back({20'000'000, 20'050'000});
    return result;
}

// The rate is 1000 divided by the mean duration and ignores the gaps: MixedFrames has a mean of 2
// ms and so 500 fps, though its two frames span 5 ms. A mean of zero reads as 0 fps.
INSTANTIATE_TEST_SUITE_P(Figures, FpsOverlayText,
                         ::testing::Values(
                             // 62.5 fps rounds half away from zero.
                             TextCase{"Steady16ms", repeated(16'000, 120), "63 fps  avg 16.0 ms  worst 16.0 ms"},
                             // 119 x 16 ms + 50 ms: mean 16.283 ms, 61.4 fps.
                             TextCase{"OneSlowFrame", oneSlowFrame(), "61 fps  avg 16.3 ms  worst 50.0 ms"},
                             TextCase{"MixedFrames", frames({1'000, 3'000}), "500 fps  avg 2.0 ms  worst 3.0 ms"},
                             TextCase{"ZeroLengthFrames", repeated(0, 3), "0 fps  avg 0.0 ms  worst 0.0 ms"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quib
