#include "tests/support/private_sound_server.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <map>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/child_process.h"
#include "tests/support/qstring_printer.h"

namespace quib::testing {
namespace {

// Sets variables of this process for the life of the object, and puts back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const std::map<QByteArray, QByteArray>& values) {
        for (const auto& [name, value] : values) {
            m_saved[name] =
                qEnvironmentVariableIsSet(name.constData()) ? std::optional(qgetenv(name.constData())) : std::nullopt;
            qputenv(name.constData(), value);
        }
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                qputenv(name.constData(), *value);
            } else {
                qunsetenv(name.constData());
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// Kills a child of the test however the test ends.
struct KilledAtEnd {
    pid_t pid;
    ~KilledAtEnd() {
        if (pid > 0) killProcessGroup(pid);
    }
};

std::string local(const QString& text) { return text.toLocal8Bit().toStdString(); }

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

// What the test process has around it must not matter: here a session bus on which
// another PulseAudio already holds the bus name (a server that reaches it quits right
// after opening its socket), a display that does not exist and a home without a
// PulseAudio folder. The server still starts, and start() only says so once a client
// has been served.
TEST(PrivateSoundServerTest, StartsWhateverTheTestProcessHasAroundIt) {
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    const QString pactl = QStandardPaths::findExecutable(QStringLiteral("pactl"));
    if (busDaemon.isEmpty() || pulseaudio.isEmpty() || pactl.isEmpty()) {
        GTEST_SKIP() << "needs dbus-daemon, pulseaudio and pactl";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("neighbours.log"));
    const std::string bus = "unix:path=" + local(dir.filePath(QStringLiteral("bus")));
    const pid_t busPid = spawnChild({local(busDaemon), "--session", "--nofork", "--nopidfile", "--address=" + bus},
                                    {searchPathEntry()}, log);
    ASSERT_GT(busPid, 0);
    const KilledAtEnd busGuard{busPid};

    // The neighbour: a sound server on that bus, taken as up once it has served a client.
    const QString neighbourDir = dir.filePath(QStringLiteral("neighbour"));
    ASSERT_TRUE(QDir().mkpath(neighbourDir + QStringLiteral("/runtime")));
    const std::string neighbourSocket = local(neighbourDir + QStringLiteral("/pulse.sock"));
    const std::vector<std::string> neighbourEnvironment = {
        searchPathEntry(), "HOME=" + local(neighbourDir),
        "XDG_RUNTIME_DIR=" + local(neighbourDir + QStringLiteral("/runtime")), "DBUS_SESSION_BUS_ADDRESS=" + bus};
    const pid_t neighbour = spawnChild(
        {local(pulseaudio), "--daemonize=no", "--use-pid-file=no", "-n", "--exit-idle-time=30",
         "--load=module-null-sink", "--load=module-native-protocol-unix auth-anonymous=1 socket=" + neighbourSocket},
        neighbourEnvironment, log);
    ASSERT_GT(neighbour, 0);
    const KilledAtEnd neighbourGuard{neighbour};
    std::vector<std::string> askNeighbour = neighbourEnvironment;
    askNeighbour.push_back("PULSE_SERVER=unix:" + neighbourSocket);
    QDeadlineTimer deadline(10000);
    while (waitForExit(spawnChild({local(pactl), "info"}, askNeighbour, log), 2000) != 0 && !deadline.hasExpired()) {
        QThread::msleep(20);
    }
    ASSERT_FALSE(deadline.hasExpired()) << "the neighbouring server did not start";

    const QString home = dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    {
        const ScopedEnvironment surroundings({{"DBUS_SESSION_BUS_ADDRESS", QByteArray::fromStdString(bus)},
                                              {"DISPLAY", ":4242"},
                                              {"HOME", home.toLocal8Bit()}});
        const QString serverDir = dir.filePath(QStringLiteral("server"));
        ASSERT_TRUE(QDir().mkpath(serverDir));
        PrivateSoundServer server(serverDir);
        const QString failure = server.start();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    EXPECT_TRUE(QDir(home).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        << "the server or its client wrote to the test process's home";
}

}  // namespace
}  // namespace quib::testing
