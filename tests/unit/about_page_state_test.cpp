/*
 * Checks how the about page looks for updates, from raw response bytes to the texts and link the
 * page offers. The helpers that read versions, decode bodies, list member names and clip texts are
 * tested on their own, mostly with tables of inputs and expected results. The tests of the page
 * state share a fixture with a fake HTTP client and a fake link launcher, so a check stays under
 * way until the test answers or fails it. A counter fed by the change callback shows when the
 * state reports something new.
 */
#include "app/pages/about/about_page_state.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "app/pages/about/update_manifest.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/fake_url_launcher.h"
#include "tests/support/qstring_printer.h"
#include "zembrix/clipped_text.h"
#include "zembrix/platform_services.h"

namespace quib::about {
namespace {

using testing::FakeHttpClient;
using testing::FakeUrlLauncher;

TEST(ApplicationVersion, IsTheReleaseWithoutTheProductVersionsBuildNumber) {
    // The application version is global to the process, so it is put back at the end. The EXPECT
    // macros do not return early, so a mismatch does not skip that.
    const QString before = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral(QUIB_VERSION_TEXT));
    // Pins the build's own version text, so that the next check really sees a build number being
    // dropped. Both literals have to follow when the version changes.
    EXPECT_EQ(QStringLiteral(QUIB_VERSION_TEXT), QStringLiteral("0.1.2+1"));
    EXPECT_EQ(zembrix::applicationVersion(), QStringLiteral("0.1.2"));
    QCoreApplication::setApplicationVersion(before);
}

// Everything from the first '+' or '-' on is dropped and the rest is split at the dots. A part
// that is not a plain decimal number within 64 bits counts as 0 but keeps its place: "1..3" gives
// 1, 0, 3, and "ver1.2" gives 0, 2. An empty text still gives one component.
TEST(ParseVersion, ReadsTheNumericCoreOfAVersionText) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* text;
        std::vector<std::int64_t> components;
    } cases[] = {
        {"1.2.3-beta+7", {1, 2, 3}},
        {"1.x", {1, 0}},
        {"ver1.2", {0, 2}},
        {"", {0}},
        {"0.1.2+1", {0, 1, 2}},
        {"1.2+build-7", {1, 2}},  // cut at '+' before '-'
        {" 1 . 2 ", {1, 2}},      // white space around components
        {"9223372036854775807.1", {kMax, 1}},
        {"9223372036854775808.1", {0, 1}},  // one past 64 bits
        {"0x10.1e3", {0, 0}},               // decimal digits only
        {"1..3", {1, 0, 3}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AboutPageState::parseVersion(QString::fromLatin1(c.text)), c.components) << c.text;
    }
}

// Components compare as numbers, not as text: 1.10 is above 1.9 because 10 is greater than 9.
// Suffixes do not count, so 0.1.2+9 equals 0.1.2.
TEST(CompareVersions, OrdersByComponentWithMissingOnesAsZero) {
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"1.2", "1.2.0", 0},     {"1.10", "1.9", 1},   {"0.2.0-beta", "0.1.2", 1}, {"0.1.1", "0.1.2", -1},
        {"0.1.2+9", "0.1.2", 0}, {"1.0", "1.0.1", -1}, {"2", "1.99.99", 1},        {"0.1.3", "0.1.2", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AboutPageState::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.result)
            << c.a << " vs " << c.b;
        // The swapped pair must give the opposite sign, and 0 must stay 0; sorting the history
        // relies on an order that is consistent both ways.
        EXPECT_EQ(AboutPageState::compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)), -c.result)
            << c.b << " vs " << c.a;
    }
}

// Without a charset, JSON is read as UTF-8 and other types as Latin-1. A charset nobody knows
// falls back to Latin-1 even for JSON, which is why the same bytes decode with "no-such-set" and
// fail without it.
TEST(DecodeBody, PicksTheCharsetFromTheContentType) {
    // The accented letter makes the two encodings differ: it is two bytes in UTF-8 (C3 A9) and the
    // single byte E9 in Latin-1.
    const QByteArray utf8 = QStringLiteral("Café").toUtf8();
    const QByteArray latin1 = QStringLiteral("Café").toLatin1();
    const QString cafe = QStringLiteral("Café");
    // The UTF-16LE body is given with its length of 4, since it holds zero bytes at which a plain
    // C string would end.
    const struct {
        const char* contentType;
        QByteArray body;
        std::optional<QString> text;
    } cases[] = {
        {"application/json", utf8, cafe},
        {"Application/JSON ; charset=utf-8", utf8, cafe},
        {"text/plain; charset=\"ISO-8859-1\"", latin1, cafe},
        {"text/plain", latin1, cafe},                             // no charset: Latin-1
        {"", latin1, cafe},                                       // no content type: Latin-1
        {"text/plain", utf8, QString::fromLatin1(utf8)},          // UTF-8 bytes read as Latin-1
        {"application/json; charset=no-such-set", latin1, cafe},  // unknown charset: Latin-1
        {"application/json", latin1, std::nullopt},               // not valid UTF-8
        {"text/plain; charset=UTF-16LE", QByteArray("C\0a\0", 4), QStringLiteral("Ca")},
    };
    for (const auto& c : cases) {
        const BodyText decoded = decodeBody(c.contentType, c.body);
        EXPECT_EQ(decoded.text, c.text) << c.contentType;
        // A decoded text comes with an empty error, and a missing text with a reason.
        EXPECT_EQ(decoded.error.isEmpty(), c.text.has_value()) << c.contentType;
    }
}

// QJsonObject sorts its members by name, so the order in which the manifest lists its versions has
// to be read from the raw text.
TEST(MemberNamesInOrder, ListsTheNamesOfTheTopLevelMembersObjectAsWritten) {
    const QByteArray json = R"({
        "a": {"changelog": {"nested": 1}},
        "s": "} { \" changelog",
        "changelog": {"0.1.0": "first", "0.1.2": {"x": [1, {"y": "}"}]},
                      "0.1.\u0031": "escaped name", "0.0.9": null, "0.1.0": "again"},
        "windows": [1, 2, {"v": true}]
    })";
    EXPECT_EQ(memberNamesInOrder(json, u"changelog"), (QStringList{QStringLiteral("0.1.0"), QStringLiteral("0.1.2"),
                                                                   QStringLiteral("0.1.1"), QStringLiteral("0.0.9")}));
    // An array has no member names, and a name found only deeper down counts as absent.
    EXPECT_TRUE(memberNamesInOrder(json, u"windows").isEmpty());
    EXPECT_TRUE(memberNamesInOrder(json, u"nested").isEmpty());
    EXPECT_TRUE(memberNamesInOrder(R"({"changelog": {}})", u"changelog").isEmpty());
    // "b" stays before "a", which a sorted listing would turn round.
    EXPECT_EQ(memberNamesInOrder(R"({"changelog":{"b":1,"a":2}})", u"changelog"),
              (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

class AboutStateTest : public ::testing::Test {
protected:
    AboutStateTest() {
        // Counts reports, so that tests can tell one change from two or none.
        state.setOnChanged([this] { ++changes; });
        // Stands in for leaving the screen and answers whether there was a screen below to go to.
        state.setLeaveScreen([this] { return screenBelow; });
    }

    // Runs a check that the server answers with `body` (status 200, application/json).
    void checkAnswered(const QByteArray& body) {
        // The request has to be under way before the fake can answer it.
        state.checkForUpdates();
        http.respond(200, body);
    }

    // Names the entry after the platform the test runs on, so the state finds it on each one.
    // `extra` goes in front of the entry and must bring its own trailing comma.
    static QByteArray manifest(const QByteArray& entry, const QByteArray& extra = {}) {
        return "{" + extra + "\"" + AboutPageState::platformEntryName().toLatin1() + "\": " + entry + "}";
    }

    // The fakes are declared before the state that uses them, so they are built first and
    // destroyed last.
    FakeHttpClient http;
    FakeUrlLauncher launcher;
    const QUrl manifestUrl{QStringLiteral("https://zarvo.example.com/apps/quib/quib_versions.json")};
    // The running version is 0.1.2; the expected outcomes below are measured against it.
    AboutPageState state{http, manifestUrl, QStringLiteral("0.1.2"), launcher};
    int changes = 0;
    bool screenBelow = true;
};

TEST_F(AboutStateTest, ACheckClearsThePreviousResultAndReportsOnceAtEachEnd) {
    checkAnswered(manifest(R"({"version": "0.1.3", "url": "https://zarvo.example.com/dl"})",
                           R"("changelog": {"0.1.3": "new"},)"));
    // The first check must leave a link and a history behind, or the second would have nothing to
    // clear.
    ASSERT_TRUE(state.updateUrl());
    changes = 0;

    state.checkForUpdates();
    // One report for the start, although several values change at once.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(state.checking());
    EXPECT_FALSE(state.statusMessage());
    EXPECT_FALSE(state.updateUrl());
    EXPECT_FALSE(state.changelog());
    EXPECT_EQ(http.last().url, manifestUrl);

    state.checkForUpdates();  // the button is disabled meanwhile; a second press does nothing
    // Two requests in all: the one answered in the first step and the one now under way. The
    // repeated call adds neither a request nor a report.
    EXPECT_EQ(http.requestCount(), 2u);
    EXPECT_EQ(changes, 1);

    http.fail(QStringLiteral("Connection refused"));
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(state.checking());
    EXPECT_EQ(state.statusMessage(), QStringLiteral("Could not check updates: Connection refused"));
    EXPECT_TRUE(state.statusIsError());
}

// A newer version is announced whatever its link is worth, and a refused link does not make the
// status an error. An older version brings no link even when its address would do. Only a missing
// version or an unusable platform entry ends as an error.
TEST_F(AboutStateTest, OutcomesOfTheManifest) {
    const QString upToDate = QStringLiteral("You are up to date (0.1.2).");
    const struct {
        const char* name;
        QByteArray body;
        QString message;
        bool isError;
        // Empty when no link may be offered.
        std::optional<QString> updateUrl;
    } cases[] = {
        {"version as a number", manifest(R"({"version": 2})"),
         QStringLiteral("New version available: 2 (current: 0.1.2)."), false, std::nullopt},
        {"https link", manifest(R"({"version": "0.1.3", "url": "https://zarvo.example.com/quib-0.1.3.zip"})"),
         QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."), false,
         QStringLiteral("https://zarvo.example.com/quib-0.1.3.zip")},
        {"null link", manifest(R"({"version": "0.1.3", "url": null})"),
         QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."), false, std::nullopt},
        {"file link", manifest(R"({"version": "0.1.3", "url": "file:///etc/passwd"})"),
         QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."), false, std::nullopt},
        {"plain http link", manifest(R"({"version": "0.1.3", "url": "http://zarvo.example.com/dl"})"),
         QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."), false, std::nullopt},
        {"custom scheme link", manifest(R"({"version": "0.1.3", "url": "quib-installer:run"})"),
         QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."), false, std::nullopt},
        {"bare path link", manifest(R"({"version": "0.1.3", "url": "/downloads/quib.zip"})"),
         QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."), false, std::nullopt},
        {"link to no host", manifest(R"({"version": "0.1.3", "url": "https:///x"})"),
         QStringLiteral("New version available: 0.1.3 (current: 0.1.2)."), false, std::nullopt},
        {"older with link", manifest(R"({"version": "0.0.9", "url": "https://zarvo.example.com/dl"})"), upToDate, false,
         std::nullopt},
        {"null version", manifest(R"({"version": null})"),
         QStringLiteral("Could not check updates: Exception: Missing remote version"), true, std::nullopt},
        {"entry not an object", manifest(R"("0.1.3")"),
         QStringLiteral("Could not check updates: Exception: No update entry found for this platform"), true,
         std::nullopt},
    };
    // The same state runs the cases one after the other, so a link or an error left over from the
    // case before would show.
    for (const auto& c : cases) {
        checkAnswered(c.body);
        EXPECT_EQ(state.statusMessage(), c.message) << c.name;
        EXPECT_EQ(state.statusIsError(), c.isError) << c.name;
        EXPECT_EQ(state.updateUrl(), c.updateUrl) << c.name;
        EXPECT_FALSE(state.checking()) << c.name;
    }
}

TEST_F(AboutStateTest, BodiesThatAreNoJsonOrNoTextEndAsErrors) {
    state.checkForUpdates();
    http.respond(200, "{\"windows\": ");
    EXPECT_TRUE(state.statusIsError());
    // Only the start of the message is compared; the offset and what follows it are left open.
    EXPECT_TRUE(state.statusMessage()->startsWith(QStringLiteral("Could not check updates: Invalid JSON at offset ")))
        << state.statusMessage()->toStdString();

    state.checkForUpdates();
    // The byte E9 would need continuation bytes in UTF-8 but is followed by a quote. The content
    // type matters: read as Latin-1, the body would decode.
    http.respond(200, "{\"linux\": \"caf\xe9\"}", "application/json");
    EXPECT_EQ(state.statusMessage(), QStringLiteral("Could not check updates: The response is not valid UTF-8 text"));
    EXPECT_TRUE(state.statusIsError());
}

TEST_F(AboutStateTest, HistoryKeepsManifestOrderListsNewestFirstAndSurvivesALaterFailure) {
    // There is no entry for a platform here, so the check itself fails while its history must
    // still be kept. The values include other kinds than strings, since each has to become a text.
    checkAnswered(R"({"changelog": {"0.1.0": "First", "0.1.2": "Third", "0.1.10": true, "0.1.1": 2.5,
                                    "1.0": ["a"], "1.0.0": null}})");
    EXPECT_EQ(state.statusMessage(),
              QStringLiteral("Could not check updates: Exception: No update entry found for this platform"));
    ASSERT_TRUE(state.changelog());
    // Strings are taken as they are; a boolean, a number, an array and null appear as their JSON
    // text.
    const Changelog inManifestOrder{
        {QStringLiteral("0.1.0"), QStringLiteral("First")}, {QStringLiteral("0.1.2"), QStringLiteral("Third")},
        {QStringLiteral("0.1.10"), QStringLiteral("true")}, {QStringLiteral("0.1.1"), QStringLiteral("2.5")},
        {QStringLiteral("1.0"), QStringLiteral("[\"a\"]")}, {QStringLiteral("1.0.0"), QStringLiteral("null")}};
    EXPECT_EQ(*state.changelog(), inManifestOrder);
    // 1.0 and 1.0.0 are equal and keep their order.
    const Changelog newestFirst{inManifestOrder[4], inManifestOrder[5], inManifestOrder[2],
                                inManifestOrder[1], inManifestOrder[3], inManifestOrder[0]};
    // 0.1.10 comes before 0.1.2, as 10 is greater than 2. All six entries fit, so none is counted
    // as left out.
    EXPECT_EQ(state.historyToShow(), (HistoryToShow{newestFirst, 0}));
}

TEST_F(AboutStateTest, TheListedHistoryKeepsTheNewestEntriesAndClipsLongTexts) {
    // 124 versions, mostly in scrambled order, two of them equal (2.0 and 2.0.0), and one name
    // and one description far longer than the screen shows.
    const QString longVersion = QStringLiteral("9.") + QString(300, u'9');
    const QString longDescription = QString(5000, u'x');
    QByteArray body = R"({"changelog": {)";
    for (int i = 0; i < 120; ++i) {
        // 37 and 120 have no common factor, so the remainders do not repeat before i reaches 120:
        // 0, 37, 74, 111, then 148 - 120 = 28.
        const int minor = (i * 37) % 120;  // every minor number once, not in order
        body += QStringLiteral("\"1.%1\": \"notes %1\", ").arg(minor).toUtf8();
    }
    // Four more entries join the 120 from the loop, which makes the 124 expected below.
    body += R"("2.0": "two", "2.0.0": ")" + longDescription.toUtf8() + R"(", ")" + longVersion.toUtf8() +
            R"(": "long", "0.5": "old"}})";
    checkAnswered(body);
    ASSERT_TRUE(state.changelog());
    ASSERT_EQ(state.changelog()->size(), 124u);

    const HistoryToShow shown = state.historyToShow();
    ASSERT_EQ(shown.entries.size(), AboutPageState::kMaxHistoryShown);
    // What is shown and what is counted as older must add up to the whole history.
    EXPECT_EQ(shown.olderNotShown, 124u - AboutPageState::kMaxHistoryShown);
    const QString clippedVersion =
        longVersion.left(AboutPageState::kMaxVersionChars) +
        QStringLiteral("\u2026 (%1 more characters)").arg(longVersion.size() - AboutPageState::kMaxVersionChars);
    // The 300-digit second component does not fit in 64 bits and counts as 0, but the leading 9
    // alone puts this version on top. Sorting goes by the full name; only the listed text is
    // clipped.
    EXPECT_EQ(shown.entries[0], std::make_pair(clippedVersion, QStringLiteral("long")));
    EXPECT_EQ(shown.entries[1], std::make_pair(QStringLiteral("2.0"), QStringLiteral("two")));
    // Equal to 2.0, so it follows it as in the manifest. Of its 5000 characters 3000 are cut,
    // which makes the limit 2000.
    EXPECT_EQ(shown.entries[2],
              std::make_pair(QStringLiteral("2.0.0"), QString(AboutPageState::kMaxDescriptionChars, u'x') +
                                                          QStringLiteral("\u2026 (3000 more characters)")));
    // Then 1.119 down to 1.73; 1.72 and older are left out.
    for (std::size_t i = 3; i < shown.entries.size(); ++i) {
        // Three places are taken by the versions above, so index 3 holds 1.119 and each further
        // index one minor number less.
        EXPECT_EQ(shown.entries[i].first, QStringLiteral("1.%1").arg(119 - static_cast<int>(i - 3))) << i;
    }

    // The status line clips a long remote version the same way.
    checkAnswered(manifest(R"({"version": ")" + longVersion.toUtf8() + R"("})"));
    EXPECT_EQ(state.statusMessage(), QStringLiteral("New version available: %1 (current: 0.1.2).").arg(clippedVersion));
}

TEST(ClippedText, CutsAfterTheLimitAndSaysHowMuchWasCut) {
    // A text exactly as long as the limit stays whole, without a note.
    EXPECT_EQ(zembrix::clippedText(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(zembrix::clippedText(QStringLiteral("abcd"), 3), QStringLiteral("abc\u2026 (1 more character)"));
    EXPECT_EQ(zembrix::clippedText(QString(10, u'a'), 2), QStringLiteral("aa\u2026 (8 more characters)"));
    // A character outside the BMP is kept whole or cut whole.
    EXPECT_EQ(zembrix::clippedText(QStringLiteral("a\U0001F600b"), 2), QStringLiteral("a\u2026 (3 more characters)"));
}

// A refused link gets a note that says why. Characters that cannot be seen, or that change the
// reading direction, could make the address look different from what it opens, while a visible
// non-ASCII letter is no reason to refuse.
TEST_F(AboutStateTest, ANewerVersionsLinkIsOfferedOnlyWhenItOpensWhatItShows) {
    // The 3000 letters alone already exceed the limit of 2048.
    const QString tooLong = QStringLiteral("https://zarvo.example.com/") + QString(3000, u'a');
    const QString hidden = QStringLiteral("The download link is not shown: it holds invisible or control characters.");
    const QString notHttps = QStringLiteral("The download link is not shown: it is not an https address.");
    const struct {
        const char* name;
        QString link;
        std::optional<QString> note;  // no note: the link is offered
    } cases[] = {
        {"plain https", QStringLiteral("https://zarvo.example.com/quib.zip"), std::nullopt},
        {"ampersand", QStringLiteral("https://zarvo.example.com/dl?a=1&evil"), std::nullopt},
        {"non-ASCII letters", QStringLiteral("https://zarvo.example.com/t\u00e9l\u00e9charger"), std::nullopt},
        {"right-to-left override", QStringLiteral("https://zarvo.example.com/\u202Egnp.exe"), hidden},
        {"left-to-right mark", QStringLiteral("https://zarvo.example.com/a\u200Eb"), hidden},
        {"right-to-left mark", QStringLiteral("https://zarvo.example.com/a\u200Fb"), hidden},
        {"embedding", QStringLiteral("https://zarvo.example.com/\u202Aab"), hidden},
        {"isolate", QStringLiteral("https://zarvo.example.com/\u2066ab\u2069"), hidden},
        {"zero width space", QStringLiteral("https://zarvo.example.com/a\u200Bb"), hidden},
        {"bell control", QStringLiteral("https://zarvo.example.com/a\u0007b"), hidden},
        {"line separator", QStringLiteral("https://zarvo.example.com/a\u2028b"), hidden},
        {"plain http", QStringLiteral("http://zarvo.example.com/dl"), notHttps},
        {"local file", QStringLiteral("file:///etc/passwd"), notHttps},
        {"too long", tooLong, QStringLiteral("The download link is not shown: it is longer than 2048 characters.")},
    };
    for (const auto& c : cases) {
        // Built through QJsonObject so that control characters are escaped; pasted in raw, they
        // would make the manifest invalid JSON and the link would never be looked at.
        const QJsonObject entry{{QStringLiteral("version"), QStringLiteral("0.1.3")}, {QStringLiteral("url"), c.link}};
        checkAnswered(manifest(QJsonDocument(entry).toJson(QJsonDocument::Compact)));
        // The announcement is the same with and without a link, as the reason goes to the separate
        // note.
        EXPECT_EQ(state.statusMessage(), QStringLiteral("New version available: 0.1.3 (current: 0.1.2).")) << c.name;
        EXPECT_EQ(state.linkNote(), c.note) << c.name;
        // Either the note or the link is set, and an offered link is the manifest's text
        // unchanged.
        EXPECT_EQ(state.updateUrl(), c.note ? std::nullopt : std::optional(c.link)) << c.name;
    }
}

// A history of the wrong kind is dropped quietly: the version is still compared and the check ends
// without an error.
TEST_F(AboutStateTest, AHistoryThatIsNoObjectIsNotKept) {
    checkAnswered(manifest(R"({"version": "0.1.2"})", R"("changelog": ["0.1.2"],)"));
    EXPECT_FALSE(state.changelog());
    EXPECT_EQ(state.statusMessage(), QStringLiteral("You are up to date (0.1.2)."));
}

TEST_F(AboutStateTest, EscLeavesAndDropsTheCheckUnderWay) {
    state.checkForUpdates();
    changes = 0;
    // A held-down Esc and other keys are not taken, and neither may cancel the request.
    EXPECT_FALSE(state.onKey(Qt::Key_Escape, /*autoRepeat=*/true));
    EXPECT_FALSE(state.onKey(Qt::Key_R));
    EXPECT_FALSE(http.last().cancelled);

    EXPECT_TRUE(state.onKey(Qt::Key_Escape));
    EXPECT_TRUE(http.last().cancelled);
    // An answer that comes after leaving must not be reported or change the status. The counter
    // was reset after the check began, so 0 also means that leaving itself reports nothing.
    http.respond(200, manifest(R"({"version": "0.1.3"})"));
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(state.statusMessage());
}

TEST_F(AboutStateTest, EscWithNothingBelowIsIgnoredAndTheCheckGoesOn) {
    // The leave callback now answers false, so the key counts as not handled and the request is
    // not cancelled; its answer arrives as usual.
    screenBelow = false;
    state.checkForUpdates();
    EXPECT_FALSE(state.onKey(Qt::Key_Escape));
    http.respond(200, manifest(R"({"version": "0.1.2"})"));
    EXPECT_EQ(state.statusMessage(), QStringLiteral("You are up to date (0.1.2)."));
}

TEST_F(AboutStateTest, ALinkWithoutHandlerReportsAnErrorAndKeepsTheOfferedLink) {
    checkAnswered(manifest(R"({"version": "0.1.3", "url": "https://zarvo.example.com/dl"})"));
    // Leaves the fake without a program for mail addresses, while https links can still be opened.
    launcher.schemesWithHandler.remove(QStringLiteral("mailto"));
    changes = 0;

    state.openUrl(QStringLiteral("mailto:feedback@zarvo.example.com"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state.statusMessage(), QStringLiteral("Could not open link: mailto:feedback@zarvo.example.com"));
    EXPECT_TRUE(state.statusIsError());
    // The error replaces only the status; the link found by the earlier check remains on offer.
    EXPECT_EQ(state.updateUrl(), QStringLiteral("https://zarvo.example.com/dl"));
    EXPECT_TRUE(launcher.launched.empty());

    state.openUrl(QStringLiteral("https://zarvo.example.com/products"));
    // Still the one report from the failure: a link that opens changes nothing on the page.
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(launcher.launched.size(), 1u);
    EXPECT_EQ(launcher.launched[0], QUrl(QStringLiteral("https://zarvo.example.com/products")));
}

}  // namespace
}  // namespace quib::about
