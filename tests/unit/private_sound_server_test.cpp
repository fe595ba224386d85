#include "tests/support/private_sound_server.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/qstring_printer.h"

namespace quib::testing {
namespace {

// Dead or a zombie: either way it holds no socket and no pipe any more.
bool endsWithin(pid_t pid, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) return true;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');  // the name may hold spaces
        if (close < 0 || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X') return true;
        if (deadline.hasExpired()) return false;
        QThread::msleep(10);
    }
}

// However its test ends, the server ends with it, and it never writes to the test's
// own output (ctest waits for that pipe to close).
TEST(PrivateSoundServerTest, TheServerEndsWithItsOwnerHoweverTheOwnerEnds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    pid_t pid = -1;
    {
        PrivateSoundServer server(dir.path());
        const QString failure = server.start();
        if (!failure.isEmpty()) GTEST_SKIP() << failure.toStdString();
        pid = server.pid();
        for (const char* fd : {"1", "2"}) {
            EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(QLatin1String(fd))).symLinkTarget(),
                      dir.filePath(QStringLiteral("pulse.log")));
        }
    }
    EXPECT_TRUE(endsWithin(pid, 0)) << "still running after its owner was destroyed";

    // The owner killed outright, as a sanitizer's abort or a test timeout does: no
    // destructor runs.
    const QString ownerDir = dir.filePath(QStringLiteral("owner"));
    ASSERT_TRUE(QDir().mkpath(ownerDir));
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t owner = ::fork();
    ASSERT_GE(owner, 0);
    if (owner == 0) {
        ::close(ends[0]);
        PrivateSoundServer server(ownerDir);
        const pid_t started = server.start().isEmpty() ? server.pid() : -1;
        if (::write(ends[1], &started, sizeof started) != sizeof started) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ends[1]);
    pid = -1;
    const bool told = ::read(ends[0], &pid, sizeof pid) == sizeof pid;
    ::close(ends[0]);
    ::kill(owner, SIGKILL);
    ::waitpid(owner, nullptr, 0);
    ASSERT_TRUE(told && pid > 0) << "the owner could not start its server";
    EXPECT_TRUE(endsWithin(pid, 5000)) << "the server outlived the process that started it";
}

}  // namespace
}  // namespace quib::testing
