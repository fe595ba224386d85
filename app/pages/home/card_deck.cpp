/*
 * Places the game cards by hand, without a QLayout. heightForWidth and place make the same choice
 * between row and column and use the same card widths, so the height asked for fits the cards that
 * place then sets. place runs again on each resize.
 */
#include "app/pages/home/card_deck.h"

#include <QResizeEvent>
#include <algorithm>

#include "app/pages/home/game_card.h"

namespace quib::home {

CardDeck::CardDeck(std::vector<GameCard*> rowOrder, std::vector<GameCard*> columnOrder, QWidget* parent)
    : QWidget(parent), m_rowOrder(std::move(rowOrder)), m_columnOrder(std::move(columnOrder)) {
    // Parenting through one order is enough, since both hold the same cards; the deck then owns
    // them.
    for (GameCard* card : m_rowOrder) card->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CardDeck::rowCardWidth(int width) const {
    const int count = static_cast<int>(m_rowOrder.size());
    // Four cards at 1100 px: taking off three gaps of 24 leaves 1028, so 257 each. Just past the
    // threshold the share is 240, the lower limit. The max avoids dividing by zero without cards.
    const int share = (width - kGap * (count - 1)) / std::max(count, 1);
    return std::clamp(share, kRowMinCard, kRowMaxCard);
}

int CardDeck::columnCardWidth(int width) const { return std::min(width, kColumnMaxCard); }

int CardDeck::heightForWidth(int width) const {
    if (isRowAt(width)) {
        const int cardWidth = rowCardWidth(width);
        int tallest = 0;
        for (const GameCard* card : m_rowOrder) tallest = std::max(tallest, card->heightForWidth(cardWidth));
        return tallest;
    }
    const int cardWidth = columnCardWidth(width);
    int total = 0;
    for (const GameCard* card : m_columnOrder) total += card->heightForWidth(cardWidth);
    return total + kGap * (static_cast<int>(m_columnOrder.size()) - 1);
}

QSize CardDeck::sizeHint() const {
    const int width = 4 * kRowMaxCard + 3 * kGap;
    return {width, heightForWidth(width)};
}

// No minimum, so the cards' widths do not stop the deck from shrinking below the row threshold
// into a column.
QSize CardDeck::minimumSizeHint() const { return {0, 0}; }

void CardDeck::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void CardDeck::place() {
    const int available = width();
    if (isRowAt(available)) {
        const int cardWidth = rowCardWidth(available);
        const int count = static_cast<int>(m_rowOrder.size());
        const int used = cardWidth * count + kGap * (count - 1);
        // At 1500 px four cards stop at 320, use 1352 and start at x 74.
        int x = (available - used) / 2;
        int tallest = 0;
        for (const GameCard* card : m_rowOrder) tallest = std::max(tallest, card->heightForWidth(cardWidth));
        for (GameCard* card : m_rowOrder) {
            // Aligned at the top, all as tall as the tallest so the buttons line up.
            card->setGeometry(x, 0, cardWidth, tallest);
            x += cardWidth + kGap;
        }
        return;
    }
    const int cardWidth = columnCardWidth(available);
    const int x = (available - cardWidth) / 2;
    int y = 0;
    for (GameCard* card : m_columnOrder) {
        const int height = card->heightForWidth(cardWidth);
        card->setGeometry(x, y, cardWidth, height);
        y += height + kGap;
    }
}

}  // namespace quib::home
