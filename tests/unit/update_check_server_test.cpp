// The update check against a real HTTPS server on 127.0.0.1 with a throw-away certificate.
#include <QCoreApplication>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "app/pages/about/about_page_state.h"
#include "tests/support/fake_url_launcher.h"
#include "tests/support/qstring_printer.h"
#include "tests/support/qt_wait.h"
#include "tests/support/test_https_server.h"
#include "zembrix/frame_timings.h"
#include "zembrix/https_client.h"
#include "zembrix/qt_scheduler.h"
#include "zembrix/testing/fake_clock.h"

namespace quib::about {
namespace {

using testing::FakeUrlLauncher;
using testing::TestHttpsServer;

// Describes one answer for the test server as JSON. The body is stored as text decoded from UTF-8,
// so it suits textual bodies only; binary or oversized answers use other route keys.
QJsonObject jsonRoute(const QByteArray& body, const QString& contentType = QStringLiteral("application/json")) {
    return QJsonObject{{QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), contentType}}},
                       {QStringLiteral("body"), QString::fromUtf8(body)}};
}

// A manifest with the entry for the platform the tests run on.
QByteArray manifest(const QByteArray& entry, const QByteArray& extra = {}) {
    // Both arguments are pasted in as raw JSON. A non-empty extra lands before the platform entry
    // and has to bring its own trailing comma, or the manifest will not parse.
    return "{" + extra + "\"" + AboutPageState::platformEntryName().toLatin1() + "\": " + entry + "}";
}

// One server serves the whole suite, and routes set by one test stay in place for the next, so
// tests use distinct paths. The client, scheduler and launcher are new for each test.
class UpdateCheckServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        quib::testing::ensureQtApplication();
        server = new TestHttpsServer(QStringLiteral(QUIB_TEST_HTTPS_SERVER));
    }
    static void TearDownTestSuite() {
        delete server;
        // Cleared so that no stale pointer remains if the suite is set up again in the same
        // process, as with a repeated run.
        server = nullptr;
    }

    // The server's certificate comes from an authority the system does not know. Without this call
    // each https check would end in a handshake error, as the test of an untrusted certificate
    // shows.
    UpdateCheckServerTest() { client.trustCertificates(server->authority()); }

    // Runs one check of `path` to its end and gives the state that reports it.
    std::unique_ptr<AboutPageState> check(const QString& path) {
        // 0.1.2 plays the installed version, so the manifests in the tests are newer, equal or
        // older relative to it.
        auto state = std::make_unique<AboutPageState>(client, server->url(path), QStringLiteral("0.1.2"), launcher);
        state->checkForUpdates();
        // An EXPECT because ASSERT cannot be used in a function that returns a value. After a
        // timeout the unfinished state is still returned, and the caller's own checks then fail as
        // well.
        EXPECT_TRUE(quib::testing::processEventsUntil([&] { return !state->checking(); }, 20000)) << path.toStdString();
        return state;
    }

    static inline TestHttpsServer* server = nullptr;
    // The order of these members matters: the scheduler is built from the frame timings and the
    // client from the scheduler, and destruction runs the other way round.
    zembrix::FrameTimings frames;
    zembrix::QtScheduler scheduler{frames};
    zembrix::NetworkHttpClient client{scheduler, QStringLiteral(QUIB_NETWORK_HTTP_MODULE)};
    FakeUrlLauncher launcher;
};

TEST_F(UpdateCheckServerTest, OutcomesOfManifestsServedOverHttps) {
    const QString newer = QStringLiteral("New version available: 0.1.3 (current: 0.1.2).");
    const QString upToDate = QStringLiteral("You are up to date (0.1.2).");
    const QString missing = QStringLiteral("Could not check updates: Exception: Missing remote version");
    const struct {
        const char* path;
        QJsonObject route;
        QString message;
        bool isError;
        std::optional<QString> updateUrl;
    } cases[] = {
        {"/newer", jsonRoute(manifest(R"({"version": "0.1.3", "url": "https://zarvo.example.com/quib-0.1.3.zip"})")),
         newer, false, QStringLiteral("https://zarvo.example.com/quib-0.1.3.zip")},
        {"/newer-no-url", jsonRoute(manifest(R"({"version": "0.1.3"})")), newer, false, std::nullopt},
        {"/newer-empty-url", jsonRoute(manifest(R"({"version": "0.1.3", "url": ""})")), newer, false, std::nullopt},
        {"/beta", jsonRoute(manifest(R"({"version": "0.2.0-beta", "url": "https://zarvo.example.com/b"})")),
         QStringLiteral("New version available: 0.2.0-beta (current: 0.1.2)."), false,
         QStringLiteral("https://zarvo.example.com/b")},
        {"/equal", jsonRoute(manifest(R"({"version": "0.1.2", "url": "https://zarvo.example.com/dl"})")), upToDate,
         false, std::nullopt},
        {"/equal-longer", jsonRoute(manifest(R"({"version": "0.1.2.0"})")), upToDate, false, std::nullopt},
        {"/older", jsonRoute(manifest(R"({"version": "0.1.1", "url": "https://zarvo.example.com/dl"})")), upToDate,
         false, std::nullopt},
        {"/missing-version", jsonRoute(manifest(R"({"url": "https://zarvo.example.com/dl"})")), missing, true,
         std::nullopt},
        {"/empty-version", jsonRoute(manifest(R"({"version": ""})")), missing, true, std::nullopt},
        {"/array", jsonRoute(R"([{"version": "0.1.3"}])"),
         QStringLiteral("Could not check updates: Exception: Invalid update payload format"), true, std::nullopt},
        {"/not-there", QJsonObject{{QStringLiteral("status"), 404}, {QStringLiteral("body"), QStringLiteral("gone")}},
         QStringLiteral("Could not check updates: Exception: Failed to load updates: HTTP 404"), true, std::nullopt},
    };
    // Each case has its own path, so all routes can be installed up front without overwriting one
    // another.
    for (const auto& c : cases) server->setRoute(QString::fromLatin1(c.path), c.route);
    for (const auto& c : cases) {
        const auto state = check(QString::fromLatin1(c.path));
        EXPECT_EQ(state->statusMessage(), c.message) << c.path;
        EXPECT_EQ(state->statusIsError(), c.isError) << c.path;
        EXPECT_EQ(state->updateUrl(), c.updateUrl) << c.path;
    }
}

TEST_F(UpdateCheckServerTest, HistoryIsListedWhenThePlatformEntryIsMissing) {
    // The manifest is valid JSON but only has an entry for a made-up platform. Its changelog is
    // deliberately out of version order, and the expected list below follows the manifest's order.
    server->setRoute(QStringLiteral("/other-platform"),
                     jsonRoute(R"({"changelog": {"0.1.0": "First", "0.1.2": "Third", "0.1.1": "Second"},
                                   "someotheros": {"version": "9.0"}})"));
    const auto state = check(QStringLiteral("/other-platform"));
    EXPECT_EQ(state->statusMessage(),
              QStringLiteral("Could not check updates: Exception: No update entry found for this platform"));
    EXPECT_TRUE(state->statusIsError());
    const Changelog expected{{QStringLiteral("0.1.0"), QStringLiteral("First")},
                             {QStringLiteral("0.1.2"), QStringLiteral("Third")},
                             {QStringLiteral("0.1.1"), QStringLiteral("Second")}};
    // The error and the changelog exist side by side: failing to find an entry must not throw away
    // the history already read.
    EXPECT_EQ(state->changelog(), expected);
}

TEST_F(UpdateCheckServerTest, ABodyWithoutCharsetIsReadAsLatin1) {
    // In Latin-1, é and ½ are the single bytes E9 and BD, which do not form valid UTF-8 in this
    // text. The changelog therefore only matches if the body was decoded as Latin-1. The content
    // type names no charset, which is the condition under test.
    QJsonObject route{
        {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}}},
        {QStringLiteral("body_latin1"),
         QString::fromUtf8(manifest(R"({"version": "0.1.2"})", R"("changelog": {"0.1.2": "Café ½"},)"))}};
    server->setRoute(QStringLiteral("/latin1"), route);
    const auto state = check(QStringLiteral("/latin1"));
    EXPECT_EQ(state->statusMessage(), QStringLiteral("You are up to date (0.1.2)."));
    EXPECT_EQ(state->changelog(), (Changelog{{QStringLiteral("0.1.2"), QStringLiteral("Café ½")}}));
}

TEST_F(UpdateCheckServerTest, BodiesOverTheLimitAreRefusedAnnouncedOrNot) {
    const QString tooLarge = QStringLiteral("Could not check updates: The response is larger than 1 MiB");
    // With an announced length the excess is known from the head of the answer; without one it
    // shows only as the bytes come in. Both ways must end in the same message. The body is 3 MiB
    // against a limit of 1 MiB.
    for (const bool announce : {true, false}) {
        server->setRoute(QStringLiteral("/huge"), QJsonObject{{QStringLiteral("body_size"), 3 * 1024 * 1024},
                                                              {QStringLiteral("announce_length"), announce}});
        const auto state = check(QStringLiteral("/huge"));
        EXPECT_EQ(state->statusMessage(), tooLarge) << "length announced: " << announce;
        EXPECT_TRUE(state->statusIsError());
    }
    // Exactly at the limit is still read (and then is no JSON).
    server->setRoute(QStringLiteral("/at-limit"), QJsonObject{{QStringLiteral("body_size"), 1024 * 1024}});
    const auto state = check(QStringLiteral("/at-limit"));
    // A JSON error proves that the 1,048,576 bytes got past the size check and reached the parser,
    // so the limit itself is still allowed.
    EXPECT_TRUE(state->statusMessage()->startsWith(QStringLiteral("Could not check updates: Invalid JSON")))
        << state->statusMessage()->toStdString();
}

TEST_F(UpdateCheckServerTest, AServerThatNeverAnswersEndsAtTheTimeLimit) {
    server->setRoute(QStringLiteral("/hang"), QJsonObject{{QStringLiteral("hang"), true}});
    // Only the time limit runs on this clock. The connection is real, which is why the test still
    // has to process events between the steps.
    zembrix::testing::FakeClock clock;
    zembrix::NetworkHttpClient slowClient(clock, QStringLiteral(QUIB_NETWORK_HTTP_MODULE));
    slowClient.trustCertificates(server->authority());
    AboutPageState state(slowClient, server->url(QStringLiteral("/hang")), QStringLiteral("0.1.2"), launcher);

    state.checkForUpdates();
    // Makes sure the request has reached the server before time moves, so that the limit is tested
    // on a server that stays silent and not on a connection still being made.
    ASSERT_TRUE(server->waitForRequest(QStringLiteral("/hang")));
    // One millisecond short of the 15 s limit. The 50 ms of real event processing afterwards gives
    // an early timeout the chance to show itself.
    clock.advanceMillis(14999);
    quib::testing::processEventsFor(50);
    EXPECT_TRUE(state.checking());

    // 14999 + 1 reaches 15000. No events are processed before the next check, so the outcome has
    // to be reported from within the clock's advance.
    clock.advanceMillis(1);
    EXPECT_FALSE(state.checking());
    EXPECT_EQ(state.statusMessage(), QStringLiteral("Could not check updates: The server did not answer within 15 s"));
    EXPECT_TRUE(state.statusIsError());
}

TEST_F(UpdateCheckServerTest, AServerThatAnswersButNeverFinishesIsReportedAsSuch) {
    // Ten bytes of the 1000 are sent, then nothing more: the answer has begun but cannot complete.
    server->setRoute(QStringLiteral("/stall"),
                     QJsonObject{{QStringLiteral("body_size"), 1000}, {QStringLiteral("stall_after"), 10}});
    zembrix::testing::FakeClock clock;
    zembrix::NetworkHttpClient slowClient(clock, QStringLiteral(QUIB_NETWORK_HTTP_MODULE));
    slowClient.trustCertificates(server->authority());
    AboutPageState state(slowClient, server->url(QStringLiteral("/stall")), QStringLiteral("0.1.2"), launcher);

    state.checkForUpdates();
    ASSERT_TRUE(server->waitForRequest(QStringLiteral("/stall")));
    // Long enough for the head and the first bytes to arrive over the loopback.
    quib::testing::processEventsFor(1000);
    // The limit covers the whole answer, so bytes received earlier do not prevent the timeout;
    // they only change the message from "did not answer" to "did not complete".
    clock.advanceMillis(15000);
    EXPECT_FALSE(state.checking());
    EXPECT_EQ(state.statusMessage(),
              QStringLiteral("Could not check updates: The answer did not complete within 15 s"));
}

TEST_F(UpdateCheckServerTest, ABodyThatUnpacksPastTheLimitIsRefused) {
    // Zeros compress by roughly a thousand to one in gzip, so 64 MiB shrink to well under the 1
    // MiB limit on the wire. Only a check on the unpacked size can refuse this body.
    server->setRoute(QStringLiteral("/gzip-bomb"),
                     QJsonObject{{QStringLiteral("headers"),
                                  QJsonObject{{QStringLiteral("Content-Encoding"), QStringLiteral("gzip")},
                                              {QStringLiteral("Content-Type"), QStringLiteral("application/json")}}},
                                 {QStringLiteral("body_gzip_zeros"), 64 * 1024 * 1024}});
    const auto state = check(QStringLiteral("/gzip-bomb"));
    EXPECT_EQ(state->statusMessage(),
              QStringLiteral("Could not check updates: The response unpacks to more than 1 MiB"));
    EXPECT_TRUE(state->statusIsError());
}

TEST_F(UpdateCheckServerTest, TheClientFetchesNothingButHttps) {
    server->setRoute(QStringLiteral("/plain"), jsonRoute(manifest(R"({"version": "0.1.3"})")));
    // Same host, port and path as the working route, with only the scheme changed, so the refusal
    // can be due to nothing else.
    QUrl plain = server->url(QStringLiteral("/plain"));
    plain.setScheme(QStringLiteral("http"));
    for (const QUrl& url : {plain, QUrl(QStringLiteral("file:///etc/hostname"))}) {
        std::optional<zembrix::HttpResult> outcome;
        // The handle has to stay alive until the outcome arrives, since dropping it cancels the
        // callback, as the end of this test checks.
        const auto request = client.get(url, [&](zembrix::HttpResult result) { outcome = std::move(result); });
        EXPECT_FALSE(outcome) << "the outcome arrives later, as for any request";
        ASSERT_TRUE(quib::testing::processEventsUntil([&] { return outcome.has_value(); }, 5000))
            << url.toString().toStdString();
        EXPECT_FALSE(outcome->response);
        EXPECT_EQ(outcome->error, QStringLiteral("Only https addresses are fetched, not ") + url.toDisplayString());
    }
    // A refused request whose handle goes first reports nothing.
    bool called = false;
    // reset() destroys the handle in the same statement, before any event is processed, while the
    // refusal is still waiting to be delivered.
    client.get(plain, [&](zembrix::HttpResult) { called = true; }).reset();
    quib::testing::processEventsFor(50);
    EXPECT_FALSE(called);
    // Waits up to 200 ms for a request that must not come: neither refused call may have contacted
    // the server.
    EXPECT_FALSE(server->waitForRequest(QStringLiteral("/plain"), 200));
}

// Qt Network comes with the module that the first https request loads: making a client
// (as quib does at start) or refusing a plain address loads nothing. A module that cannot
// be loaded fails each request with the reason.
TEST_F(UpdateCheckServerTest, TheNetworkModuleIsLoadedByTheFirstHttpsRequest) {
    // Other tests in the same process may already have loaded the module, so the later check
    // compares with this value instead of expecting false.
    const bool loadedBefore = zembrix::networkHttpModuleLoaded();
    zembrix::NetworkHttpClient fresh(scheduler, QStringLiteral(QUIB_NETWORK_HTTP_MODULE));
    fresh.trustCertificates(server->authority());
    QUrl plain = server->url(QStringLiteral("/first"));
    plain.setScheme(QStringLiteral("http"));
    std::optional<zembrix::HttpResult> refused;
    auto refusal = fresh.get(plain, [&](zembrix::HttpResult result) { refused = std::move(result); });
    // Waiting for the refusal to be delivered matters, because the module might otherwise be
    // loaded later than the comparison below.
    ASSERT_TRUE(quib::testing::processEventsUntil([&] { return refused.has_value(); }, 5000));
    EXPECT_EQ(zembrix::networkHttpModuleLoaded(), loadedBefore) << "neither the client nor a refusal loads it";

    server->setRoute(QStringLiteral("/first"), jsonRoute("{}"));
    std::optional<zembrix::HttpResult> fetched;
    auto request = fresh.get(server->url(QStringLiteral("/first")),
                             [&](zembrix::HttpResult result) { fetched = std::move(result); });
    // Checked before any events are processed: loading happens inside get() and not when the
    // answer arrives.
    EXPECT_TRUE(zembrix::networkHttpModuleLoaded());
    ASSERT_TRUE(quib::testing::processEventsUntil([&] { return fetched.has_value(); }, 20000));
    ASSERT_TRUE(fetched->response) << fetched->error.toStdString();
    EXPECT_EQ(fetched->response->statusCode, 200);
    EXPECT_EQ(fetched->response->body, "{}");

    // The module has just been loaded through the right path, yet a client given a wrong path must
    // still fail.
    zembrix::NetworkHttpClient broken(scheduler, QStringLiteral("/nonexistent/quib_network_http_module"));
    // The second round makes sure that a failed load is reported again, with its reason, and does
    // not leave later requests without an outcome.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<zembrix::HttpResult> failed;
        auto pending = broken.get(server->url(QStringLiteral("/first")),
                                  [&](zembrix::HttpResult result) { failed = std::move(result); });
        ASSERT_TRUE(quib::testing::processEventsUntil([&] { return failed.has_value(); }, 5000));
        EXPECT_FALSE(failed->response);
        EXPECT_TRUE(failed->error.startsWith(QStringLiteral("Cannot load the network module: ")))
            << failed->error.toStdString();
        EXPECT_TRUE(failed->error.contains(QStringLiteral("/nonexistent/quib_network_http_module")))
            << failed->error.toStdString();
    }
}

TEST_F(UpdateCheckServerTest, ACertificateTheClientDoesNotTrustFailsTheCheck) {
    // This manifest would report a newer version if it were read, so an error here means that the
    // check stopped before the body.
    server->setRoute(QStringLiteral("/trusted-only"), jsonRoute(manifest(R"({"version": "0.1.3"})")));
    // Built like the fixture's client but without trustCertificates, so the test server's
    // authority is unknown to it.
    zembrix::NetworkHttpClient systemTrustOnly(scheduler, QStringLiteral(QUIB_NETWORK_HTTP_MODULE));
    AboutPageState state(systemTrustOnly, server->url(QStringLiteral("/trusted-only")), QStringLiteral("0.1.2"),
                         launcher);
    state.checkForUpdates();
    ASSERT_TRUE(quib::testing::processEventsUntil([&] { return !state.checking(); }, 20000));
    EXPECT_TRUE(state.statusIsError());
    // Only the start of the message is compared, leaving open the details that follow it.
    EXPECT_TRUE(state.statusMessage()->startsWith(QStringLiteral("Could not check updates: SSL handshake failed")))
        << state.statusMessage()->toStdString();
}

TEST_F(UpdateCheckServerTest, RedirectsAreFollowedOnlyOverHttps) {
    server->setRoute(QStringLiteral("/current"), jsonRoute(manifest(R"({"version": "0.1.2"})")));
    server->setRoute(
        QStringLiteral("/moved"),
        QJsonObject{{QStringLiteral("status"), 301},
                    {QStringLiteral("headers"),
                     QJsonObject{{QStringLiteral("Location"), server->url(QStringLiteral("/current")).toString()}}}});
    // The redirect's target is the very resource that /moved leads to, but over http. The scheme
    // is the only thing that can decide between the two outcomes.
    QUrl plain = server->url(QStringLiteral("/current"));
    plain.setScheme(QStringLiteral("http"));
    server->setRoute(
        QStringLiteral("/downgrade"),
        QJsonObject{{QStringLiteral("status"), 302},
                    {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Location"), plain.toString()}}}});

    // The version message can only come from the manifest at /current, which proves that the
    // redirect was followed to its end.
    EXPECT_EQ(check(QStringLiteral("/moved"))->statusMessage(), QStringLiteral("You are up to date (0.1.2)."));
    const auto state = check(QStringLiteral("/downgrade"));
    EXPECT_TRUE(state->statusIsError());
    EXPECT_EQ(state->statusMessage(), QStringLiteral("Could not check updates: Insecure redirect"));
}

}  // namespace
}  // namespace quib::about
