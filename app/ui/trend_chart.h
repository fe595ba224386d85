#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/theme.h"

namespace quib::ui {

struct TrendPoint {
    std::int64_t timeMs = 0;
    double value = 0.0;
};

// What a trend chart shows: one figure over time.
struct TrendChartData {
    QString title;
    // In time order, oldest first.
    std::vector<TrendPoint> points;
    // Which way is better, for the point marked best.
    bool lowerIsBetter = false;
    // How a value reads on the axis and the marks ("231 ms").
    std::function<QString(double)> valueText;
    // The captions under the x axis (the first and the last date).
    QString xStartLabel;
    QString xEndLabel;
    // Read by assistive technology in place of the picture.
    QString summary;
};

// A line chart of a figure over time in the dark theme of the kit's charts: the line, a
// dot per point while there is room for them, the best and the latest point marked. Points
// stand at their time along the x axis. More points than pixel columns are reduced to each
// column's first, lowest, highest and last point, so that drawing stays quick at any count
// and no peak is lost.
class TrendChart final : public QWidget {
    Q_OBJECT

public:
    explicit TrendChart(TrendChartData data, const QColor& accent = theme::kSeed, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(TrendChart)

    void setData(TrendChartData data);
    void setAccent(const QColor& accent);
    const TrendChartData& data() const { return m_data; }

    // The index of the best point; none without points.
    std::optional<std::size_t> bestIndex() const;
    // The points drawn for a plot this many pixels wide: every point while they fit, else
    // the reduction to pixel columns (indices into the data's points, in time order).
    std::vector<std::size_t> drawnPoints(int plotWidth) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString valueText(double value) const;

    TrendChartData m_data;
    QColor m_accent;
};

}  // namespace quib::ui
