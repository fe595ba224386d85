#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <functional>

#include "app/ui/cards.h"

class QPushButton;

namespace quib::home {

// One test on the home screen: icon, title, description and its OPEN button.
struct GameCardProps {
    QString title;
    QString description;
    QString icon;  // Material Icons ligature name
    QColor color;
    std::function<void()> onOpen;
};

class GameCard final : public ui::Card {
    Q_OBJECT

public:
    explicit GameCard(GameCardProps props, QWidget* parent = nullptr);

    const GameCardProps& props() const { return m_props; }
    QPushButton* openButton() const { return m_open; }

    // The deck asks each card for its height at a few widths many times while the
    // screen is laid out, and the description's rich text is laid out anew on every
    // question: the last few answers are kept until the card's contents change.
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;

private:
    struct KnownHeight {
        int width = -1;
        int height = 0;
    };

    void forgetHeights();

    GameCardProps m_props;
    QPushButton* m_open = nullptr;
    mutable std::array<KnownHeight, 4> m_knownHeights;
    mutable std::size_t m_nextKnownHeight = 0;
};

}  // namespace quib::home
