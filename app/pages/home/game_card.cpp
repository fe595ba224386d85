#include "app/pages/home/game_card.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/material_icon.h"
#include "app/ui/theme.h"

namespace quib::home {

GameCard::GameCard(GameCardProps props, QWidget* parent) : QFrame(parent), m_props(std::move(props)) {
    setObjectName(QStringLiteral("gameCard"));
    setAccessibleName(m_props.title);
    setStyleSheet(QStringLiteral("#gameCard { background: %1; border: 1px solid %2; border-radius: 20px; }")
                      .arg(theme::css(theme::kSurface), theme::css(theme::white(20))));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);

    auto* icon = new QLabel(this);
    icon->setPixmap(materialIcon(m_props.icon, m_props.color).pixmap(QSize(48, 48)));
    icon->setFixedSize(48, 48);
    column->addWidget(icon, 0, Qt::AlignLeft);
    column->addSpacing(20);

    auto* title = new QLabel(m_props.title, this);
    title->setFont(theme::font(24, QFont::Black, 1.5));
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(10);

    auto* description = new QLabel(this);
    description->setTextFormat(Qt::RichText);
    // Line height 1.5 for the 16 px text.
    description->setText(QStringLiteral("<div style=\"line-height: 150%;\">%1</div>")
                             .arg(m_props.description.toHtmlEscaped()));
    description->setAccessibleName(m_props.description);
    description->setFont(theme::font(16));
    description->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::white(150))));
    description->setWordWrap(true);
    column->addWidget(description);
    column->addSpacing(24);
    column->addStretch(1);

    m_open = new QPushButton(QStringLiteral("OPEN"), this);
    m_open->setStyleSheet(theme::filledButtonStyle(m_props.color, Qt::black));
    m_open->setCursor(Qt::PointingHandCursor);
    m_open->setFocusPolicy(Qt::TabFocus);
    m_open->setMinimumHeight(44);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_props.onOpen) m_props.onOpen();
    });
    column->addWidget(m_open);
}

}  // namespace quib::home
