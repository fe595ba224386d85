#pragma once

#include <QWidget>
#include <vector>

namespace quib::home {

class GameCard;

// Arranges the four cards: one centred row when wider than 1032 px (cards 240 to
// 320 px wide, tops aligned), otherwise one centred column of cards at most 500 px
// wide. The two arrangements use different orders.
class CardDeck final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowThreshold = 1032;
    static constexpr int kGap = 24;
    static constexpr int kRowMinCard = 240;
    static constexpr int kRowMaxCard = 320;
    static constexpr int kColumnMaxCard = 500;

    // rowOrder and columnOrder hold the same cards.
    CardDeck(std::vector<GameCard*> rowOrder, std::vector<GameCard*> columnOrder, QWidget* parent = nullptr);

    bool isRow() const { return isRowAt(width()); }
    static bool isRowAt(int width) { return width > kRowThreshold; }
    const std::vector<GameCard*>& rowOrder() const { return m_rowOrder; }
    const std::vector<GameCard*>& columnOrder() const { return m_columnOrder; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowCardWidth(int width) const;
    int columnCardWidth(int width) const;
    void place();

    std::vector<GameCard*> m_rowOrder;
    std::vector<GameCard*> m_columnOrder;
};

}  // namespace quib::home
