/*
 * Checks the heights and minimum widths that two text widgets report for word-wrapped text.
 * Heights are compared before and after a change of text or font, and against a rich-text QLabel
 * as the reference. The labels are never shown; asking for their size hints is enough.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

#include "app/ui/text.h"

namespace quib {
namespace {

// The remembered heights follow the text and the font, not only the width asked about.
TEST(WrappedText, HeightFollowsTheTextAndTheFont) {
    ui::WrappedText label;
    label.setText(QStringLiteral("short"));
    const int oneLine = label.heightForWidth(120);
    // Asking twice at one width must give the same answer, remembered or not.
    EXPECT_EQ(label.heightForWidth(120), oneLine);

    // The width stays at 120, so a height kept by width alone would still be that of "short".
    label.setText(QStringLiteral("a much longer text that cannot stand on one line of this width"));
    const int lines = label.heightForWidth(120);
    EXPECT_GE(lines, 3 * QFontMetrics(label.font()).lineSpacing());

    QFont larger = label.font();
    // QFontInfo gives the size really in use; QFont::pixelSize() is -1 for a font set in points.
    larger.setPixelSize(QFontInfo(label.font()).pixelSize() * 2);
    label.setFont(larger);
    EXPECT_GT(label.heightForWidth(120), lines);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
}

// The paragraph is as tall as a rich-text label with the same line height at every width,
// and follows a change of its text.
TEST(LineSpacedText, StandsAsTallAsRichTextWithTheSameLineHeight) {
    const QString text = QStringLiteral("Test your reaction time to visual and audio stimuli with mouse or keyboard.");
    ui::LineSpacedText paragraph(text, theme::text::kDescription, 1.5);
    QLabel reference;
    reference.setTextFormat(Qt::RichText);
    reference.setWordWrap(true);
    // The reference takes the paragraph's own font, so that only the line layout can make the
    // heights differ.
    reference.setFont(paragraph.font());
    reference.setText(QStringLiteral("<div style=\"line-height: 150%;\">%1</div>").arg(text));
    // From 90, where the text needs many lines, to 1000, where it is taken to fit on one.
    for (const int width : {90, 200, 330, 1000}) {
        SCOPED_TRACE(width);
        EXPECT_EQ(paragraph.heightForWidth(width), reference.heightForWidth(width));
    }

    const int oneLine = paragraph.heightForWidth(1000);
    paragraph.setText(text + QLatin1Char(' ') + text);
    EXPECT_GT(paragraph.heightForWidth(1000), oneLine);
    EXPECT_EQ(paragraph.text(), text + QLatin1Char(' ') + text);
}

TEST(LineSpacedText, IsNoNarrowerThanItsLongestWord) {
    ui::LineSpacedText paragraph(QStringLiteral("a b unbreakable c"), theme::text::kDescription, 1.5);
    const QFontMetrics metrics(paragraph.font());
    EXPECT_GE(paragraph.minimumSizeHint().width(), metrics.horizontalAdvance(QStringLiteral("unbreakable")));
    // Together the bounds leave room for the longest word but not for "b " in front of it, so the
    // minimum is not needlessly wide.
    EXPECT_LT(paragraph.minimumSizeHint().width(), metrics.horizontalAdvance(QStringLiteral("b unbreakable")));
    EXPECT_EQ(paragraph.minimumSizeHint().height(), paragraph.heightForWidth(paragraph.minimumSizeHint().width()));
}

}  // namespace
}  // namespace quib
