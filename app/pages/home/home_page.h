#pragma once

#include <vector>

#include "app/services/app_services.h"
#include "zembrix/screen.h"

class QPushButton;

namespace quib {

class AppFooter;

namespace home {
class GameCard;
class CardDeck;
}  // namespace home

// The screen of route "/": title, the four test cards, History, Settings and About.
class HomePage final : public zembrix::Screen {
    Q_OBJECT

public:
    HomePage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);

    const std::vector<home::GameCard*>& cards() const;
    // The cards in the order they stand on screen now.
    std::vector<home::GameCard*> cardsInDisplayOrder() const;
    bool cardsInOneRow() const;
    QPushButton* historyButton() const { return m_history; }
    QPushButton* settingsButton() const { return m_settings; }
    QPushButton* aboutButton() const { return m_about; }
    AppFooter* footer() const { return m_footer; }

protected:
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    home::CardDeck* m_deck = nullptr;
    QPushButton* m_history = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_about = nullptr;
    AppFooter* m_footer = nullptr;
};

}  // namespace quib
