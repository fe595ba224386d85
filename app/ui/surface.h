#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace quib::ui {

// Whether painting in the colour leaves a mark (it is set and not fully transparent).
bool isDrawn(const QColor& color);

// Paints the rounded surface of a card or a button: `fill` inside and, unless `border` is
// transparent, a 1 px border on the outermost pixels (the fill reaches half way under it).
// The radius is cut to half the shorter side, so that a short surface becomes a pill.
void paintRoundedSurface(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& fill,
                         const QColor& border);

}  // namespace quib::ui
