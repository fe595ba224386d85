#include <gtest/gtest.h>

#include <QFontMetrics>

#include "app/ui/text.h"

namespace quib {
namespace {

// The remembered heights follow the text and the font, not only the width asked about.
TEST(WrappedText, HeightFollowsTheTextAndTheFont) {
    ui::WrappedText label;
    label.setText(QStringLiteral("short"));
    const int oneLine = label.heightForWidth(120);
    EXPECT_EQ(label.heightForWidth(120), oneLine);

    label.setText(QStringLiteral("a much longer text that cannot stand on one line of this width"));
    const int lines = label.heightForWidth(120);
    EXPECT_GE(lines, 3 * QFontMetrics(label.font()).lineSpacing());

    QFont larger = label.font();
    larger.setPixelSize(QFontInfo(label.font()).pixelSize() * 2);
    label.setFont(larger);
    EXPECT_GT(label.heightForWidth(120), lines);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

}  // namespace
}  // namespace quib
