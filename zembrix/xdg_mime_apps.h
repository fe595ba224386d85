#pragma once

#include <QString>
#include <QStringList>

namespace zembrix {

// Where a freedesktop.org system keeps its application associations: configuration and data
// directories (most important first) and the names of the running desktop.
struct XdgDirectories {
    QStringList configDirs;
    QStringList dataDirs;
    QStringList desktops;

    // From XDG_CONFIG_HOME, XDG_CONFIG_DIRS, XDG_DATA_HOME, XDG_DATA_DIRS and
    // XDG_CURRENT_DESKTOP, with the defaults the Base Directory specification gives.
    static XdgDirectories fromEnvironment();
};

// Whether an installed application is associated with the MIME type (for an address
// scheme: "x-scheme-handler/<scheme>"), by the rules of the MIME Applications Associations
// specification: defaults and added associations in the mimeapps.list files, and the MIME
// types the desktop entries declare, minus removed associations.
bool hasMimeHandler(const QString& mimeType, const XdgDirectories& directories);

}  // namespace zembrix
