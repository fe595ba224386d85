/*
 * Runs the update check and prepares the version history for display. checkForUpdates clears the
 * last outcome and sends the request; finishCheck has evaluate judge the answer, copies the
 * outcome into the status fields and notifies the listener. evaluate returns at the first failure,
 * but stores the changelog before it looks at the platform's entry, so a history can be there
 * although the check failed. historyToShow derives its bounded list from that changelog on each
 * call.
 */
#include "app/pages/about/about_page_state.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>

#include "app/pages/about/update_manifest.h"
#include "quib_build_settings.h"
#include "zembrix/clipped_text.h"
#include "zembrix/platform_services.h"

namespace quib::about {
namespace {

// A failure the check names itself: shown after "Exception: ", as the manifest's readers expect.
QString named(const QString& message) { return QStringLiteral("Exception: ") + message; }

// Characters that are invisible or reorder what is shown (controls, format characters such
// as the bidi overrides U+202A-202E and isolates U+2066-2069, lone surrogates, line and
// paragraph separators):
// with them a link could show one address and open another.
bool hasHiddenCharacters(const QString& text) {
    // Whole code points are examined because a character above U+FFFF is two surrogates in UTF-16,
    // and each half by itself would count as Other_Surrogate.
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::category(c)) {
            case QChar::Other_Control:
            case QChar::Other_Format:
            case QChar::Other_Surrogate:
            case QChar::Separator_Line:
            case QChar::Separator_Paragraph:
                return true;
            default:
                break;
        }
    }
    return false;
}

// Why a download link from the manifest is not offered, or nothing when it is. Only an absolute
// https address is offered, so a manifest cannot make the system open a local file or start a
// program through another scheme; and the link must open exactly the text its button shows.
std::optional<QString> linkRefusal(const QString& link) {
    const QString lead = QStringLiteral("The download link is not shown: ");
    // The length comes first, so an oversized text is neither scanned nor parsed.
    if (link.size() > AboutPageState::kMaxLinkChars) {
        return lead + QStringLiteral("it is longer than %1 characters.").arg(AboutPageState::kMaxLinkChars);
    }
    if (hasHiddenCharacters(link)) return lead + QStringLiteral("it holds invisible or control characters.");
    const QUrl url(link, QUrl::StrictMode);
    // Strict parsing rejects malformed text where the tolerant mode would correct it. The host
    // test is needed as well, because a text such as "https:readme" has the right scheme but names
    // no server.
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) {
        return lead + QStringLiteral("it is not an https address.");
    }
    return std::nullopt;
}

}  // namespace

AboutPageState::AboutPageState(zembrix::HttpClient& http, QUrl manifestUrl, QString ownVersion,
                               zembrix::UrlLauncher& launcher)
    : m_http(http), m_manifestUrl(std::move(manifestUrl)), m_ownVersion(std::move(ownVersion)), m_launcher(launcher) {}

AboutPageState::~AboutPageState() = default;

void AboutPageState::checkForUpdates() {
    if (m_checking) return;
    // The old outcome is cleared before changed(), so the listener sees a running check without
    // the previous message, link or history.
    m_checking = true;
    m_statusMessage.reset();
    m_statusIsError = false;
    m_updateUrl.reset();
    m_linkNote.reset();
    m_changelog.reset();
    changed();
    m_request = m_http.get(m_manifestUrl, [this](zembrix::HttpResult result) { finishCheck(result); });
}

void AboutPageState::finishCheck(const zembrix::HttpResult& result) {
    const Outcome outcome = evaluate(result);
    // Only errors get the lead. A 404 answer reads "Could not check updates: Exception: Failed to
    // load updates: HTTP 404".
    m_statusMessage = outcome.isError ? QStringLiteral("Could not check updates: ") + outcome.message : outcome.message;
    m_statusIsError = outcome.isError;
    m_updateUrl = outcome.updateUrl;
    m_linkNote = outcome.linkNote;
    // Cleared before changed(), so the listener already sees the check as finished.
    m_checking = false;
    m_request.reset();
    changed();
}

AboutPageState::Outcome AboutPageState::evaluate(const zembrix::HttpResult& result) {
    auto failure = [](QString text) { return Outcome{std::move(text), true, std::nullopt, std::nullopt}; };

    // Without a response there is only the client's own error text, which is passed on without the
    // "Exception: " lead.
    if (!result.response) return failure(result.error);
    const zembrix::HttpResponse& response = *result.response;
    if (response.statusCode != 200) {
        return failure(named(QStringLiteral("Failed to load updates: HTTP %1").arg(response.statusCode)));
    }

    const BodyText body = decodeBody(response.contentType, response.body);
    if (!body.text) return failure(body.error);
    // QJsonDocument parses UTF-8, so the decoded text is encoded again; the same bytes serve below
    // to find the member order.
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
        // QJsonObject sorts its members by name, so the order is taken from the JSON text and only
        // the values from the object.
        for (const QString& version : memberNamesInOrder(json, u"changelog")) {
            changelog.emplace_back(version, jsonValueText(entries.value(version)));
        }
        // Kept even if a later step fails. When "changelog" is missing or no object, the history
        // stays empty, as checkForUpdates left it.
        m_changelog = std::move(changelog);
    }

    const std::optional<QJsonObject> entry = findPlatformEntry(manifest);
    if (!entry) return failure(named(QStringLiteral("No update entry found for this platform")));

    const QJsonValue versionValue = entry->value(QStringLiteral("version"));
    // A missing or null version becomes an empty text and so ends in the failure below.
    const QString remote =
        versionValue.isUndefined() || versionValue.isNull() ? QString() : jsonValueText(versionValue);
    if (remote.isEmpty()) return failure(named(QStringLiteral("Missing remote version")));

    // An equal or older remote version counts as up to date. Remote "1.10.0" against own "1.9.3"
    // is newer, since 10 and 9 are compared as numbers.
    if (compareVersions(remote, m_ownVersion) > 0) {
        Outcome newer{QStringLiteral("New version available: %1 (current: %2).")
                          .arg(zembrix::clippedText(remote, kMaxVersionChars), m_ownVersion),
                      false, std::nullopt, std::nullopt};
        const QJsonValue urlValue = entry->value(QStringLiteral("url"));
        if (!urlValue.isUndefined() && !urlValue.isNull()) {
            const QString link = jsonValueText(urlValue);
            if (!link.isEmpty()) {
                // A refused link does not turn the outcome into an error: the new version is still
                // announced, with the note in place of the link.
                newer.linkNote = linkRefusal(link);
                if (!newer.linkNote) newer.updateUrl = link;
            }
        }
        return newer;
    }
    return Outcome{QStringLiteral("You are up to date (%1).").arg(m_ownVersion), false, std::nullopt, std::nullopt};
}

void AboutPageState::openUrl(const QString& link) {
    const QUrl url(link);
    // When the link can be launched, the status line stays as it is and the listener is not
    // called.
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
    // If the screen cannot be left, the key counts as not handled and a check under way goes on.
    if (!m_leaveScreen || !m_leaveScreen()) return false;
    // The screen goes away a little later; what the check would still report is dropped now.
    m_request.reset();
    return true;
}

HistoryToShow AboutPageState::historyToShow() const {
    if (!m_changelog) return {};
    const Changelog& all = *m_changelog;
    // Each version is parsed once; only the newest entries are ordered, so a manifest with
    // tens of thousands of entries costs n log k comparisons.
    std::vector<std::vector<std::int64_t>> parsed;
    parsed.reserve(all.size());
    for (const auto& entry : all) parsed.push_back(parseVersion(entry.first));
    // Indices are ordered instead of the entries, so no texts are moved and each index still leads
    // to its parsed version.
    std::vector<std::size_t> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::size_t shown = std::min(all.size(), kMaxHistoryShown);
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown), order.end(),
                      [&](std::size_t a, std::size_t b) {
                          const int newer = compareParsed(parsed[a], parsed[b]);
                          // partial_sort does not keep the order of equal elements, so the index
                          // decides between them: "1.2" and "1.2.0" compare equal, and the one
                          // listed first in the manifest stays first.
                          return newer != 0 ? newer > 0 : a < b;
                      });
    HistoryToShow history;
    // With 53 entries, 50 are shown and 3 are counted here.
    history.olderNotShown = all.size() - shown;
    history.entries.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& [version, description] = all[order[i]];
        history.entries.emplace_back(zembrix::clippedText(version, kMaxVersionChars),
                                     zembrix::clippedText(description, kMaxDescriptionChars));
    }
    return history;
}

std::vector<std::int64_t> AboutPageState::parseVersion(QStringView version) {
    QStringView core = version;
    // "1.4.2-beta+7" is cut to "1.4.2-beta", then to "1.4.2", and gives 1, 4, 2. A pre-release
    // therefore equals its release: "2.0-beta" and "2.0" both give 2, 0.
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
    return compareParsed(parseVersion(a), parseVersion(b));
}

int AboutPageState::compareParsed(const std::vector<std::int64_t>& left, const std::vector<std::int64_t>& right) {
    const std::size_t length = std::max(left.size(), right.size());
    for (std::size_t i = 0; i < length; ++i) {
        // The shorter version is padded with zeros, so {1, 2} equals {1, 2, 0}. The first
        // differing component decides and later ones are not looked at.
        const std::int64_t x = i < left.size() ? left[i] : 0;
        const std::int64_t y = i < right.size() ? right[i] : 0;
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

std::optional<QJsonObject> AboutPageState::findPlatformEntry(const QJsonObject& manifest) {
    const QJsonValue entry = manifest.value(platformEntryName());
    // An absent member reads as undefined, which is no object either, so both cases give nothing.
    if (!entry.isObject()) return std::nullopt;
    return entry.toObject();
}

// The name is fixed when the program is built; the macro must be a string literal for
// QStringLiteral to accept it.
QString AboutPageState::platformEntryName() { return QStringLiteral(QUIB_UPDATE_PLATFORM); }

void AboutPageState::changed() {
    // The listener is empty before it is set and again after AboutPage::dispose.
    if (m_onChanged) m_onChanged();
}

}  // namespace quib::about
