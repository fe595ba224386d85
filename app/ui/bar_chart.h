#pragma once

#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/ui/theme.h"

namespace quib::ui {

// What a bar chart shows. Bars run left to right in equal columns.
struct BarChartData {
    QString title;
    std::vector<double> values;
    // Bars drawn in the accent; the others are dimmed. Empty: every bar is.
    std::vector<bool> emphasised;
    QString xStartLabel;
    QString xEndLabel;
    // The y axis: the value of the top line and its label.
    double yMax = 1.0;
    QString yMaxLabel;
    // A vertical marker at a fraction (0..1) of the x axis, with its label.
    std::optional<double> markerAt;
    QString markerLabel;
    // A short key under the chart ("cyan: windows that count").
    QString legend;
    // Read by assistive technology in place of the picture.
    QString summary;
};

// A small bar chart painted in the dark theme.
class BarChart final : public QWidget {
    Q_OBJECT

public:
    explicit BarChart(BarChartData data, const QColor& accent = theme::kPollingAccent, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(BarChart)

    void setData(BarChartData data);
    const BarChartData& data() const { return m_data; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BarChartData m_data;
    QColor m_accent;
};

}  // namespace quib::ui
