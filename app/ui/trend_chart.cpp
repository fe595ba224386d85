#include "app/ui/trend_chart.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>

#include <cmath>
#include "app/ui/chart_card.h"

namespace quib::ui {
namespace {

using chart_card::kAxisLabelHeight;
using chart_card::kPadding;
// Room at the plot's sides, so that the first and the last dot are drawn whole.
constexpr double kInset = 8.0;
// Dots are drawn while the points are at least this far apart on average.
constexpr int kDotSpacing = 8;

// Where a time falls along a span of columns: 0 at the first point's time, 1 at the last's.
double timeFraction(std::int64_t timeMs, std::int64_t firstMs, std::int64_t lastMs) {
    if (lastMs <= firstMs) return 0.5;
    return static_cast<double>(timeMs - firstMs) / static_cast<double>(lastMs - firstMs);
}

// A caption on a dark pill, kept inside the plot: above the point, or below it when
// there is no room above (or when `below` asks for it).
QRectF markLabelRect(const QFontMetrics& metrics, const QString& text, QPointF at, const QRectF& plot, bool below) {
    const double width = metrics.horizontalAdvance(text) + 12;
    const double height = 18;
    const double left = std::clamp(at.x() - width / 2, plot.left(), std::max(plot.left(), plot.right() - width));
    double top = below ? at.y() + 10 : at.y() - 10 - height;
    if (top < plot.top() - 4) top = at.y() + 10;
    if (top + height > plot.bottom() + 4) top = at.y() - 10 - height;
    return {left, top, width, height};
}

void drawMarkLabel(QPainter& painter, const QRectF& rect, const QString& text, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::withAlpha(theme::kBackground, 220));
    painter.drawRoundedRect(rect, 6, 6);
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, text);
}

}  // namespace

TrendChart::TrendChart(TrendChartData data, const QColor& accent, QWidget* parent) : QWidget(parent), m_accent(accent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setData(std::move(data));
}

void TrendChart::setData(TrendChartData data) {
    m_data = std::move(data);
    chart_card::describe(*this, m_data.title, m_data.summary);
    update();
}

void TrendChart::setAccent(const QColor& accent) {
    if (accent == m_accent) return;
    m_accent = accent;
    update();
}

QSize TrendChart::sizeHint() const { return {720, 260}; }
QSize TrendChart::minimumSizeHint() const { return {280, 260}; }

QString TrendChart::valueText(double value) const {
    return m_data.valueText ? m_data.valueText(value) : QString::number(value);
}

std::optional<std::size_t> TrendChart::bestIndex() const {
    const auto& points = m_data.points;
    if (points.empty()) return std::nullopt;
    std::size_t best = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double value = points[i].value;
        // The latest of equal bests is marked: the user reached it again.
        if (m_data.lowerIsBetter ? value <= points[best].value : value >= points[best].value) best = i;
    }
    return best;
}

std::vector<std::size_t> TrendChart::drawnPoints(int plotWidth) const {
    const auto& points = m_data.points;
    std::vector<std::size_t> drawn;
    const int columns = std::max(plotWidth, 1);
    if (points.size() <= static_cast<std::size_t>(columns)) {
        drawn.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) drawn[i] = i;
        return drawn;
    }
    drawn.reserve(static_cast<std::size_t>(columns) * 4);
    const std::int64_t firstMs = points.front().timeMs;
    const std::int64_t lastMs = points.back().timeMs;
    auto columnOf = [&](std::size_t i) {
        return std::min(columns - 1, static_cast<int>(timeFraction(points[i].timeMs, firstMs, lastMs) *
                                                      static_cast<double>(columns)));
    };
    std::size_t start = 0;
    while (start < points.size()) {
        const int column = columnOf(start);
        std::size_t end = start + 1;
        std::size_t low = start;
        std::size_t high = start;
        while (end < points.size() && columnOf(end) == column) {
            if (points[end].value < points[low].value) low = end;
            if (points[end].value > points[high].value) high = end;
            ++end;
        }
        // First, lowest, highest and last, in time order and each once.
        std::size_t picked[] = {start, low, high, end - 1};
        std::sort(std::begin(picked), std::end(picked));
        for (std::size_t index : picked)
            if (drawn.empty() || drawn.back() != index) drawn.push_back(index);
        start = end;
    }
    return drawn;
}

void TrendChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    chart_card::paint(painter, *this, m_data.title);

    const auto& points = m_data.points;
    if (points.empty()) return;

    double low = points.front().value;
    double high = low;
    for (const TrendPoint& point : points) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    const QString highLabel = valueText(high);
    const QString lowLabel = valueText(low);

    const QFont small = theme::font(11);
    const QFontMetrics smallMetrics(small);
    const int yLabelWidth =
        std::max(smallMetrics.horizontalAdvance(highLabel), smallMetrics.horizontalAdvance(lowLabel)) + 10;
    const QRectF frame = chart_card::plotArea(*this, yLabelWidth);
    if (frame.width() <= 2 * kInset || frame.height() <= 0) return;
    // The points stand inside the frame, with room above for the marks' captions.
    const QRectF plot = frame.adjusted(kInset, 24, -kInset, -8);

    // One value on the plot; equal values stand in the middle.
    const double span = high - low;
    auto yOf = [&](double value) {
        if (span <= 0) return plot.center().y();
        return plot.bottom() - (value - low) / span * plot.height();
    };
    const std::int64_t firstMs = points.front().timeMs;
    const std::int64_t lastMs = points.back().timeMs;
    auto at = [&](std::size_t i) {
        return QPointF(plot.left() + timeFraction(points[i].timeMs, firstMs, lastMs) * plot.width(),
                       yOf(points[i].value));
    };

    // Grid: the highest and the lowest value, and the base line.
    painter.setFont(small);
    const double highY = yOf(high);
    const double lowY = yOf(low);
    painter.setPen(QPen(theme::white(18), 1.0));
    painter.drawLine(QPointF(frame.left(), highY), QPointF(frame.right(), highY));
    if (span > 0) painter.drawLine(QPointF(frame.left(), lowY), QPointF(frame.right(), lowY));
    painter.setPen(QPen(theme::white(60), 1.0));
    painter.drawLine(QPointF(frame.left(), frame.bottom()), QPointF(frame.right(), frame.bottom()));
    painter.setPen(theme::white(130));
    painter.drawText(QRectF(kPadding, highY - 8, yLabelWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter, highLabel);
    if (span > 0)
        painter.drawText(QRectF(kPadding, lowY - 8, yLabelWidth - 6, 16), Qt::AlignRight | Qt::AlignVCenter, lowLabel);

    // The line, with a faint fill below it. Points that share pixel columns make a dense
    // zigzag: it is drawn with a thin cosmetic pen, which the raster engine draws segment by
    // segment, and the fill follows only the top of each column, so that neither turns into
    // a path whose edges cross every scan line many times.
    const std::vector<std::size_t> drawn = drawnPoints(static_cast<int>(plot.width()));
    const bool dense = drawn.size() < points.size() || drawn.size() > static_cast<std::size_t>(plot.width()) / 2;
    std::vector<QPointF> line;
    line.reserve(drawn.size());
    for (std::size_t index : drawn) line.push_back(at(index));
    if (line.size() > 1) {
        QPolygonF area;
        area.reserve(static_cast<qsizetype>(line.size()) + 2);
        area << QPointF(line.front().x(), frame.bottom());
        for (const QPointF& point : line) {
            // One vertex per column: the highest point in it.
            if (area.size() > 1 && std::abs(area.back().x() - point.x()) < 1.0) {
                area.back() = QPointF(area.back().x(), std::min(area.back().y(), point.y()));
            } else {
                area << point;
            }
        }
        area << QPointF(line.back().x(), frame.bottom());
        QLinearGradient fill(0, plot.top(), 0, frame.bottom());
        fill.setColorAt(0.0, theme::withAlpha(m_accent, 60));
        fill.setColorAt(1.0, theme::withAlpha(m_accent, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(area);
        QPen pen(m_accent, dense ? 1.0 : 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setCosmetic(dense);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line.data(), static_cast<int>(line.size()));
    }
    if (points.size() * kDotSpacing <= static_cast<std::size_t>(plot.width())) {
        painter.setPen(QPen(theme::kSurface, 1.5));
        painter.setBrush(m_accent);
        for (std::size_t index : drawn) painter.drawEllipse(at(index), 3.5, 3.5);
    }

    // The best and the latest point.
    const std::size_t best = *bestIndex();
    const std::size_t latest = points.size() - 1;
    painter.setFont(theme::font(11, QFont::Bold));
    const QFontMetrics markMetrics(painter.font());
    const QPointF latestAt = at(latest);
    const QString latestText = best == latest
                                   ? QStringLiteral("Best and latest %1").arg(valueText(points[latest].value))
                                   : QStringLiteral("Latest %1").arg(valueText(points[latest].value));
    const QRectF latestLabel = markLabelRect(markMetrics, latestText, latestAt, plot, false);
    if (best != latest) {
        const QPointF bestAt = at(best);
        painter.setPen(QPen(theme::kAmber, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(bestAt, 6.5, 6.5);
        const QString bestText = QStringLiteral("Best %1").arg(valueText(points[best].value));
        QRectF bestLabel = markLabelRect(markMetrics, bestText, bestAt, plot, false);
        if (bestLabel.intersects(latestLabel)) bestLabel = markLabelRect(markMetrics, bestText, bestAt, plot, true);
        drawMarkLabel(painter, bestLabel, bestText, theme::kAmber);
    }
    painter.setPen(QPen(Qt::white, 2.0));
    painter.setBrush(best == latest ? theme::kAmber : m_accent);
    painter.drawEllipse(latestAt, 5.0, 5.0);
    drawMarkLabel(painter, latestLabel, latestText, best == latest ? theme::kAmber : Qt::white);

    // The dates under the axis.
    painter.setFont(small);
    painter.setPen(theme::white(130));
    const QRectF axis(frame.left(), frame.bottom() + 4, frame.width(), kAxisLabelHeight - 4);
    painter.drawText(axis, Qt::AlignLeft | Qt::AlignTop, m_data.xStartLabel);
    painter.drawText(axis, Qt::AlignRight | Qt::AlignTop, m_data.xEndLabel);
}

}  // namespace quib::ui
