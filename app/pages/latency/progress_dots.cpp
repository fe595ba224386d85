/*
 * Draws a row of dots joined by short connectors and animates the move from one current dot to the
 * next. setProgress records the old and the new position, the animation drives m_progress from 0
 * to 1, and paintEvent mixes the colours and sizes that dotLook and connectorColor give for both
 * positions. Looks follow from the indices alone, so no state is kept per dot.
 */
#include "app/pages/latency/progress_dots.h"

#include <QPainter>
#include <QVariantAnimation>

#include "app/ui/theme.h"

namespace quib::latency {
namespace {

constexpr int kConnectorWidth = 24;
constexpr int kConnectorHeight = 2;
constexpr int kLargestDot = 14;
constexpr int kRing = 2;

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

ProgressDots::ProgressDots(int count, int current, QWidget* parent)
    : QWidget(parent), m_count(count), m_current(current), m_previous(current) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Lets mouse presses on the dots pass to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(200);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void ProgressDots::setProgress(int count, int current) {
    if (count == m_count && current == m_current) return;
    // A changed count resizes the whole row and a hidden widget has nothing to show, so both cases
    // jump straight to the new look.
    const bool animate = count == m_count && isVisible();
    m_previous = animate ? m_current : current;
    m_count = count;
    m_current = current;
    updateGeometry();
    if (animate) {
        // Set before the animation's first step, so that a repaint in between shows the old look
        // and not the finished one.
        m_progress = 0.0;
        m_animation->stop();
        m_animation->start();
    } else {
        m_progress = 1.0;
    }
    update();
}

ProgressDots::DotLook ProgressDots::dotLook(int dot, int current) {
    // With current 2, dots 0 and 1 are finished, dot 2 is the large ringed one and dot 3 is
    // pending. A current equal to the count shows every dot as finished.
    if (dot < current) return {10, theme::kSuccess, Qt::transparent};
    if (dot == current) return {14, theme::kSeed, theme::white(100)};
    return {10, theme::white(40), Qt::transparent};
}

// Inclusive, so the connector leading into the current dot is coloured as well.
QColor ProgressDots::connectorColor(int dot, int current) { return dot <= current ? theme::kSeed : theme::white(30); }

QSize ProgressDots::sizeHint() const {
    const int slot = kLargestDot + 2 * kRing;
    return {m_count * slot + std::max(0, m_count - 1) * kConnectorWidth, slot};
}

void ProgressDots::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int slot = kLargestDot + 2 * kRing;
    const QSize hint = sizeHint();
    const double x0 = (width() - hint.width()) / 2.0;
    const double cy = height() / 2.0;
    for (int i = 0; i < m_count; ++i) {
        // A slot keeps its 18 px whatever the dot's size, so centres stay put while a dot grows:
        // each slot starts 42 px after the one before.
        const double left = x0 + i * (slot + kConnectorWidth);
        if (i > 0) {
            const QColor from = connectorColor(i, m_previous);
            const QColor to = connectorColor(i, m_current);
            painter.fillRect(
                QRectF(left - kConnectorWidth, cy - kConnectorHeight / 2.0, kConnectorWidth, kConnectorHeight),
                mix(from, to, m_progress));
        }
        const DotLook from = dotLook(i, m_previous);
        const DotLook to = dotLook(i, m_current);
        const double diameter = from.diameter + (to.diameter - from.diameter) * m_progress;
        const QPointF centre(left + slot / 2.0, cy);
        const QColor ring = mix(from.ring, to.ring, m_progress);
        if (ring.alpha() > 0) {
            painter.setPen(QPen(ring, kRing));
        } else {
            painter.setPen(Qt::NoPen);
        }
        painter.setBrush(mix(from.fill, to.fill, m_progress));
        painter.drawEllipse(centre, diameter / 2.0, diameter / 2.0);
    }
}

}  // namespace quib::latency
