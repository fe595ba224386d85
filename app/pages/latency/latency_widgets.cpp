/*
 * Paints a line of gradient text and an animated row of progress dots, and builds a filled button
 * and an icon label. The dots keep a previous and a current position: setProgress moves them and
 * starts the animation, each step stores its progress and asks for a repaint, and paintEvent
 * blends the two looks by it. Size hints and painting measure from the same figures, so they must
 * change together.
 */
#include "app/pages/latency/latency_widgets.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "app/ui/material_icon.h"
#include "app/ui/theme.h"

namespace quib::latency {
namespace {

constexpr int kConnectorWidth = 24;
constexpr int kConnectorHeight = 2;
constexpr int kLargestDot = 14;
// The pen straddles the circle's edge, so half of this width lies outside it: a 14 px dot with its
// ring covers 16 px of its 18 px slot.
constexpr int kRing = 2;

// Blends each channel linearly, alpha included: t 0 gives a and t 1 gives b. Because
// Qt::transparent has alpha 0, a ring fades in or out instead of switching.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                            static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

GradientText::GradientText(QString text, QFont font, QColor from, QColor to, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_from(std::move(from)), m_to(std::move(to)) {
    // Reads the member, since the parameter has already been moved from. The text is only painted,
    // so this name is what assistive tools can read.
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GradientText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(m_text);
    // The width hint depends on the text, and the layout has to be told to ask for it again.
    updateGeometry();
    update();
}

QSize GradientText::sizeHint() const {
    // The 8 spare pixels leave 4 on each side of the centred text, for glyphs that reach past
    // their advance width.
    const QFontMetrics metrics(m_font);
    return {metrics.horizontalAdvance(m_text) + 8, metrics.height()};
}

void GradientText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(m_font);
    QPainterPath path;
    const double left = (width() - metrics.horizontalAdvance(m_text)) / 2.0;
    // addText takes the baseline, not the top, hence the ascent.
    path.addText(left, (height() - metrics.height()) / 2.0 + metrics.ascent(), m_font, m_text);
    const QRectF bounds = path.boundingRect();
    // Spans the drawn glyphs rather than the widget, so the end colours fall on the outer edges of
    // the text even when the widget is wider.
    QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
    gradient.setColorAt(0.0, m_from);
    gradient.setColorAt(1.0, m_to);
    painter.fillPath(path, gradient);
}

ProgressDots::ProgressDots(int count, int current, QWidget* parent)
    : QWidget(parent), m_count(count), m_current(current), m_previous(current) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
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
    const bool animate = count == m_count && isVisible();
    // Must be read before m_current is overwritten. Without animation it equals the new position,
    // so both looks agree and the progress value has no effect.
    m_previous = animate ? m_current : current;
    m_count = count;
    m_current = current;
    updateGeometry();
    if (animate) {
        m_progress = 0.0;
        m_animation->stop();
        m_animation->start();
    } else {
        m_progress = 1.0;
    }
    update();
}

ProgressDots::DotLook ProgressDots::dotLook(int dot, int current) {
    if (dot < current) return {10, kGo, Qt::transparent};
    if (dot == current) return {14, kAccent, theme::white(100)};
    return {10, theme::white(40), Qt::transparent};
}

QColor ProgressDots::connectorColor(int dot, int current) { return dot <= current ? kAccent : theme::white(30); }

QSize ProgressDots::sizeHint() const {
    const int slot = kLargestDot + 2 * kRing;
    // With no dots, max keeps the connector count at 0 instead of -1. Three dots need 3 * 18 + 2 *
    // 24 = 102 px.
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
        const double left = x0 + i * (slot + kConnectorWidth);
        if (i > 0) {
            const QColor from = connectorColor(i, m_previous);
            const QColor to = connectorColor(i, m_current);
            painter.fillRect(QRectF(left - kConnectorWidth, cy - kConnectorHeight / 2.0, kConnectorWidth,
                                    kConnectorHeight),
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

QPushButton* makeFilledButton(const QString& text, const QString& icon, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setIcon(materialIcon(icon, Qt::white));
    button->setIconSize(QSize(22, 22));
    button->setStyleSheet(theme::filledButtonStyle(kAccent, Qt::white) +
                          QStringLiteral("QPushButton { padding: 12px 32px 12px 24px; border-radius: 24px; }"));
    // Twice the 24 px corner radius, so at this height the ends are half circles.
    button->setMinimumHeight(48);
    button->setMinimumWidth(180);
    button->setCursor(Qt::PointingHandCursor);
    // Only Tab focuses the button, so a click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

QLabel* makeIconLabel(const QString& icon, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(materialIcon(icon, color).pixmap(QSize(size, size)));
    label->setFixedSize(size, size);
    return label;
}

}  // namespace quib::latency
