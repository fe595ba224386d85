/*
 * Checks how report times become CSV text, how the export file is named and how text reaches the
 * disk. The first two compare results with literal strings, while the writing tests work in a
 * temporary directory that goes away with the test. writeFileAtomically answers with a message on
 * failure and an empty optional on success, so a false has_value() means the file was written.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <unistd.h>

#include "app/pages/polling/report_csv.h"
#include "app/ui/file_export.h"

namespace quib::polling {
namespace {

TEST(ReportCsv, OneRowPerReportAfterTheHeader) {
    const std::vector<std::int64_t> timesUs{120, 1120, 2125};
    // Each interval is the difference to the row before: 1120 - 120 = 1000 and 2125 - 1120 = 1005.
    // The first report has no predecessor, so its field stays empty instead of holding 0.
    EXPECT_EQ(reportCsv(timesUs, QStringLiteral("Raw")), QByteArray("index,time_us,interval_us,source\n"
                                                                    "0,120,,Raw\n"
                                                                    "1,1120,1000,Raw\n"
                                                                    "2,2125,1005,Raw\n"));
    EXPECT_EQ(reportCsv({}, QStringLiteral("Raw")), QByteArray("index,time_us,interval_us,source\n"));
    // A device name with a comma stays one field.
    EXPECT_EQ(reportCsv(std::vector<std::int64_t>{5}, QStringLiteral("Logitech, \"G\" mouse")),
              QByteArray("index,time_us,interval_us,source\n0,5,,\"Logitech, \"\"G\"\" mouse\"\n"));
}

TEST(ReportCsv, FileNameCarriesTheDateAndTheRate) {
    EXPECT_EQ(reportCsvFileName(QDate(2026, 3, 7), 1000), QStringLiteral("quib-polling-2026-03-07-1000Hz.csv"));
}

TEST(ReportCsv, WritesTheFileAndReplacesAnOldOne) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.csv"));
    ASSERT_FALSE(ui::writeFileAtomically(path, "old\n").has_value());
    ASSERT_FALSE(ui::writeFileAtomically(path, "new\n").has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("new\n"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("run.csv")});
}

// The write fails, says so readably and leaves no file behind.
bool failsReadably(const QString& path) {
    const auto error = ui::writeFileAtomically(path, "index\n");
    // has_value() comes first because the dereference after it needs a message to be there.
    return error.has_value() &&
           error->startsWith(QStringLiteral("Could not save \u201c") + QDir::toNativeSeparators(path)) &&
           !QFile::exists(path);
}

TEST(ReportCsv, AWriteThatCannotHappenFailsWithAReadableMessage) {
    QTemporaryDir dir;
    // A "folder" that is a file.
    const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
    ASSERT_FALSE(ui::writeFileAtomically(notAFolder, "x").has_value());
    // The path runs through a plain file, so this write fails for every user, root included.
    EXPECT_TRUE(failsReadably(notAFolder + QStringLiteral("/run.csv")));

    // A folder without write permission. Root writes there anyway, so as root the write is
    // tried by a child process that has given up root first.
    const QString readOnly = dir.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    ASSERT_TRUE(QFile::setPermissions(
        readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
    const QString inReadOnly = readOnly + QStringLiteral("/run.csv");
    if (::geteuid() != 0) {
        EXPECT_TRUE(failsReadably(inReadOnly));
    } else {
        // The child needs search permission on the outer directory. Without it the refusal would
        // come from there and not from the read-only folder.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner | QFileDevice::ExeOther));
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        constexpr uid_t nobody = 65534;
        // The group is given up before the user, since a process that is no longer root may not
        // change its group. Exit code 0 means the checks held, 1 that they did not, 2 that root
        // could not be dropped.
        EXPECT_EXIT(
            {
                if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) std::_Exit(2);
                std::_Exit(failsReadably(inReadOnly) ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace
}  // namespace quib::polling
