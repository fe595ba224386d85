#pragma once

#include <QColor>
#include <QString>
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

private:
    GameCardProps m_props;
    QPushButton* m_open = nullptr;
};

}  // namespace quib::home
