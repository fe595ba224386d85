#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quib::testing {

// The middle and the extremes of a set of measured figures.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

// The median is the mean of the two middle figures when their count is even; no
// figures give all zeros.
inline Spread spreadOf(std::vector<double> figures) {
    if (figures.empty()) return {};
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    const double median = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
    return {median, figures.front(), figures.back()};
}

}  // namespace quib::testing
