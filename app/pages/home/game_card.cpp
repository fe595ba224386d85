/*
 * Builds one card of the home screen and remembers the heights worked out for it. The constructor
 * stacks the contents once from the props; afterwards heightForWidth answers through m_heights,
 * and event clears that memory when the contents, font or style may have changed.
 */
#include "app/pages/home/game_card.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/text.h"

namespace quib::home {

GameCard::GameCard(GameCardProps props, QWidget* parent)
    : ui::Card(theme::kGameCard, parent), m_props(std::move(props)) {
    setAccessibleName(m_props.title);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 28, 24, 24);
    column->setSpacing(0);

    column->addWidget(ui::makeIconLabel(m_props.icon, m_props.color, 48, this), 0, Qt::AlignLeft);
    column->addSpacing(20);

    QLabel* title = ui::makeText(m_props.title, theme::text::kGameCardTitle, this);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(10);

    // Line height 1.5 for the 16 px text.
    auto* description = new ui::LineSpacedText(m_props.description, theme::text::kDescription, 1.5, this);
    column->addWidget(description);
    column->addSpacing(24);
    // CardDeck makes the cards of a row as tall as the tallest; this stretch takes the extra
    // height, so the button stays at the bottom.
    column->addStretch(1);

    m_open = ui::makeFilledButton(QStringLiteral("OPEN"), QString(), theme::cardButton(m_props.color), this);
    m_open->setMinimumHeight(44);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_props.onOpen) m_props.onOpen();
    });
    column->addWidget(m_open);
}

int GameCard::heightForWidth(int width) const {
    // The base class is named because a plain call would come straight back here and recurse.
    return m_heights.heightFor(width, [this](int w) { return ui::Card::heightForWidth(w); });
}

bool GameCard::event(QEvent* event) {
    // A child whose size hint changed asks for a new layout; a new font or style
    // changes every height.
    switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            // Forgotten before the base class handles the event, so heights asked for during that
            // handling are worked out anew.
            m_heights.forget();
            break;
        default:
            break;
    }
    return ui::Card::event(event);
}

}  // namespace quib::home
