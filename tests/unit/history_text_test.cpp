#include "app/pages/history/history_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace quib::history {
namespace {

TEST(HistoryText, FiguresShowUpToTwoDecimalsWithoutTrailingZeros) {
    const std::pair<double, const char*> cases[] = {
        {231, "231"},
        {245.5, "245.5"},
        {33.781, "33.78"},
        {1.004, "1"},
        {-0.001, "0"},
        {2.996, "3"},
        {0.1, "0.1"},
        {-12.25, "-12.25"},
        {std::numeric_limits<double>::quiet_NaN(), "\u2013"},
        {std::numeric_limits<double>::infinity(), "\u2013"},
    };
    for (const auto& [value, shown] : cases) EXPECT_EQ(figureText(value), QString::fromUtf8(shown)) << value;
}

TEST(HistoryText, PerTrialValuesAreListedPerColumnAndBounded) {
    HistoryRecord record;
    record.itemColumns = {QStringLiteral("Click (ms)"), QStringLiteral("Hit")};
    record.items = {{412, 1}, {380.25, 0}, {501}};  // a short row: its missing value shows as a dash
    EXPECT_EQ(itemsText(record), QStringLiteral("Click (ms): 412, 380.25, 501\nHit: 1, 0, \u2013"));

    // Values from the file are many at most: the list stops after kMaxShownItems and says how many it left out.
    record.itemColumns = {QStringLiteral("Reaction (ms)")};
    record.items.assign(kMaxShownItems + 50, {200});
    const QString text = itemsText(record);
    EXPECT_EQ(text.count(QStringLiteral("200")), kMaxShownItems);
    EXPECT_TRUE(text.endsWith(QStringLiteral(" \u2026 and 50 more"))) << text.toStdString();

    record.items.clear();
    EXPECT_EQ(itemsText(record), QStringLiteral("No per-trial values"));
}

}  // namespace
}  // namespace quib::history
