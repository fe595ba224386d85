/*
 * Checks how FrameTimings passes on finished frames, and the number helpers used to show figures.
 * frameFinished gathers a timing and runs the callbacks waiting for that frame, while listeners
 * hear nothing until deliverPending hands them the gathered frames as one batch. Listeners and
 * callbacks may call back into the object while they run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "zembrix/frame_timings.h"
#include "zembrix/numbers.h"

namespace zembrix {
namespace {

TEST(FrameTimings, DeliversGatheredFramesAsOneBatchToEveryListener) {
    FrameTimings frames;
    std::vector<std::size_t> batchesA;
    std::vector<std::size_t> batchesB;
    frames.addListener([&](const auto& batch) { batchesA.push_back(batch.size()); });
    const auto b = frames.addListener([&](const auto& batch) { batchesB.push_back(batch.size()); });

    frames.frameFinished({0, 10});
    frames.frameFinished({20, 35});
    frames.deliverPending();
    // Removed between two deliveries, b has the batch of two but not the later batch of one.
    frames.removeListener(b);
    frames.frameFinished({40, 41});
    frames.deliverPending();
    frames.deliverPending();  // nothing new: nothing delivered

    EXPECT_EQ(batchesA, (std::vector<std::size_t>{2, 1}));
    EXPECT_EQ(batchesB, (std::vector<std::size_t>{2}));
}

TEST(FrameTimings, AfterFrameCallbacksRunAtTheEndOfTheNextFrameOnlyAndRequestIt) {
    FrameTimings frames;
    int requests = 0;
    frames.setFrameRequester([&] { ++requests; });
    std::vector<int> order;
    frames.runAfterNextFrame([&] {
        order.push_back(1);
        // Registered while a frame is ending, this callback must wait for the following one and
        // ask for it itself, which makes the second request.
        frames.runAfterNextFrame([&] { order.push_back(2); });
    });
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(order.empty());

    frames.frameFinished({0, 5});
    EXPECT_EQ(order, (std::vector<int>{1}));
    frames.frameFinished({10, 15});
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(requests, 2);
}

TEST(FrameTimings, AListenerMayRemoveItselfWhileABatchIsHandedOut) {
    FrameTimings frames;
    int calls = 0;
    FrameTimings::ListenerId self = 0;
    // The id is known only once addListener has returned, so the lambda captures self by reference
    // and reads it at the first delivery.
    self = frames.addListener([&](const auto&) {
        ++calls;
        frames.removeListener(self);
    });
    frames.frameFinished({0, 1});
    frames.deliverPending();
    frames.frameFinished({2, 3});
    frames.deliverPending();
    EXPECT_EQ(calls, 1);
}

TEST(Numbers, RoundsHalvesAwayFromZeroAndRendersFixedDecimals) {
    struct Case {
        double value;
        std::int64_t rounded;
        const char* one;
        const char* two;
    };
    // The halves are exact in binary, so they test the rounding rule itself: -2.5 goes to -3,
    // where rounding halves upwards would give -2.
    const Case cases[] = {
        {249.5, 250, "249.5", "249.50"}, {249.4, 249, "249.4", "249.40"}, {-2.5, -3, "-2.5", "-2.50"},
        {62.5, 63, "62.5", "62.50"},     {5.333333, 5, "5.3", "5.33"},    {0.0, 0, "0.0", "0.00"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(roundHalfAwayFromZero(test.value), test.rounded);
        EXPECT_EQ(fixed1(test.value), QString::fromLatin1(test.one));
        EXPECT_EQ(fixed2(test.value), QString::fromLatin1(test.two));
    }
}

}  // namespace
}  // namespace zembrix
