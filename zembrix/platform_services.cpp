#include "zembrix/platform_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>
#include <stdexcept>

namespace zembrix {

QString applicationVersion() { return QCoreApplication::applicationVersion(); }

QString applicationDataDirectory() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty()) throw std::runtime_error("no per-user application data directory is known");
    if (!QDir().mkpath(path)) {
        throw std::runtime_error(QStringLiteral("cannot create the directory %1").arg(path).toStdString());
    }
    return path;
}

bool DesktopUrlLauncher::canLaunch(const QUrl& url) const {
    if (!url.isValid()) return false;
    const QString scheme = url.scheme();
    return scheme == u"https" || scheme == u"http" || scheme == u"mailto";
}

bool DesktopUrlLauncher::launch(const QUrl& url) { return canLaunch(url) && QDesktopServices::openUrl(url); }

}  // namespace zembrix
