/*
 * Gives charts a common frame: describe() sets the texts around a chart, paint() draws the card
 * and title, and plotArea() returns the room left for the plot, using the same padding and title
 * height as paint().
 */
#include "app/ui/chart_card.h"

#include <QPainter>
#include <QWidget>

#include "app/ui/theme.h"

namespace quib::ui::chart_card {

void describe(QWidget& chart, const QString& title, const QString& summary) {
    chart.setAccessibleName(title);
    chart.setAccessibleDescription(summary);
    chart.setToolTip(summary);
    // This replaces any style sheet set on the chart itself.
    chart.setStyleSheet(theme::toolTipSheet());
}

void paint(QPainter& painter, const QWidget& chart, const QString& title) {
    // The half-pixel inset puts the centre of the 1 px pen on pixel centres, so the outline is
    // sharp and stays inside the widget.
    const QRectF card = QRectF(chart.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(theme::white(22), 1.0));
    painter.setBrush(theme::kSurface);
    painter.drawRoundedRect(card, kRadius, kRadius);

    painter.setFont(theme::font(13, QFont::Bold, 1.5));
    painter.setPen(theme::white(200));
    painter.drawText(QRectF(kPadding, kPadding - 4, chart.width() - 2 * kPadding, kTitleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, title.toUpper());
}

// A 720 x 240 chart with a 38 px label column and no bottom reserve gets x = 56, y = 50, width 646
// and height 150. In a very small chart the width or height can be zero or negative, so callers
// must check before drawing.
QRectF plotArea(const QWidget& chart, int labelWidth, int bottomReserve) {
    return {static_cast<qreal>(kPadding + labelWidth), static_cast<qreal>(kPadding + kTitleHeight + 6),
            static_cast<qreal>(chart.width() - 2 * kPadding - labelWidth),
            static_cast<qreal>(chart.height() - 2 * kPadding - kTitleHeight - 6 - kAxisLabelHeight - bottomReserve)};
}

}  // namespace quib::ui::chart_card
