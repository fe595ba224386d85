#include "app/ui/busy_indicator.h"

#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/ui/theme.h"

namespace quib::ui {

BusyIndicator::BusyIndicator(QWidget* parent, int size, QColor color)
    : QWidget(parent), m_color(color.isValid() ? color : theme::kSeed) {
    setFixedSize(size, size);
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
    // The ring's width follows the size: 4 px at the default 44 px.
    const double pen = std::max(2.0, width() / 11.0);
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(theme::white(20), pen));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise; turn clockwise.
    painter.drawArc(ring, -m_angle * 16, 100 * 16);
}

BusyView::BusyView(Props, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(new BusyIndicator(this), 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

}  // namespace quib::ui
