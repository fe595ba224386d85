/*
 * Answers whether some installed application handles a MIME type by reading desktop entries and
 * mimeapps.list files from disk. The environment gives ordered directory lists; from these come an
 * index of installed entries and a ranked list of association files. The lookup walks those files
 * from most to least important, collecting removals on the way, and falls back to the types the
 * entries declare themselves. Nothing is cached, so each query reads the files again and sees the
 * current state.
 */
#include "zembrix/xdg_mime_apps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTextStream>

namespace zembrix {
namespace {

// The groups of a desktop-entry style file: group name -> key -> ';'-separated values.
using Groups = QHash<QString, QHash<QString, QStringList>>;

// Parses line by line, with the latest [header] deciding where a key goes. For example,
// "MimeType=text/html;text/plain;" yields two values, the trailing ';' adding none. A repeated key
// in the same group keeps its last value. A file that cannot be opened gives an empty result, so
// callers need not check for existence.
Groups readGroups(const QString& path) {
    Groups groups;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return groups;
    QTextStream in(&file);
    QString group;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Skips lines without '=' as well as lines whose key is empty, such as "=value".
        if (equals <= 0) continue;
        QStringList values = line.mid(equals + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& value : values) value = value.trimmed();
        groups[group][line.left(equals).trimmed()] = values;
    }
    return groups;
}

struct DesktopEntry {
    QStringList mimeTypes;
    bool hidden = false;
};

// Every desktop entry under <data dir>/applications by its desktop-file ID (the path below
// that directory with '/' as '-'); the first data directory that has an ID wins.
QHash<QString, DesktopEntry> installedEntries(const QStringList& dataDirs) {
    QHash<QString, DesktopEntry> entries;
    for (const QString& dataDir : dataDirs) {
        const QDir applications(dataDir + QStringLiteral("/applications"));
        if (!applications.exists()) continue;
        QDirIterator it(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // An entry at applications/kde/viewer.desktop gets the ID kde-viewer.desktop, the form
            // that association files refer to.
            const QString id = applications.relativeFilePath(path).replace(u'/', u'-');
            // Hidden entries are stored too, so a hidden one in an earlier directory masks a
            // visible one with the same ID further down.
            if (entries.contains(id)) continue;
            const auto entry = readGroups(path).value(QStringLiteral("Desktop Entry"));
            // A missing Hidden key gives an empty list, and value(0) on that gives an empty
            // string, so the entry counts as visible.
            entries.insert(id, DesktopEntry{entry.value(QStringLiteral("MimeType")),
                                            entry.value(QStringLiteral("Hidden")).value(0) == u"true"});
        }
    }
    return entries;
}

// The mimeapps.list files in the order they count, most important first.
QStringList mimeAppsFiles(const XdgDirectories& directories) {
    QStringList files;
    // Within one directory the desktop-specific files come before the general one: with desktop
    // "gnome", gnome-mimeapps.list precedes mimeapps.list.
    auto addFrom = [&](const QString& dir) {
        for (const QString& desktop : directories.desktops)
            files << dir + u'/' + desktop + QStringLiteral("-mimeapps.list");
        files << dir + QStringLiteral("/mimeapps.list");
    };
    for (const QString& dir : directories.configDirs) addFrom(dir);
    for (const QString& dir : directories.dataDirs) addFrom(dir + QStringLiteral("/applications"));
    return files;
}

// An unset variable and an empty one both take the fallback. Empty parts are dropped, so "/a::/b"
// gives /a and /b.
QStringList pathList(const QByteArray& variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable.constData());
    return (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts);
}

}  // namespace

XdgDirectories XdgDirectories::fromEnvironment() {
    const QString home = QDir::homePath();
    XdgDirectories directories;
    // The user's own directory goes ahead of the system ones, and this order decides precedence in
    // the lookups; mid(0, 1) keeps it to a single entry.
    directories.configDirs = pathList("XDG_CONFIG_HOME", home + QStringLiteral("/.config")).mid(0, 1) +
                             pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    directories.dataDirs = pathList("XDG_DATA_HOME", home + QStringLiteral("/.local/share")).mid(0, 1) +
                           pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    // Lower case because the names become file name prefixes: "ubuntu:GNOME" leads to
    // ubuntu-mimeapps.list and gnome-mimeapps.list.
    for (const QString& desktop : pathList("XDG_CURRENT_DESKTOP", QString())) directories.desktops << desktop.toLower();
    return directories;
}

bool hasMimeHandler(const QString& mimeType, const XdgDirectories& directories) {
    const QHash<QString, DesktopEntry> entries = installedEntries(directories.dataDirs);
    // An association may name an application that is no longer present or is hidden; such IDs do
    // not count as handlers.
    auto installed = [&](const QString& id) { return entries.contains(id) && !entries.value(id).hidden; };

    // Grows as the walk goes down the ranking, so a removal affects less important files but
    // cannot undo an association found in a more important one.
    QSet<QString> removed;
    for (const QString& file : mimeAppsFiles(directories)) {
        const Groups groups = readGroups(file);
        for (const char* group : {"Default Applications", "Added Associations"}) {
            for (const QString& id : groups.value(QString::fromLatin1(group)).value(mimeType)) {
                if (installed(id) && !removed.contains(id)) return true;
            }
        }
        // Read after the same file's defaults and additions, so a file's removals apply only to
        // the files after it and to the declared types below.
        for (const QString& id : groups.value(QStringLiteral("Removed Associations")).value(mimeType))
            removed.insert(id);
    }
    // No association file settled it, so the entries' own MimeType lists decide, minus the
    // removals gathered from all files. Hash order is arbitrary but harmless, as only a yes or no
    // is returned.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it->hidden && !removed.contains(it.key()) && it->mimeTypes.contains(mimeType)) return true;
    }
    return false;
}

}  // namespace zembrix
