/*
 * Checks that spreadOf finds the median, minimum and maximum of figures given out of order, and
 * answers with zeros for an empty list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/sample_spread.h"

namespace quib::testing {
namespace {

TEST(SampleSpreadTest, TakesTheMiddleAndTheExtremesOfUnsortedFigures) {
    struct Case {
        std::vector<double> figures;
        double median, min, max;
    };
    // In order, the four figures are 2, 3, 6 and 8, so their median is (3 + 6) / 2 = 4.5.
    const Case cases[] = {
        {{7.0}, 7.0, 7.0, 7.0},
        {{9.0, 1.0, 4.0}, 4.0, 1.0, 9.0},
        {{8.0, 2.0, 6.0, 3.0}, 4.5, 2.0, 8.0},  // an even count: between the two middle figures
        {{}, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const Spread spread = spreadOf(c.figures);
        EXPECT_DOUBLE_EQ(spread.median, c.median) << ::testing::PrintToString(c.figures);
        EXPECT_DOUBLE_EQ(spread.min, c.min) << ::testing::PrintToString(c.figures);
        EXPECT_DOUBLE_EQ(spread.max, c.max) << ::testing::PrintToString(c.figures);
    }
}

}  // namespace
}  // namespace quib::testing
