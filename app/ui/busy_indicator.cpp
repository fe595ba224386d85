/*
 * Draws a ring with a 100 degree arc that a timer turns by 6 degrees every 16 ms, about one turn a
 * second; the show and hide events start and stop the timer, and the angle is kept in between.
 */
#include "app/ui/busy_indicator.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/theme.h"

namespace quib::ui {

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    setFixedSize(44, 44);
    setAccessibleName(QStringLiteral("Loading"));
    m_ticker.setInterval(16);
    connect(&m_ticker, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_ticker.start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_ticker.stop();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 4 px pen is centred on the ellipse and reaches 2 px beyond it, so the inset keeps the
    // whole stroke inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.setPen(QPen(theme::white(20), 4));
    painter.drawEllipse(ring);
    painter.setPen(QPen(theme::kSeed, 4, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise; turn clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

BusyView::BusyView(Props, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    // Equal stretches above and below centre the indicator vertically.
    layout->addStretch(1);
    layout->addWidget(new BusyIndicator(this), 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace quib::ui
