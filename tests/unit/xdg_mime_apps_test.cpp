#include "zembrix/xdg_mime_apps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zembrix {
namespace {

// A small freedesktop.org tree: a user and a system configuration directory, a user and a
// system data directory with their applications.
class XdgMimeAppsTest : public ::testing::Test {
protected:
    XdgMimeAppsTest() {
        dirs.configDirs = {path("config"), path("etc-xdg")};
        dirs.dataDirs = {path("local-share"), path("usr-share")};
        dirs.desktops = {QStringLiteral("gnome")};
        write("usr-share/applications/firefox.desktop",
              "[Desktop Entry]\nName=Firefox\nExec=firefox %u\nMimeType=text/html;x-scheme-handler/http;"
              "x-scheme-handler/https;\n");
        write("usr-share/applications/org/example/mailer.desktop", "[Desktop Entry]\nName=Mail\nExec=mailer %u\n");
    }

    QString path(const char* relative) const { return root.filePath(QString::fromLatin1(relative)); }

    void write(const char* relative, const char* text) {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    }

    bool has(const char* scheme) const {
        return hasMimeHandler(QStringLiteral("x-scheme-handler/") + QString::fromLatin1(scheme), dirs);
    }

    QTemporaryDir root;
    XdgDirectories dirs;
};

TEST_F(XdgMimeAppsTest, DeclaredTypesCountAndSchemesDiffer) {
    EXPECT_TRUE(has("https"));
    EXPECT_TRUE(has("http"));
    EXPECT_FALSE(has("mailto"));  // the mail program declares no type and nothing names it
    EXPECT_FALSE(has("file"));
}

TEST_F(XdgMimeAppsTest, DefaultsAndAddedAssociationsNameInstalledApplications) {
    // A default that is not installed does not count; IDs of entries in subdirectories use '-'.
    write("config/mimeapps.list", "[Default Applications]\nx-scheme-handler/mailto=thunderbird.desktop\n");
    EXPECT_FALSE(has("mailto"));
    write("etc-xdg/gnome-mimeapps.list", "[Added Associations]\nx-scheme-handler/mailto=org-example-mailer.desktop;\n");
    EXPECT_TRUE(has("mailto"));
}

TEST_F(XdgMimeAppsTest, RemovedAndHiddenApplicationsDoNotCount) {
    write("config/mimeapps.list", "[Removed Associations]\nx-scheme-handler/https=firefox.desktop\n");
    EXPECT_FALSE(has("https"));
    EXPECT_TRUE(has("http"));
    // A user's Hidden=true copy hides the system's entry of the same ID.
    write("local-share/applications/firefox.desktop", "[Desktop Entry]\nHidden=true\n");
    EXPECT_FALSE(has("http"));
}

}  // namespace
}  // namespace zembrix
