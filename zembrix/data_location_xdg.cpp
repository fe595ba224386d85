#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "zembrix/data_location.h"

namespace zembrix {
namespace {

// The XDG Base Directory rules: $XDG_DATA_HOME when it holds an absolute path; when it is
// unset, empty or relative (a relative path is invalid there and is to be ignored),
// ~/.local/share. Qt 6.4 would take a relative value as it is and so put the data under
// whatever the working directory happens to be.
QString xdgDataHome() {
    const QString value = qEnvironmentVariable("XDG_DATA_HOME");
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

}  // namespace

QString perUserDataLocation() {
    // Tests that asked Qt to keep away from the user's files get Qt's test location.
    if (QStandardPaths::isTestModeEnabled()) return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QString path = xdgDataHome();
    for (const QString& part : {QCoreApplication::organizationName(), QCoreApplication::applicationName()}) {
        if (part.isEmpty()) continue;
        path += u'/';
        path += part;
    }
    return path;
}

}  // namespace zembrix
