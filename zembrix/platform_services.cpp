/*
 * Answers what the app needs from the host system: its release version, a data directory that
 * exists on return, and the opening of addresses in external programs.
 */
#include "zembrix/platform_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <stdexcept>

#include "zembrix/data_location.h"
#include "zembrix/scheme_handlers.h"

namespace zembrix {

QString applicationVersion() {
    // The product version may carry a build number after '+' (0.1.2+1); the release is before it.
    return QCoreApplication::applicationVersion().section(u'+', 0, 0);
}

QString applicationDataDirectory() {
    const QString path = perUserDataLocation();
    if (path.isEmpty()) throw std::runtime_error("no per-user application data directory is known");
    // mkpath() also creates missing parents and succeeds when the directory already exists.
    if (!QDir().mkpath(path)) {
        throw std::runtime_error(QStringLiteral("cannot create the directory %1").arg(path).toStdString());
    }
    return path;
}

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const {
    // A relative address such as "help/index" is valid but has no scheme, hence the separate test.
    return url.isValid() && !url.scheme().isEmpty() && systemHasSchemeHandler(url.scheme());
}

bool DesktopUrlLauncher::launch(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace zembrix
