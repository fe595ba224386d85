/*
 * Builds the start screen as one scrolling column: three buttons at the top right, the title, then
 * a deck of four cards. A click on a button, or the action given to a card, pushes a route string
 * onto the navigator, so the page holds no test logic itself. The deck receives the same four
 * cards in two orders and decides which arrangement is in force. The query methods ask the deck
 * for it instead of keeping a copy here.
 */
#include "app/pages/home/home_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/home/card_deck.h"
#include "app/pages/home/game_card.h"
#include "app/ui/buttons.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"
#include "zembrix/navigator.h"

namespace quib {
HomePage::HomePage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent) {
    setTakesFocus(false);
    // Returns a callable per route: open("/latency") gives one that pushes "/latency" when run.
    // The route is captured as a bare pointer, so pass string literals, which live as long as the
    // program. The navigator is captured by reference and must outlive the clicks.
    auto open = [&navigator](const char* route) {
        return [&navigator, route] { navigator.push(QString::fromLatin1(route)); };
    };

    auto* latency = new home::GameCard({QStringLiteral("LATENCY TEST"),
                                        QStringLiteral("Measure input lag with Millisecond precision."),
                                        QStringLiteral("timer"), theme::kSeed, open("/latency")});
    auto* memory = new home::GameCard({QStringLiteral("MEMORY TEST"),
                                       QStringLiteral("Simple repeat highlighted 3x3 grid patterns."),
                                       QStringLiteral("grid_view"), theme::kAmber, open("/memory")});
    auto* precision =
        new home::GameCard({QStringLiteral("PRECISION TEST"), QStringLiteral("Test mouse accuracy and reaction speed."),
                            QStringLiteral("gps_fixed"), theme::kSuccess, open("/precision")});
    auto* polling =
        new home::GameCard({QStringLiteral("POLLING RATE"), QStringLiteral("Measure your mouse polling rate in Hz."),
                            QStringLiteral("mouse"), theme::kPollingAccent, open("/polling")});

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(0);

    auto* topBar = new QHBoxLayout;
    topBar->addStretch(1);
    m_history = ui::makeOutlinedButton(QStringLiteral("History"), content);
    m_settings = ui::makeOutlinedButton(QStringLiteral("Settings"), content);
    m_about = ui::makeOutlinedButton(QStringLiteral("About"), content);
    // The stretch added before the buttons takes the spare width and pushes them to the right
    // edge.
    for (QPushButton* button : {m_history, m_settings, m_about}) topBar->addWidget(button);
    topBar->setSpacing(8);
    connect(m_history, &QPushButton::clicked, this, open("/history"));
    connect(m_settings, &QPushButton::clicked, this, open("/settings"));
    connect(m_about, &QPushButton::clicked, this, open("/about"));
    column->addLayout(topBar);
    column->addSpacing(16);

    column->addWidget(
        new ui::GradientText(QStringLiteral("QUIB"), theme::text::kBrandTitle, theme::kBrandGradient, content), 0,
        Qt::AlignHCenter);
    column->addWidget(ui::makeText(QStringLiteral("Quibrant"), theme::text::kSubtitle, content), 0, Qt::AlignHCenter);
    column->addSpacing(48);

    // Both lists must hold the same four cards; the second one swaps memory and precision.
    m_deck = new home::CardDeck({latency, memory, precision, polling}, {latency, precision, memory, polling}, content);
    column->addWidget(m_deck);
    // Takes the leftover height, so the content stays at the top of a tall window.
    column->addStretch(1);

    auto* scroll = makeVerticalScrollArea(content);

    m_footer = addBodyWithFooter(*this, scroll, *services.frameTimings, testScreenShortcuts(),
                                 services.platform.isSmallPhone());
}

// Gives the row order even while the cards stand in a column; cardsInDisplayOrder() follows the
// screen.
const std::vector<home::GameCard*>& HomePage::cards() const { return m_deck->rowOrder(); }

std::vector<home::GameCard*> HomePage::cardsInDisplayOrder() const {
    return m_deck->isRow() ? m_deck->rowOrder() : m_deck->columnOrder();
}

bool HomePage::cardsInOneRow() const { return m_deck->isRow(); }

zembrix::KeyResult HomePage::onKey(const QKeyEvent&) { return zembrix::KeyResult::ignored; }

}  // namespace quib
