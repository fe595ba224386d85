#include "app/pages/about/about_page_state.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

#include "app/pages/about/update_manifest.h"
#include "quib_build_settings.h"
#include "zembrix/platform_services.h"

namespace quib::about {
namespace {

// A failure the check names itself: shown after "Exception: ", as the manifest's readers expect.
QString named(const QString& message) { return QStringLiteral("Exception: ") + message; }

// Only an absolute https address is offered: a manifest must not be able to make the system
// open a local file or start a program through some other scheme.
bool isOfferableLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

}  // namespace

AboutPageState::AboutPageState(zembrix::HttpClient& http, QUrl manifestUrl, QString ownVersion,
                               zembrix::UrlLauncher& launcher)
    : m_http(http), m_manifestUrl(std::move(manifestUrl)), m_ownVersion(std::move(ownVersion)), m_launcher(launcher) {}

AboutPageState::~AboutPageState() = default;

void AboutPageState::checkForUpdates() {
    if (m_checking) return;
    m_checking = true;
    m_statusMessage.reset();
    m_statusIsError = false;
    m_updateUrl.reset();
    m_changelog.reset();
    changed();
    m_request = m_http.get(m_manifestUrl, [this](zembrix::HttpResult result) { finishCheck(result); });
}

void AboutPageState::finishCheck(const zembrix::HttpResult& result) {
    const Outcome outcome = evaluate(result);
    m_statusMessage = outcome.isError ? QStringLiteral("Could not check updates: ") + outcome.message : outcome.message;
    m_statusIsError = outcome.isError;
    m_updateUrl = outcome.updateUrl;
    m_checking = false;
    m_request.reset();
    changed();
}

AboutPageState::Outcome AboutPageState::evaluate(const zembrix::HttpResult& result) {
    auto failure = [](QString text) { return Outcome{std::move(text), true, std::nullopt}; };

    if (!result.response) return failure(result.error);
    const zembrix::HttpResponse& response = *result.response;
    if (response.statusCode != 200) {
        return failure(named(QStringLiteral("Failed to load updates: HTTP %1").arg(response.statusCode)));
    }

    const BodyText body = decodeBody(response.contentType, response.body);
    if (!body.text) return failure(body.error);
    const QByteArray json = body.text->toUtf8();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return failure(
            QStringLiteral("Invalid JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString()));
    }
    if (!document.isObject()) return failure(named(QStringLiteral("Invalid update payload format")));
    const QJsonObject manifest = document.object();

    const QJsonValue history = manifest.value(QStringLiteral("changelog"));
    if (history.isObject()) {
        const QJsonObject entries = history.toObject();
        Changelog changelog;
        for (const QString& version : memberNamesInOrder(json, u"changelog")) {
            changelog.emplace_back(version, jsonValueText(entries.value(version)));
        }
        m_changelog = std::move(changelog);
    }

    const std::optional<QJsonObject> entry = findPlatformEntry(manifest);
    if (!entry) return failure(named(QStringLiteral("No update entry found for this platform")));

    const QJsonValue versionValue = entry->value(QStringLiteral("version"));
    const QString remote =
        versionValue.isUndefined() || versionValue.isNull() ? QString() : jsonValueText(versionValue);
    if (remote.isEmpty()) return failure(named(QStringLiteral("Missing remote version")));

    if (compareVersions(remote, m_ownVersion) > 0) {
        const QJsonValue urlValue = entry->value(QStringLiteral("url"));
        std::optional<QString> link;
        if (!urlValue.isUndefined() && !urlValue.isNull()) {
            const QString text = jsonValueText(urlValue);
            if (isOfferableLink(text)) link = text;
        }
        return Outcome{QStringLiteral("New version available: %1 (current: %2).").arg(remote, m_ownVersion), false,
                       std::move(link)};
    }
    return Outcome{QStringLiteral("You are up to date (%1).").arg(m_ownVersion), false, std::nullopt};
}

void AboutPageState::openUrl(const QString& link) {
    const QUrl url(link);
    if (m_launcher.canLaunch(url)) {
        m_launcher.launch(url);
        return;
    }
    m_statusMessage = QStringLiteral("Could not open link: ") + link;
    m_statusIsError = true;
    changed();
}

bool AboutPageState::onKey(int key, bool autoRepeat) {
    if (autoRepeat || key != Qt::Key_Escape) return false;
    if (!m_leaveScreen || !m_leaveScreen()) return false;
    // The screen goes away a little later; what the check would still report is dropped now.
    m_request.reset();
    return true;
}

Changelog AboutPageState::changelogNewestFirst() const {
    if (!m_changelog) return {};
    Changelog sorted = *m_changelog;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return compareVersions(a.first, b.first) > 0; });
    return sorted;
}

std::vector<std::int64_t> AboutPageState::parseVersion(QStringView version) {
    QStringView core = version;
    if (const qsizetype plus = core.indexOf(u'+'); plus >= 0) core = core.left(plus);
    if (const qsizetype dash = core.indexOf(u'-'); dash >= 0) core = core.left(dash);
    std::vector<std::int64_t> components;
    for (QStringView part : core.split(u'.')) {
        bool ok = false;
        const qlonglong value = part.trimmed().toLongLong(&ok, 10);
        components.push_back(ok ? value : 0);
    }
    return components;
}

int AboutPageState::compareVersions(QStringView a, QStringView b) {
    const std::vector<std::int64_t> left = parseVersion(a);
    const std::vector<std::int64_t> right = parseVersion(b);
    const std::size_t length = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < length; ++i) {
        const std::int64_t x = i < left.size() ? left[i] : 0;
        const std::int64_t y = i < right.size() ? right[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

std::optional<QJsonObject> AboutPageState::findPlatformEntry(const QJsonObject& manifest) {
    const QJsonValue entry = manifest.value(platformEntryName());
    if (!entry.isObject()) return std::nullopt;
    return entry.toObject();
}

QString AboutPageState::platformEntryName() { return QStringLiteral(QUIB_UPDATE_PLATFORM); }

void AboutPageState::changed() {
    if (m_onChanged) m_onChanged();
}

}  // namespace quib::about
