/*
 * Paints rounded rectangles for cards and buttons, skipping a fill or a border whose colour would
 * not show.
 */
#include "app/ui/surface.h"

#include <QPainter>

#include <algorithm>

namespace quib::ui {

bool isDrawn(const QColor& color) { return color.isValid() && color.alpha() > 0; }

void paintRoundedSurface(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& fill,
                         const QColor& border) {
    // A surface of 200 by 40 asked for a radius of 30 gets 20.
    radius = std::min(radius, std::min(bounds.width(), bounds.height()) / 2.0);
    const bool bordered = isDrawn(border);
    // With a border, both follow the line through the centres of the outermost pixels.
    const qreal inset = bordered ? 0.5 : 0.0;
    const QRectF outline = bounds.adjusted(inset, inset, -inset, -inset);
    // The outline lies half a pixel further in, so its radius shrinks by as much: 8 becomes 7.5.
    const qreal outlineRadius = std::max<qreal>(0.0, radius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDrawn(fill)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(outline, outlineRadius, outlineRadius);
    }
    if (bordered) {
        painter.setPen(QPen(border, 1.0));
        // Without this the fill could be painted a second time, which would show with a
        // translucent colour.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, outlineRadius, outlineRadius);
    }
    painter.restore();
}

}  // namespace quib::ui
