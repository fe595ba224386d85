#pragma once

#include <QColor>
#include <QString>
#include <functional>

#include "app/ui/cards.h"
#include "app/ui/known_heights.h"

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
    GameCardProps m_props;
    QPushButton* m_open = nullptr;
    mutable ui::KnownHeights m_heights;
};

}  // namespace quib::home
