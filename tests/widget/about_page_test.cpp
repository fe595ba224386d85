/*
 * Drives the about page as a user would, with real clicks and keys inside a navigator, while fakes
 * stand in for the network and the link launcher. The fixture opens the page over a placeholder
 * screen. A test then presses the check button, answers the recorded request with a JSON manifest,
 * and reads the result back from the status line, the download link and the history card. Since a
 * check ends only when the fake client responds, a test can also look at the page halfway through
 * one.
 */
#include "app/pages/about/about_page.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>

#include "app/pages/about/about_view.h"
#include "app/ui/busy_indicator.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/fake_url_launcher.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

// Collects the non-empty texts of the labels at any depth below root. Visibility is asked relative
// to root, so a label counts as hidden if it or a parent below root is hidden, whether or not root
// itself is on screen.
QStringList labelTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty()) texts << label->text();
    }
    return texts;
}

// The texts of a card's labels from top to bottom, in the order its column lays them out.
QStringList textsTopToBottom(const QWidget* card) {
    QStringList texts;
    for (int i = 0; i < card->layout()->count(); ++i) {
        // Spacers and nested layouts have no widget, and the cast passes the null on, so they are
        // skipped like widgets that are not labels.
        if (const auto* label = qobject_cast<const QLabel*>(card->layout()->itemAt(i)->widget()))
            texts << label->text();
    }
    return texts;
}

// Opens the about page for each test. The fakes live in the base class, which is built before the
// members here and destroyed after them, so they outlive the navigator and its pages.
class AboutPageTest : public ::testing::Test, protected testing::FakeAppServices {
protected:
    void SetUp() override {
        // The tests expect this to be shown and compared as 0.1.2, without the part after the plus
        // sign.
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.2+1"));
        m_services = appServices();
        m_services.maker = MakerLinks{QStringLiteral("zarvo.example.com"), QStringLiteral("feedback@zarvo.example.com"),
                                      QUrl(QStringLiteral("https://zarvo.example.com/apps/quib/quib_versions.json"))};
        // A screen below the about page, so that Esc has somewhere to go back to.
        m_navigator.addRoute(QStringLiteral("/"),
                             [](zembrix::Navigator& nav) { return new testing::PlaceholderScreen(nav); });
        m_navigator.addRoute(QStringLiteral("/about"),
                             [this](zembrix::Navigator& nav) { return new AboutPage(nav, m_services); });
        m_navigator.resize(1000, 900);
        m_navigator.show();
        m_navigator.push(QStringLiteral("/"));
        m_navigator.push(QStringLiteral("/about"));
        page = qobject_cast<AboutPage*>(m_navigator.top());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use page and
        // view without checking them again.
        ASSERT_NE(page, nullptr);
        // Ends the fade at once, so no test has to wait for it.
        page->switcher()->finishFade();
        view = page->view();
        ASSERT_NE(view, nullptr);
    }

    // Presses the check button and answers the request with a manifest.
    void checkWith(const QByteArray& manifest) {
        // The button must be idle here: while a check runs it is disabled, the click sends nothing
        // and the count below does not match.
        QTest::mouseClick(view->checkButton(), Qt::LeftButton);
        ASSERT_EQ(http.requestCount(), ++m_checks);
        http.respond(200, manifest);
    }

    AppServices m_services;
    // Declared after m_services so that it is destroyed first, together with the pages that were
    // given those services.
    zembrix::Navigator m_navigator;
    AboutPage* page = nullptr;
    about::AboutView* view = nullptr;
    // Requests sent through checkWith alone. A test that clicks the check button itself leaves
    // this behind the client's count and cannot call checkWith afterwards.
    std::size_t m_checks = 0;
};

TEST_F(AboutPageTest, OpeningShowsTheCardsWithOnlyTheCheckButtonInTheUpdatesCard) {
    const QStringList texts = labelTexts(view);
    for (const char* text :
         {"About QUIB", "About Zarvo", "We welcome suggestions and feedback at", "or check out our other products at",
          "Updates", "Check if a newer version of QUIB is available."}) {
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_FALSE(texts.contains(QStringLiteral("Version History")));
    EXPECT_EQ(view->historyCard(), nullptr);
    EXPECT_FALSE(view->statusLine()->isVisibleTo(view));
    EXPECT_FALSE(view->updateLink()->isVisibleTo(view));

    ui::BusyButton* check = view->checkButton();
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->text(), QStringLiteral("Check for updates"));
    EXPECT_FALSE(check->indicator()->isVisibleTo(view));
    EXPECT_EQ(view->feedbackLink()->text(), QStringLiteral("feedback@zarvo.example.com"));
    EXPECT_EQ(view->productsLink()->text(), QStringLiteral("zarvo.example.com/products"));
    EXPECT_EQ(view->productsLink()->accessibleName(), view->productsLink()->text());
    // Opening the page must not contact the server; only the button does.
    EXPECT_EQ(http.requestCount(), 0u);
}

TEST_F(AboutPageTest, WhileCheckingTheButtonIsABusyIndicatorThatCannotBePressed) {
    ui::BusyButton* check = view->checkButton();
    // Taken before the click: the text is emptied during a check, and the button must not shrink
    // or move its surroundings because of it.
    const QSize idleSize = check->size();
    QTest::mouseClick(check, Qt::LeftButton);
    ASSERT_EQ(http.requestCount(), 1u);
    EXPECT_EQ(http.last().url, QUrl(QStringLiteral("https://zarvo.example.com/apps/quib/quib_versions.json")));
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(check->text().isEmpty());
    EXPECT_TRUE(check->indicator()->isVisibleTo(view));
    // The name stays for screen readers although the visible text is gone.
    EXPECT_EQ(check->accessibleName(), QStringLiteral("Check for updates"));
    EXPECT_EQ(check->size(), idleSize);

    // A second click during a check must not start another request.
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(http.requestCount(), 1u);

    // Entries for both platforms, so the result is the same wherever the test runs.
    http.respond(200, R"({"linux": {"version": "0.1.2"}, "windows": {"version": "0.1.2"}})");
    EXPECT_TRUE(check->isEnabled());
    EXPECT_EQ(check->text(), QStringLiteral("Check for updates"));
    EXPECT_FALSE(check->indicator()->isVisibleTo(view));
    EXPECT_EQ(view->statusLine()->text(), QStringLiteral("You are up to date (0.1.2)."));
    EXPECT_EQ(view->statusLine()->palette().color(QPalette::WindowText), QColor(255, 255, 255, 180));
    EXPECT_FALSE(view->updateLink()->isVisibleTo(view));
}

TEST_F(AboutPageTest, ANewerVersionOffersItsLinkWhichOpensThroughTheLauncher) {
    const QByteArray entry = R"({"version": "0.1.3", "url": "https://zarvo.example.com/quib-0.1.3.zip"})";
    checkWith("{\"linux\": " + entry + ", \"windows\": " + entry + "}");
    EXPECT_EQ(view->statusLine()->text(), QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."));
    EXPECT_EQ(view->statusLine()->accessibleName(), view->statusLine()->text());
    ASSERT_TRUE(view->updateLink()->isVisibleTo(view));
    EXPECT_EQ(view->updateLink()->text(), QStringLiteral("https://zarvo.example.com/quib-0.1.3.zip"));

    QTest::mouseClick(view->updateLink(), Qt::LeftButton);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], QUrl(QStringLiteral("https://zarvo.example.com/quib-0.1.3.zip")));
}

TEST_F(AboutPageTest, ALinkShowsExactlyWhatItOpensOrIsNotOffered) {
    // In button text a single '&' marks the next letter as an Alt shortcut and is not drawn, so
    // "&evil" would show as "evil". A right-to-left override reverses what follows on screen:
    // "gnp.exe" would read as "exe.png".
    const struct {
        const char* name;
        QString link;
        bool offered;
    } cases[] = {
        {"ampersand", QStringLiteral("https://zarvo.example.com/dl?a=1&evil"), true},
        {"right-to-left override", QStringLiteral("https://zarvo.example.com/\u202Egnp.exe"), false},
        {"isolate", QStringLiteral("https://zarvo.example.com/\u2067exe.png"), false},
    };
    for (const auto& c : cases) {
        // Launches of earlier cases are dropped, so the size check below counts this case alone.
        launcher.launched.clear();
        const QJsonObject entry{{QStringLiteral("version"), QStringLiteral("0.1.3")}, {QStringLiteral("url"), c.link}};
        // Uses the entry name the page looks up on the running platform, so one entry is enough.
        checkWith(QJsonDocument(QJsonObject{{about::AboutPageState::platformEntryName(), entry}}).toJson());
        EXPECT_EQ(view->updateLink()->isVisibleTo(view), c.offered) << c.name;
        EXPECT_EQ(view->linkNote()->isVisibleTo(view), !c.offered) << c.name;
        if (!c.offered) {
            EXPECT_EQ(view->linkNote()->text(),
                      QStringLiteral("The download link is not shown: it holds invisible or control characters."));
            // The rejected address must not reach the user through a label either, such as the
            // status line.
            EXPECT_FALSE(labelTexts(view).join(u' ').contains(c.link)) << c.name;
            continue;
        }
        // The button draws its text with '&&' as one '&', takes no Alt shortcut, and opens what it shows.
        EXPECT_EQ(view->updateLink()->text(), QString(c.link).replace(u'&', QStringLiteral("&&"))) << c.name;
        EXPECT_EQ(view->updateLink()->accessibleName(), c.link) << c.name;
        EXPECT_TRUE(view->updateLink()->shortcut().isEmpty()) << c.name;
        QTest::mouseClick(view->updateLink(), Qt::LeftButton);
        ASSERT_EQ(launcher.launched.size(), 1u) << c.name;
        EXPECT_EQ(launcher.launched[0].toString(), c.link) << c.name;
    }
}

TEST_F(AboutPageTest, ALongHistoryListsTheNewestVersionsAndSaysHowManyAreLeftOut) {
    QJsonObject history;
    // Versions 1.0 to 1.69. They must be ordered by number: as text, 1.9 would rank above 1.69.
    for (int i = 0; i < 70; ++i) history.insert(QStringLiteral("1.%1").arg(i), QStringLiteral("notes"));
    checkWith(QJsonDocument(QJsonObject{{QStringLiteral("changelog"), history}}).toJson());
    ASSERT_NE(view->historyCard(), nullptr);
    const QStringList texts = textsTopToBottom(view->historyCard());
    // The heading, a version and a note for each of the 50 entries listed, and the closing line.
    // Version number i, counted from 0, is at index 1 + 2 * i, so index 99 holds the fiftieth,
    // 1.20, and 70 - 50 = 20 are left out.
    ASSERT_EQ(texts.size(), 1 + 2 * 50 + 1);
    EXPECT_EQ(texts[1], QStringLiteral("1.69"));
    EXPECT_EQ(texts[99], QStringLiteral("1.20"));
    EXPECT_EQ(texts.last(), QStringLiteral("\u2026 and 20 older versions not shown"));
}

TEST_F(AboutPageTest, TheHistoryIsListedNewestFirstAndAnEmptyOneShowsNoCard) {
    checkWith(R"({"changelog": {"0.1.0": "First release.", "0.1.2": "Third.", "0.1.1": "Second."}})");
    ASSERT_NE(view->historyCard(), nullptr);
    EXPECT_EQ(textsTopToBottom(view->historyCard()),
              (QStringList{QStringLiteral("Version History"), QStringLiteral("0.1.2"), QStringLiteral("Third."),
                           QStringLiteral("0.1.1"), QStringLiteral("Second."), QStringLiteral("0.1.0"),
                           QStringLiteral("First release.")}));
    // The history is shown even though the same manifest has no entry for this platform and the
    // update check itself reports an error.
    EXPECT_EQ(view->statusLine()->text(),
              QStringLiteral("Could not check updates: Exception: No update entry found for this platform"));

    // The second answer must also take away the card that the first one built.
    checkWith(R"({"changelog": {}})");
    EXPECT_EQ(view->historyCard(), nullptr);
    EXPECT_FALSE(labelTexts(view).contains(QStringLiteral("Version History")));
}

TEST_F(AboutPageTest, AMailLinkWithoutMailProgramShowsTheErrorInTheErrorColour) {
    // Leaves mailto without a handler, so the mail link fails before anything is launched while
    // the https link below still opens.
    launcher.schemesWithHandler = {QStringLiteral("https")};
    QTest::mouseClick(view->feedbackLink(), Qt::LeftButton);
    EXPECT_TRUE(launcher.launched.empty());
    ASSERT_TRUE(view->statusLine()->isVisibleTo(view));
    EXPECT_EQ(view->statusLine()->text(), QStringLiteral("Could not open link: mailto:feedback@zarvo.example.com"));
    EXPECT_EQ(view->statusLine()->palette().color(QPalette::WindowText), QColor(255, 82, 82, 230));

    QTest::mouseClick(view->productsLink(), Qt::LeftButton);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], QUrl(QStringLiteral("https://zarvo.example.com/products")));
}

TEST_F(AboutPageTest, EscDuringACheckGoesHomeAndDropsItsOutcome) {
    QTest::mouseClick(view->checkButton(), Qt::LeftButton);
    QTest::keyClick(page, Qt::Key_Escape);
    // The pointer is only compared, not followed, so this holds whether or not the page still
    // exists.
    EXPECT_NE(m_navigator.top(), page);
    // The request was never answered; leaving the page has to cancel it.
    EXPECT_TRUE(http.last().cancelled);
}

}  // namespace
}  // namespace quib
