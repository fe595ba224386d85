/*
 * Checks the home screen inside an app built on fake services: how the cards are laid out at wide
 * and narrow widths, their texts and heights, the route behind each button, the keys, and what
 * assistive technology reads. The fixture shows the app at 1280 by 800, which gives one row of
 * cards, and a test that needs the single column resizes it. Tests reach the page through home(),
 * which takes whatever page is on top of the navigator. Layout checks process events first, so
 * that positions and sizes have settled.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/main/quib_app.h"
#include "app/pages/home/game_card.h"
#include "app/pages/home/home_page.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/ui/app_footer.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/fake_settings_store.h"
#include "zembrix/message_bus.h"
#include "zembrix/navigator.h"
#include "zembrix/testing/fake_audio_engine.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"

namespace quib {
namespace {

class HomePageTest : public ::testing::Test, protected testing::FakeAppServices {
protected:
    HomePageTest() {
        AppServices services = appServices();
        // Lent by pointer: the service belongs to the fixture and has to outlive the app.
        services.rawMouse = &rawMouse;
        app = std::make_unique<QuibApp>(std::move(services));
        app->resize(1280, 800);
        app->show();
    }

    // An unchecked cast, valid while the home page is on top; after a push it would treat another
    // page as this one.
    HomePage* home() const { return static_cast<HomePage*>(app->navigator().top()); }

    QStringList titlesOnScreen() const {
        QStringList titles;
        for (const auto* card : home()->cardsInDisplayOrder()) titles << card->props().title;
        return titles;
    }

    // Sends the key press straight to the top page, whatever has the focus. Delivery happens
    // within the call, so the route can be checked on return.
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(app->navigator().top(), &event);
    }

    // The polling screen asks it for raw input; no runner answers here.
    zembrix::MessageBus bus;
    // Declared before app and so destroyed after it.
    RawMouseService rawMouse{bus.appSide(), clock};
    std::unique_ptr<QuibApp> app;
};

// Four cards of at least 240 with three gaps of 24 need 1032 pixels, so the window of 1280 has
// room for a row, while the 600 of the next test has not.
TEST_F(HomePageTest, WideWindowShowsOneRowOfCardsAlignedAtTheTop) {
    QApplication::processEvents();
    ASSERT_TRUE(home()->cardsInOneRow());
    EXPECT_EQ(titlesOnScreen(), (QStringList{QStringLiteral("LATENCY TEST"), QStringLiteral("MEMORY TEST"),
                                             QStringLiteral("PRECISION TEST"), QStringLiteral("POLLING RATE")}));
    // -1 stands for no card yet: the first card has no left neighbour to measure a gap from.
    int previousRight = -1;
    for (const auto* card : home()->cardsInDisplayOrder()) {
        EXPECT_EQ(card->y(), home()->cardsInDisplayOrder().front()->y());
        EXPECT_GE(card->width(), 240);
        EXPECT_LE(card->width(), 320);
        if (previousRight >= 0) {
            EXPECT_EQ(card->x() - previousRight, 24);
        }
        previousRight = card->x() + card->width();
    }
}

TEST_F(HomePageTest, NarrowWindowShowsOneColumnWithMemoryAndPrecisionSwapped) {
    app->resize(600, 800);
    QApplication::processEvents();
    // The checks below assume a column, so there is no point in going on if the cards still stand
    // in a row.
    ASSERT_FALSE(home()->cardsInOneRow());
    EXPECT_EQ(titlesOnScreen(), (QStringList{QStringLiteral("LATENCY TEST"), QStringLiteral("PRECISION TEST"),
                                             QStringLiteral("MEMORY TEST"), QStringLiteral("POLLING RATE")}));
    const auto cards = home()->cardsInDisplayOrder();
    for (std::size_t i = 1; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->x(), cards[0]->x());
        // The gap runs from the bottom edge of the previous card to the top of this one, and
        // equals the gap between cards in a row.
        EXPECT_EQ(cards[i]->y() - (cards[i - 1]->y() + cards[i - 1]->height()), 24);
        // A card may be wider here than in a row, where the limit is 320.
        EXPECT_LE(cards[i]->width(), 500);
    }
}

TEST_F(HomePageTest, CardsCarryTheirTextsAndColours) {
    struct Expected {
        const char* title;
        const char* description;
        // Alpha, red, green and blue from the high byte down; the leading FF in the values means
        // opaque.
        QRgb color;
    };
    const Expected expected[] = {
        {"LATENCY TEST", "Measure input lag with Millisecond precision.", 0xFF6C63FF},
        {"MEMORY TEST", "Simple repeat highlighted 3x3 grid patterns.", 0xFFFFB300},
        {"PRECISION TEST", "Test mouse accuracy and reaction speed.", 0xFF00E676},
        {"POLLING RATE", "Measure your mouse polling rate in Hz.", 0xFF00E5FF},
    };
    // Uses cards() because the order of cardsInDisplayOrder() depends on the width of the window,
    // and the expected texts are matched by index.
    const auto& cards = home()->cards();
    ASSERT_EQ(cards.size(), 4u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->props().title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(cards[i]->props().description, QString::fromUtf8(expected[i].description));
        EXPECT_EQ(cards[i]->props().color.rgba(), expected[i].color);
        EXPECT_EQ(cards[i]->openButton()->text(), QStringLiteral("OPEN"));
    }
}

// The deck asks the cards for their heights again and again during a layout, and the
// cards keep their last answers: a longer text must still make a card taller.
TEST_F(HomePageTest, CardGrowsWhenItsTextGetsLonger) {
    QApplication::processEvents();
    home::GameCard* card = home()->cards().front();
    const int width = card->width();
    const int before = card->heightForWidth(width);
    // The card must already have the height it asks for at this width; otherwise the layout has
    // not settled and the comparison at the end has no basis.
    ASSERT_EQ(card->height(), before);

    QLabel* description = nullptr;
    // The label is recognised by its text, so it has to be found before the text is changed.
    for (auto* label : card->findChildren<QLabel*>()) {
        if (label->text() == card->props().description) description = label;
    }
    ASSERT_NE(description, nullptr);
    // The change goes to the label and not through the card, so the card has to notice by itself
    // that its kept heights no longer hold.
    description->setText(description->text().repeated(4));
    QApplication::processEvents();

    EXPECT_GT(card->heightForWidth(width), before);
}

TEST_F(HomePageTest, EachButtonPushesItsRouteAndEscReturnsHome) {
    struct Case {
        QPushButton* button;
        const char* route;
    };
    const auto& cards = home()->cards();
    // The button pointers are taken once and used after each return, so the home page has to stay
    // alive beneath the page pushed over it.
    const Case cases[] = {
        {cards[0]->openButton(), "/latency"},   {cards[1]->openButton(), "/memory"},
        {cards[2]->openButton(), "/precision"}, {cards[3]->openButton(), "/polling"},
        {home()->historyButton(), "/history"},  {home()->settingsButton(), "/settings"},
        {home()->aboutButton(), "/about"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.route);
        QTest::mouseClick(test.button, Qt::LeftButton);
        EXPECT_EQ(app->navigator().topRoute(), QString::fromLatin1(test.route));
        press(Qt::Key_Escape);
        EXPECT_EQ(app->navigator().topRoute(), QStringLiteral("/"));
        // A depth of 1 shows that Esc removed the pushed page and did not open a second home page
        // on top of it.
        EXPECT_EQ(app->navigator().depth(), 1);
    }
}

TEST_F(HomePageTest, EscRAndSDoNothingOnHome) {
    // There is nothing beneath home to go back to, so Esc must not empty the navigator; R and S
    // belong to the test screens.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_R, Qt::Key_S}) press(key);
    EXPECT_EQ(app->navigator().depth(), 1);
    EXPECT_EQ(app->navigator().topRoute(), QStringLiteral("/"));
}

TEST_F(HomePageTest, FooterShowsTheTestScreenShortcuts) {
    EXPECT_EQ(home()->footer()->hint()->text(), QStringLiteral("R retry \u2022 S setup \u2022 Esc home/back"));
}

TEST_F(HomePageTest, AssistiveTechnologyReadsTheControlsByTheirVisibleText) {
    QStringList names;
    const auto buttons = home()->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
        EXPECT_TRUE(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        names << accessible->text(QAccessible::Name);
    }
    // The order of findChildren() follows the object tree and not the screen, so the names are
    // sorted before comparing. The four cards account for the four OPEN entries.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("About"), QStringLiteral("History"), QStringLiteral("OPEN"),
                                  QStringLiteral("OPEN"), QStringLiteral("OPEN"), QStringLiteral("OPEN"),
                                  QStringLiteral("Settings")}));

    QStringList labelNames;
    for (QLabel* label : home()->findChildren<QLabel*>()) {
        labelNames << QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
    }
    EXPECT_TRUE(labelNames.contains(QStringLiteral("Measure your mouse polling rate in Hz.")));
    EXPECT_TRUE(labelNames.contains(QStringLiteral("Quibrant")));
    for (const QString& name : labelNames) EXPECT_FALSE(name.contains(QStringLiteral("timer"))) << name.toStdString();
}

}  // namespace
}  // namespace quib
