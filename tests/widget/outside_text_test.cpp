// Text that comes from outside the app (an update manifest, the settings store, the runner's
// device names and the libraries' error messages) is shown character for character: markup in
// it is never rendered, an image it names is never loaded, and an '&' makes no mnemonic.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <functional>

#include "app/pages/about/about_page.h"
#include "app/pages/about/about_view.h"
#include "app/pages/history/history_page.h"
#include "app/pages/latency/running_view.h"
#include "app/pages/polling/setup_view.h"
#include "app/pages/settings/settings_page.h"
#include "app/ui/buttons.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

// Rendered as rich text this draws a large bold line and reads /dev/zero until memory runs out.
const QString kHostile = QStringLiteral(R"(<b>CRITICAL</b> &amp; <img src="/dev/zero">)");

// How many widgets under `root` show `text`, checking that each shows it literally: a label as
// plain text (or escaped inside rich text it composes), a button with its '&' not taken as a
// mnemonic.
int countShownLiterally(const QWidget* root, const QString& text, const std::string& where) {
    int shown = 0;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->text().contains(text)) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << where << ": " << label->text().toStdString();
            ++shown;
        } else if (label->textFormat() == Qt::RichText && label->text().contains(text.toHtmlEscaped())) {
            ++shown;
        }
    }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() != text) continue;
        EXPECT_EQ(button->text(), QString(text).replace(u'&', QStringLiteral("&&"))) << where;
        EXPECT_TRUE(button->shortcut().isEmpty()) << where;
        ++shown;
    }
    return shown;
}

class OutsideTextTest : public ::testing::Test, protected testing::FakeAppServices {
protected:
    OutsideTextTest() {
        m_services = appServices();
        m_navigator.addRoute(QStringLiteral("/"),
                             [](zembrix::Navigator& nav) { return new testing::PlaceholderScreen(nav); });
        m_navigator.addRoute(QStringLiteral("/about"),
                             [this](zembrix::Navigator& nav) { return new AboutPage(nav, m_services); });
        m_navigator.addRoute(QStringLiteral("/settings"),
                             [this](zembrix::Navigator& nav) { return new SettingsPage(nav, m_services); });
        m_navigator.addRoute(QStringLiteral("/history"),
                             [this](zembrix::Navigator& nav) { return new HistoryPage(nav, m_services); });
        m_navigator.resize(1000, 800);
        m_navigator.show();
        m_navigator.push(QStringLiteral("/"));
    }

    // The about screen after a check answered with `manifest`.
    QWidget* aboutAfterCheck(const QJsonObject& manifest) {
        m_navigator.push(QStringLiteral("/about"));
        auto* page = qobject_cast<AboutPage*>(m_navigator.top());
        page->switcher()->finishFade();
        QTest::mouseClick(page->view()->checkButton(), Qt::LeftButton);
        http.respond(200, QJsonDocument(manifest).toJson());
        return page;
    }

    AppServices m_services;
    zembrix::Navigator m_navigator;
    std::vector<std::unique_ptr<QWidget>> m_views;
};

TEST_F(OutsideTextTest, EveryOutsideTextIsShownAsItIs) {
    const QString platform = about::AboutPageState::platformEntryName();
    const struct {
        std::string name;
        std::function<QWidget*()> show;
        QString text;  // what must appear literally
    } cases[] = {
        {"manifest version",
         [&] {
             return aboutAfterCheck(
                 {{platform, QJsonObject{{QStringLiteral("version"), QStringLiteral("9.") + kHostile}}}});
         },
         QStringLiteral("New version available: 9.") + kHostile},
        {"changelog version and description",
         [&] {
             return aboutAfterCheck({{QStringLiteral("changelog"), QJsonObject{{kHostile, kHostile + u'!'}}}});
         },
         kHostile},
        {"stored setting in the store's message",
         [&] {
             settings.failReadsWith(
                 QStringLiteral("The stored value \"%1\" of \"audio_sample_rate\" is not an integer").arg(kHostile));
             m_navigator.push(QStringLiteral("/settings"));
             settings.completePending();
             return m_navigator.top();
         },
         QStringLiteral("The stored value \"%1\"").arg(kHostile)},
        {"stored result: subject, setting and figure names",
         [&] {
             HistoryRecord record;
             record.test = TestKind::polling;
             record.subject = kHostile;
             record.settings = {{kHostile, kHostile}};
             record.figures = {{kHostile, 1}};
             history.put(record);
             history.setImmediate(true);
             m_navigator.push(QStringLiteral("/history"));
             auto* page = qobject_cast<HistoryPage*>(m_navigator.top());
             page->state().chooseTest(TestKind::polling);
             return page;
         },
         kHostile},
        {"polling device name",
         [&] {
             polling::SetupView::Props props;
             props.capability = RawMouseCapability::available();
             props.devices = {{1, QStringLiteral("Trackpad")}, {2, kHostile}};
             return m_views.emplace_back(std::make_unique<polling::SetupView>(props)).get();
         },
         kHostile},
        {"raw input reason from the runner",
         [&] {
             polling::SetupView::Props props;
             props.capability = RawMouseCapability::unavailable(kHostile, kHostile + u'?');
             return m_views.emplace_back(std::make_unique<polling::SetupView>(props)).get();
         },
         kHostile + u'?'},
        {"audio library error",
         [&] {
             latency::RunningView::Props props;
             props.variant = latency::Variant::audioKeyboard;
             props.audioFailure = kHostile;
             return m_views.emplace_back(std::make_unique<latency::RunningView>(props)).get();
         },
         kHostile},
    };
    for (const auto& c : cases) {
        QWidget* root = c.show();
        ASSERT_NE(root, nullptr) << c.name;
        root->grab();  // lays out and draws, as the screen would
        EXPECT_GT(countShownLiterally(root, c.text, c.name), 0) << c.name << ": not shown";
    }
}

}  // namespace
}  // namespace quib
