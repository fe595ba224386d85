/*
 * Paints the target from the props and turns mouse events into callbacks; it neither judges hits
 * nor decides where targets go. New props arrive through setProps, which requests repaints for the
 * areas that changed, and paintEvent then draws from the stored props. Presses and releases both
 * pass through m_presses, which decides whether a press counts as new.
 */
#include "app/pages/precision/running_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "app/ui/theme.h"
#include "zembrix/press_events.h"

namespace quib::precision {

RunningView::RunningView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    // Moves without a button held count too.
    setMouseTracking(true);
}

QRectF RunningView::circleBounds() const {
    const double r = m_props.circleRadius;
    return {m_props.circleCenter.x() - r, m_props.circleCenter.y() - r, 2 * r, 2 * r};
}

void RunningView::setProps(Props props) {
    const bool wasVisible = m_props.circleVisible;
    const QRectF oldBounds = circleBounds();
    m_props = std::move(props);
    // Nothing drawn differs when the circle stays hidden, even if it moved, or stays visible with
    // equal bounds.
    if (wasVisible == m_props.circleVisible && (!wasVisible || oldBounds == circleBounds())) return;
    // The anti-aliased edge reaches a pixel past the bounds.
    if (wasVisible) update(oldBounds.toAlignedRect().adjusted(-2, -2, 2, 2));
    // With centre (100, 100) and radius 20 the bounds start at 80 and are 40 wide, so the repaint
    // starts at 78 and is 44 wide.
    if (m_props.circleVisible) update(circleBounds().toAlignedRect().adjusted(-2, -2, 2, 2));
}

bool RunningView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            if (auto onPointerMove = m_props.onPointerMove) onPointerMove();
            event->accept();
            return true;
        case QEvent::MouseButtonPress:
        // Qt sends the second of two quick presses as a double click, so leaving this case out
        // would lose it.
        case QEvent::MouseButtonDblClick: {
            const auto& press = *static_cast<QMouseEvent*>(event);
            if (m_presses.isNewPress(press)) {
                if (auto onPointerDown = m_props.onPointerDown)
                    onPointerDown(press.position(), zembrix::pressOf(press, *this));
            }
            event->accept();
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_presses.noteRelease(*static_cast<QMouseEvent*>(event));
            return QWidget::event(event);
        default:
            return QWidget::event(event);
    }
}

void RunningView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (auto onAreaSize = m_props.onAreaSize) onAreaSize(QSizeF(event->size()));
}

void RunningView::paintEvent(QPaintEvent*) {
    if (!m_props.circleVisible) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kPrecisionAccent);
    painter.drawEllipse(circleBounds());
}

}  // namespace quib::precision
