#pragma once

#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace quib::ui {

// The card every chart of the kit is drawn on: its frame, its title in capitals and
// the room around the plot.
namespace chart_card {

inline constexpr int kPadding = 18;
inline constexpr int kTitleHeight = 26;
inline constexpr int kAxisLabelHeight = 22;
inline constexpr int kRadius = 14;

// A chart names itself by its title and describes what it shows by its summary, which
// assistive technology reads and the tooltip repeats.
void describe(QWidget& chart, const QString& title, const QString& summary);

// Paints the card over the chart's whole rectangle and its title.
void paint(QPainter& painter, const QWidget& chart, const QString& title);

// The area for the plot under the title: right of a y-axis label column of labelWidth,
// above the x-axis labels and whatever else the chart keeps below (bottomReserve).
QRectF plotArea(const QWidget& chart, int labelWidth, int bottomReserve = 0);

}  // namespace chart_card
}  // namespace quib::ui
