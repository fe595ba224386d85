/*
 * Paints a titled bar chart from one BarChartData value, which setData() replaces as a whole. Each
 * paint works everything out again from m_data and the widget's size, and chart_card supplies the
 * card, the title and the plot rectangle. The order of painting matters: grid, bars, marker, then
 * the axis labels and legend, so that the marker lies over the bars.
 */
#include "app/ui/bar_chart.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "app/ui/chart_card.h"

namespace quib::ui {
namespace {

using chart_card::kAxisLabelHeight;
using chart_card::kPadding;
constexpr int kLegendHeight = 20;

}  // namespace

BarChart::BarChart(BarChartData data, const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent) {
    // The card has rounded corners and leaves pixels outside them unpainted, so Qt must still draw
    // the background behind the widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setData(std::move(data));
}

// The title and summary are read from m_data because the parameter has been moved from by then.
void BarChart::setData(BarChartData data) {
    m_data = std::move(data);
    chart_card::describe(*this, m_data.title, m_data.summary);
    update();
}

QSize BarChart::sizeHint() const { return {720, 240}; }
QSize BarChart::minimumSizeHint() const { return {280, 240}; }

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    chart_card::paint(painter, *this, m_data.title);

    const QFont small = theme::font(11);
    const QFontMetrics smallMetrics(small);
    // The 8 px hold the gap to the plot. A label 30 px wide reserves 38, so the plot starts at 18
    // + 38 = 56, while the text is right-aligned in a box from 18 to 50 and ends 6 px before it.
    const int yLabelWidth = smallMetrics.horizontalAdvance(m_data.yMaxLabel) + 8;
    const QRectF plot = chart_card::plotArea(*this, yLabelWidth, m_data.legend.isEmpty() ? 0 : kLegendHeight);
    // In a widget too small for a plot, only the card and its title appear.
    if (plot.width() <= 0 || plot.height() <= 0) return;

    // Grid: the top line, the middle and the base line.
    painter.setFont(small);
    for (int i = 0; i <= 2; ++i) {
        const double y = plot.top() + plot.height() * i / 2.0;
        painter.setPen(QPen(theme::white(i == 2 ? 60 : 18), 1.0));
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    painter.setPen(theme::white(130));
    painter.drawText(QRectF(kPadding, plot.top() - 8, yLabelWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     m_data.yMaxLabel);

    // Bars.
    const std::size_t count = m_data.values.size();
    // yMax is a divisor below, so a chart with a zero or negative yMax draws its grid but no bars.
    if (count > 0 && m_data.yMax > 0) {
        const double column = plot.width() / static_cast<double>(count);
        // The gap is 18% of a column, at most 3 px, and vanishes in columns of 6 px or less. A 10
        // px column gets 1.8 px; a 20 px column would get 3.6 and is held to 3.
        const double gap = column > 6 ? std::min(column * 0.18, 3.0) : 0.0;
        painter.setPen(Qt::NoPen);
        for (std::size_t i = 0; i < count; ++i) {
            const double value = std::clamp(m_data.values[i] / m_data.yMax, 0.0, 1.0);
            if (value <= 0) continue;
            // When emphasised is shorter than values, the bars beyond its end are dimmed.
            const bool strong = m_data.emphasised.empty() || (i < m_data.emphasised.size() && m_data.emphasised[i]);
            // A small positive value stays visible: 0.001 of a 150 px plot would be 0.15 px high
            // and is drawn at 1.5. Zero and negative values were skipped above, so they leave an
            // empty column.
            const double h = std::max(plot.height() * value, 1.5);
            const QRectF bar(plot.left() + column * static_cast<double>(i) + gap / 2, plot.bottom() - h,
                             std::max(column - gap, 1.0), h);
            QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
            fill.setColorAt(0.0, theme::withAlpha(m_accent, strong ? 235 : 70));
            fill.setColorAt(1.0, theme::withAlpha(m_accent, strong ? 120 : 35));
            painter.setBrush(fill);
            // The radius never exceeds half the bar's width, which matters for bars only 1 px
            // wide.
            const double r = std::min(2.0, bar.width() / 2);
            painter.drawRoundedRect(bar, r, r);
        }
    }

    // The marker.
    if (m_data.markerAt) {
        const double x = plot.left() + plot.width() * std::clamp(*m_data.markerAt, 0.0, 1.0);
        painter.setPen(QPen(theme::kAmber, 1.5, Qt::DashLine));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setFont(theme::font(11, QFont::Bold));
        const int labelWidth = QFontMetrics(painter.font()).horizontalAdvance(m_data.markerLabel) + 12;
        const double left = std::clamp(x - labelWidth / 2.0, plot.left(), plot.right() - labelWidth);
        const QRectF label(left, plot.top() - 2, labelWidth, 18);
        painter.setPen(Qt::NoPen);
        // The nearly opaque backing keeps the dashed line and the bars from running through the
        // label's text.
        painter.setBrush(theme::withAlpha(theme::kBackground, 220));
        painter.drawRoundedRect(label, 6, 6);
        painter.setPen(theme::kAmber);
        painter.drawText(label, Qt::AlignCenter, m_data.markerLabel);
    }

    // Axis labels and legend.
    painter.setFont(small);
    painter.setPen(theme::white(130));
    const QRectF axis(plot.left(), plot.bottom() + 4, plot.width(), kAxisLabelHeight - 4);
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignTop, m_data.xStartLabel);
    painter.drawText(axis, Qt::AlignRight | Qt::AlignTop, m_data.xEndLabel);
    if (!m_data.legend.isEmpty()) {
        painter.setPen(theme::white(110));
        painter.drawText(QRectF(plot.left(), axis.bottom(), plot.width(), kLegendHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, m_data.legend);
    }
}

}  // namespace quib::ui
