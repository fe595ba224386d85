/*
 * Provides the rounded card surface, a caption-and-value card built on it, and badges, which are
 * plain labels whose fill and border come from a style sheet instead of a paint event.
 */
#include "app/ui/cards.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/ui/surface.h"
#include "app/ui/text.h"

namespace quib::ui {

Card::Card(const theme::CardStyle& style, QWidget* parent) : QFrame(parent), m_style(style) {
    // The children stay off the 1 px border.
    setContentsMargins(1, 1, 1, 1);
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintRoundedSurface(painter, rect(), m_style.radius, m_style.background, m_style.border);
}

// Of the 160 px width, the border takes 2 and the margins 28, which leaves 130 px for the texts.
StatCard::StatCard(const QString& caption, const QString& value, QWidget* parent) : Card(theme::kStatCard, parent) {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
    m_caption = makeText(caption, theme::text::kStatCaption, this, Qt::AlignCenter);
    column->addWidget(m_caption);
    m_value = makeText(value, theme::text::kStatValue, this, Qt::AlignCenter);
    column->addWidget(m_value);
}

// Only the vertical margins change, from 14 to 5 px each, so a compact card is 18 px lower and
// equally wide.
void StatCard::setCompact(bool compact) {
    const int vertical = compact ? 5 : 14;
    layout()->setContentsMargins(14, vertical, 14, vertical);
    updateGeometry();
}

QLabel* makeBadge(const QString& text, const theme::TextStyle& textStyle, const theme::BadgeStyle& style,
                  QWidget* parent) {
    auto* badge = new QLabel(parent);
    badge->setTextFormat(Qt::PlainText);  // badges show library error messages
    badge->setText(text);
    badge->setFont(theme::font(textStyle));
    setBadgeStyle(badge, style);
    return badge;
}

// setStyleSheet() replaces the label's whole sheet, so a new style leaves nothing of the previous
// one behind.
void setBadgeStyle(QLabel* badge, const theme::BadgeStyle& style) { badge->setStyleSheet(theme::badgeSheet(style)); }

}  // namespace quib::ui
