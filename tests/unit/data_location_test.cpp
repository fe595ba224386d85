/*
 * Checks where applicationDataDirectory puts the data for different values of XDG_DATA_HOME, and
 * that it creates the directory it returns. The environment, the working directory and the
 * application names belong to the whole process, so the test points them at temporary places and
 * puts them back afterwards. ScopedVariable does this for the environment through its destructor;
 * the rest is restored by hand at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <optional>

#include "zembrix/platform_services.h"

namespace zembrix {
namespace {

// Sets an environment variable (or removes it, for no value) and puts it back when it goes.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        set(value ? std::optional(value->toLocal8Bit()) : std::nullopt);
    }
    // m_had is needed because qgetenv returns an empty array both for an unset and for an empty
    // variable; without it an unset variable would come back as an empty one.
    ~ScopedVariable() { set(m_had ? std::optional(m_old) : std::nullopt); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value) {
        if (value) {
            qputenv(m_name, *value);
        } else {
            qunsetenv(m_name);
        }
    }

    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// The data directory follows XDG_DATA_HOME only when it is an absolute path; anything
// else falls back to ~/.local/share, and nothing is made below the working directory.
TEST(ApplicationDataDirectory, FollowsXdgDataHomeOnlyWhenItIsAnAbsolutePath) {
    QTemporaryDir home, work;
    ASSERT_TRUE(home.isValid() && work.isValid());
    ScopedVariable homeVariable("HOME", home.path());
    const QString previousDirectory = QDir::currentPath();
    // An empty working directory makes a wrongly used relative path visible: "relative/data" would
    // leave a directory in it.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const QString previousOrganization = QCoreApplication::organizationName();
    const QString previousApplication = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Zarvo"));
    QCoreApplication::setApplicationName(QStringLiteral("quib"));

    const QString fallback = home.filePath(QStringLiteral(".local/share/Zarvo/quib"));
    const QString absolute = home.filePath(QStringLiteral("elsewhere"));
    const struct {
        const char* name;
        std::optional<QString> value;
        QString expected;
    } cases[] = {
        {"unset", std::nullopt, fallback},
        {"empty", QString(), fallback},
        {"relative", QStringLiteral("relative/data"), fallback},
        {"absolute", absolute, absolute + QStringLiteral("/Zarvo/quib")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedVariable dataHome("XDG_DATA_HOME", c.value);
        QString path;
        EXPECT_NO_THROW(path = applicationDataDirectory());
        EXPECT_EQ(path, c.expected);
        EXPECT_TRUE(QDir(c.expected).exists());
        // Three cases expect the same fallback path, so it must be gone before the next one, or
        // exists() would pass on the leftovers.
        QDir(c.expected).removeRecursively();
    }
    EXPECT_TRUE(QDir(work.path()).isEmpty()) << "a directory was made below the working directory";

    QCoreApplication::setOrganizationName(previousOrganization);
    QCoreApplication::setApplicationName(previousApplication);
    QDir::setCurrent(previousDirectory);
}

}  // namespace
}  // namespace zembrix
