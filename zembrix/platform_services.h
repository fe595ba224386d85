#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace zembrix {

// The running application's release version (set by the runner at start-up), without the
// build number that the product version adds after '+'.
QString applicationVersion();

// The per-user application-data directory, created when missing; on Linux
// $XDG_DATA_HOME/<organization>/<application>, with ~/.local/share when XDG_DATA_HOME
// is unset, empty or relative. Throws std::runtime_error with a readable text when it
// cannot be created.
QString applicationDataDirectory();

// Opens addresses in an external application (browser, mail program).
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;
    virtual bool canLaunch(const QUrl& url) const = 0;
    virtual bool launch(const QUrl& url) = 0;
};

// Can open an address when the system has an application for its scheme; opens it
// through QDesktopServices.
class DesktopUrlLauncher final : public UrlLauncher {
public:
    bool canLaunch(const QUrl& url) const override;
    bool launch(const QUrl& url) override;
};

}  // namespace zembrix
