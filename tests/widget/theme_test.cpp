/*
 * Checks the theme's looks by rendering widgets into images and reading single pixels, next to a
 * few plain properties. The scroll area must let the screen's colour through, the chart's tool tip
 * must have its own fill and outline, and icons drawn by code point must match those drawn by
 * name. Events are processed after a widget is shown, so that layout and visibility are settled
 * before anything is measured.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/ui/chart_card.h"
#include "app/ui/material_icon.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"

namespace quib {
namespace {

// Looks that are set on the widgets that need them (never on the whole application).

TEST(ThemeTest, ScrollAreaIsTransparentWithAThinBar) {
    QWidget screen;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    // Forty lines are far taller than the 300-pixel screen, which forces the scroll bar to appear.
    for (int i = 0; i < 40; ++i) column->addWidget(new QLabel(QStringLiteral("line %1").arg(i)));
    QScrollArea* scroll = makeVerticalScrollArea(content);
    auto* layout = new QVBoxLayout(&screen);
    // Without margins the viewport begins at the screen's left edge, so its width can serve as an
    // x position in the picture of the whole screen.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    screen.resize(400, 300);
    screen.show();
    QApplication::processEvents();

    ASSERT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->verticalScrollBar()->width(), 10);
    EXPECT_FALSE(scroll->viewport()->autoFillBackground());
    EXPECT_FALSE(content->autoFillBackground());

    // The screen's fill shows through the scroll area where no label is.
    QPalette palette = screen.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    screen.setPalette(palette);
    screen.setAutoFillBackground(true);
    const QImage picture = screen.grab().toImage();
    // Two pixels in from the viewport's right and top edges lies in the margin of the content's
    // layout, which no label covers. With a 10-pixel bar in a 400-pixel screen, x is about 388.
    EXPECT_EQ(picture.pixelColor(scroll->viewport()->width() - 2, 2), QColor(0x12, 0x34, 0x56));
}

TEST(ThemeTest, ChartToolTipHasTheThemesFillAndOutline) {
    QWidget chart;
    ui::chart_card::describe(chart, QStringLiteral("Trend"), QStringLiteral("12 results, best 180 ms"));
    chart.resize(300, 200);
    chart.show();
    QApplication::processEvents();

    QToolTip::showText(chart.mapToGlobal(QPoint(20, 20)), chart.toolTip(), &chart);
    QApplication::processEvents();
    QWidget* tip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Qt shows tool tips in a private class of its own, so the window can only be recognised
        // by its class name.
        if (widget->inherits("QTipLabel") && widget->isVisible()) tip = widget;
    }
    ASSERT_NE(tip, nullptr);
    const QImage picture = tip->grab().toImage();
    // Half-way down the leftmost column is outline, clear of the corners; (2, 2) lies just inside
    // a thin outline.
    const QColor edge = picture.pixelColor(0, picture.height() / 2);
    const QColor inside = picture.pixelColor(2, 2);
    EXPECT_EQ(inside, theme::kSurfaceHigh);
    // A plain tool tip draws its edge in the text's colour, white.
    EXPECT_NE(edge, QColor(Qt::white));
    EXPECT_NE(edge, inside);
    QToolTip::hideText();
}

// Icons drawn from the font file by code point look exactly as the font draws their names.
TEST(ThemeTest, IconsByCodePointMatchTheFontsGlyphForTheirName) {
    ASSERT_TRUE(materialIconFontAvailable()) << "the Material Icons font is installed by the set-up script";
    for (const int side : {22, 48}) {
        for (const QString& name : materialIconsByCodePoint()) {
            SCOPED_TRACE(name.toStdString() + " at " + std::to_string(side));
            const QImage drawn = materialIcon(name, Qt::white).pixmap(QSize(side, side)).toImage();

            // The same size and format as the icon's image, so the two can be compared pixel by
            // pixel.
            QImage byName(side, side, drawn.format());
            byName.fill(Qt::transparent);
            QPainter painter(&byName);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            QFont font(QStringLiteral("Material Icons"));
            font.setPixelSize(side);
            painter.setFont(font);
            painter.setPen(Qt::white);
            // The font has ligatures that turn an icon's written name into its glyph, so drawing
            // the name as text gives the reference.
            painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, name);
            painter.end();

            int inked = 0;
            int differing = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    // Both are white on transparent, so alpha alone holds the shape.
                    const int a = qAlpha(drawn.pixel(x, y));
                    const int b = qAlpha(byName.pixel(x, y));
                    if (b > 0) ++inked;
                    // Small differences in edge smoothing are allowed: 120 against 128 passes, 120
                    // against 129 counts as differing.
                    if (std::abs(a - b) > 8) ++differing;
                }
            }
            EXPECT_GT(inked, side);  // the name drew a glyph, not an empty box
            EXPECT_EQ(differing, 0);
        }
    }
}

}  // namespace
}  // namespace quib
