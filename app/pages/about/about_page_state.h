#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "zembrix/https_client.h"

namespace zembrix {
class UrlLauncher;
}

namespace quib::about {

// Version history entries: version text and description, in the manifest's member order.
using Changelog = std::vector<std::pair<QString, QString>>;

// The part of the version history the screen lists: the newest entries, newest first, with
// their texts clipped, and how many older entries are left out.
struct HistoryToShow {
    Changelog entries;
    std::size_t olderNotShown = 0;

    bool operator==(const HistoryToShow&) const = default;
};

// The about screen's state: the update check and its status line, the link that it offers,
// the version history from the manifest, and opening links. Every user action ends in one
// onChanged call (a check in one at its start and one with its outcome).
class AboutPageState final {
public:
    // `ownVersion` is the running application's version without a build suffix.
    AboutPageState(zembrix::HttpClient& http, QUrl manifestUrl, QString ownVersion, zembrix::UrlLauncher& launcher);
    ~AboutPageState();
    AboutPageState(const AboutPageState&) = delete;
    AboutPageState& operator=(const AboutPageState&) = delete;

    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Leaves the screen; answers false when there is nothing to go back to.
    void setLeaveScreen(std::function<bool()> leaveScreen) { m_leaveScreen = std::move(leaveScreen); }

    // Fetches the manifest and reports the outcome in the status line. Ignored while a check
    // is under way.
    void checkForUpdates();
    // Opens a link in the system's handler for its scheme, or reports that it cannot.
    void openUrl(const QString& link);
    // A key-down (Qt::Key value): Esc leaves the screen and drops a check under way. Answers
    // true when handled. Repeats are ignored.
    bool onKey(int key, bool autoRepeat = false);

    bool checking() const { return m_checking; }
    const std::optional<QString>& statusMessage() const { return m_statusMessage; }
    bool statusIsError() const { return m_statusIsError; }
    const std::optional<QString>& updateUrl() const { return m_updateUrl; }
    // Why the newer version's link is not offered (it is no https address, or holds
    // characters that would make it show something other than what it opens).
    const std::optional<QString>& linkNote() const { return m_linkNote; }
    const std::optional<Changelog>& changelog() const { return m_changelog; }

    // What the screen shows of a manifest is bounded, whatever the manifest holds under the
    // body size limit, so that drawing it stays quick and small.
    static constexpr std::size_t kMaxHistoryShown = 50;
    static constexpr qsizetype kMaxVersionChars = 64;
    static constexpr qsizetype kMaxDescriptionChars = 2000;
    static constexpr qsizetype kMaxLinkChars = 2048;

    // At most kMaxHistoryShown entries of the history, newest first (versions that compare
    // equal keep the manifest's order), versions and descriptions clipped.
    HistoryToShow historyToShow() const;

    // The integer components of a version text: what follows '+' and then '-' is dropped,
    // the rest split at '.', and a component that is no 64-bit decimal integer counts as 0.
    static std::vector<std::int64_t> parseVersion(QStringView version);
    // 1 when a is newer than b, -1 when older, 0 when equal (missing components count as 0).
    static int compareVersions(QStringView a, QStringView b);
    // The same on versions already parsed.
    static int compareParsed(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b);
    // The manifest member for the platform the app runs on, when it is an object.
    static std::optional<QJsonObject> findPlatformEntry(const QJsonObject& manifest);
    // That member's name: "windows" on Windows, "linux" on Linux.
    static QString platformEntryName();

private:
    struct Outcome {
        QString message;
        bool isError = false;
        std::optional<QString> updateUrl;
        std::optional<QString> linkNote;
    };

    void finishCheck(const zembrix::HttpResult& result);
    Outcome evaluate(const zembrix::HttpResult& result);
    void changed();

    zembrix::HttpClient& m_http;
    QUrl m_manifestUrl;
    QString m_ownVersion;
    zembrix::UrlLauncher& m_launcher;
    std::unique_ptr<zembrix::HttpRequest> m_request;

    bool m_checking = false;
    std::optional<QString> m_statusMessage;
    bool m_statusIsError = false;
    std::optional<QString> m_updateUrl;
    std::optional<QString> m_linkNote;
    std::optional<Changelog> m_changelog;

    std::function<void()> m_onChanged;
    std::function<bool()> m_leaveScreen;
};

}  // namespace quib::about
