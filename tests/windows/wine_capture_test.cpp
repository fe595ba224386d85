// The runner's raw mouse capture as Windows runs it: the capture core with its
// Win32 backend, built by MinGW-w64 into wine_capture_host.exe, under Wine on
// the X display. XTest motion over the host's window arrives as WM_INPUT, the
// counts leave through the standard codec as they do on Linux, and the pointer
// settings change while capturing and come back however the capture ends.
//
// Exits with 77 (skipped) and says why when MinGW-w64 did not build the host,
// when Wine is not installed or when there is no X display.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/raw_capture_host_process.h"
#include "zembrix/standard_codec.h"
// Xlib's macros clash with Qt's names: last.
#include "tests/e2e/x_pointer_driver.h"

namespace quib::e2e {
namespace {

constexpr int kSkipped = 77;

struct Wine {
    QString launcher;
    QString server;
    QProcessEnvironment environment;
};

Wine& wine() {
    static Wine instance;
    return instance;
}

// Runs a Wine program to its end; its standard output, or empty when it failed.
std::string runWine(const QStringList& arguments, int timeoutMs = 120'000) {
    QProcess process;
    process.setProcessEnvironment(wine().environment);
    process.start(wine().launcher, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5'000);
        return {};
    }
    return process.readAllStandardOutput().trimmed().toStdString();
}

std::string hostTool(const QStringList& arguments) {
    return runWine(QStringList{QStringLiteral(WINE_CAPTURE_HOST)} + arguments);
}

// The pointer settings as a process of its own reads them: "mouse T1 T2 ACCEL speed S".
std::string mouseFromOutside() { return hostTool({QStringLiteral("mouse")}); }

std::string setUserMouse(int threshold1, int threshold2, int acceleration) {
    return hostTool({QStringLiteral("set-mouse"), QString::number(threshold1), QString::number(threshold2),
                     QString::number(acceleration)});
}

std::string speedOf(const std::string& mouseLine) { return mouseLine.substr(mouseLine.find(" speed ")); }

class CaptureHost : public RawCaptureHostProcess {
public:
    CaptureHost()
        : RawCaptureHostProcess(wine().launcher, {QStringLiteral(WINE_CAPTURE_HOST), QStringLiteral("capture")},
                                wine().environment) {}

    void send(const char* command) {
        process().write(command);
        process().write("\n");
        process().waitForBytesWritten(5'000);
    }

    // The lines that begin with the word, without it.
    std::vector<std::string> linesOf(const std::string& word) const {
        std::vector<std::string> found;
        for (const std::string& line : lines()) {
            if (line.rfind(word + " ", 0) == 0) found.push_back(line.substr(word.size() + 1));
        }
        return found;
    }
};

std::vector<std::uint8_t> fromHex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

class CaptureUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.connected());
        userMouse = setUserMouse(6, 10, 1);
        ASSERT_EQ(userMouse.rfind("mouse 6 10 1 speed ", 0), 0u) << userMouse;
    }

    XPointerDriver x;
    std::string userMouse;
};

TEST_F(CaptureUnderWine, CountsMotionOverItsWindowAndSendsTheCountsAsOnLinux) {
    CaptureHost host;
    ASSERT_TRUE(host.waitForLine("capturing", 60'000)) << host.errorOutput().toStdString();
    ASSERT_EQ(host.linesOf("window").size(), 1u);
    std::istringstream window(host.linesOf("window").front());
    int left = 0, top = 0, width = 0, height = 0;
    window >> left >> top >> width >> height;
    ASSERT_GT(width, 20);
    ASSERT_GT(height, 20);

    // Acceleration is off while capturing: for the host and for every other program.
    const std::string off = "mouse 0 0 0" + speedOf(userMouse);
    ASSERT_TRUE(host.waitFor([](const std::string& line) { return line.rfind("mouse ", 0) == 0; }));
    EXPECT_EQ("mouse " + host.linesOf("mouse").back(), off);
    EXPECT_EQ(mouseFromOutside(), off);

    // The move into the window is counted first, on its own: Wine makes one or
    // two reports of it, depending on where the pointer was. Two steps, so that
    // the pointer moves even when it already rests on the centre.
    x.moveTo(left + width / 2 + 10, top + height / 2 + 10);
    x.moveTo(left + width / 2, top + height / 2);
    ASSERT_TRUE(host.waitFor([&](const std::string&) { return host.totalCount() > 0; }));
    ASSERT_TRUE(host.waitForEvents(2));
    const std::int64_t beforeRun = host.totalCount();

    constexpr int kReports = 200;
    x.moveAtRate(kReports, 100);
    ASSERT_TRUE(host.waitForEvents(4));
    host.send("stop");
    ASSERT_TRUE(host.waitForLine("stopped"));
    ASSERT_TRUE(host.finish());
    EXPECT_EQ(host.process().exitCode(), 0) << host.errorOutput().toStdString();

    const std::int64_t counted = host.totalCount() - beforeRun;
    std::printf("counted %lld of %d reports\n", static_cast<long long>(counted), kReports);
    // Wine folds motion that piles up into one report, so some may be missing;
    // none may be counted twice.
    EXPECT_GE(counted, kReports / 2);
    EXPECT_LE(counted, kReports);

    // Every event carries five periods (the last, sent when the capture stops,
    // what was left), and its bytes are the ones the codec built for Linux makes
    // of the same counts, and decode here to them.
    const std::vector<std::string> bytes = host.linesOf("event");
    ASSERT_EQ(bytes.size(), host.events().size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const zembrix::MethodResponse decoded = zembrix::codec::decodeEnvelope(fromHex(bytes[i]));
        ASSERT_TRUE(decoded.isSuccess());
        zembrix::EncodableList expected;
        for (const int count : host.events()[i]) expected.emplace_back(static_cast<std::int32_t>(count));
        EXPECT_EQ(decoded.value, zembrix::EncodableValue(expected));
        EXPECT_EQ(zembrix::codec::encodeSuccessEnvelope(expected), fromHex(bytes[i]));
        if (i + 1 < bytes.size()) {
            EXPECT_EQ(host.events()[i].size(), 5u);
        }
        EXPECT_GE(host.events()[i].size(), 1u);
        EXPECT_LE(host.events()[i].size(), 5u);
    }

    // The system described the device and the packet rate was logged.
    const std::vector<std::string> debug = host.linesOf("debug");
    ASSERT_GE(debug.size(), 2u);
    EXPECT_EQ(debug[0].rfind("[QUIB] RAW device: ", 0), 0u) << debug[0];
    EXPECT_EQ(debug[0].find("unknown"), std::string::npos) << debug[0];
    EXPECT_EQ(debug[1], "[QUIB] RAW mouse packets/sec: 1");
}

// However the capture ends, the user's pointer settings come back: at once when
// it stops or the process exits, and at the next start after a crash.
TEST_F(CaptureUnderWine, RestoresThePointerSettingsHoweverTheCaptureEnds) {
    const std::string off = "mouse 0 0 0" + speedOf(userMouse);
    for (const char* end : {"stop", "exit", "terminate"}) {
        SCOPED_TRACE(end);
        {
            CaptureHost host;
            ASSERT_TRUE(host.waitForLine("capturing", 60'000)) << host.errorOutput().toStdString();
            EXPECT_EQ(mouseFromOutside(), off);
            host.send(end);
            ASSERT_TRUE(host.finish());
        }
        if (std::string(end) == "terminate") {
            EXPECT_EQ(mouseFromOutside(), off) << "a crash cannot restore anything itself";
            CaptureHost next;
            ASSERT_TRUE(next.waitForLine("capturing", 60'000));
            EXPECT_EQ(next.linesOf("console"),
                      std::vector<std::string>{"Raw mouse capture: restored the pointer settings that an earlier "
                                               "capture left changed (6, 10, 1)"});
            // The settings read before this capture began are the user's again.
            EXPECT_EQ("mouse " + next.linesOf("mouse").front(), userMouse);
            next.send("stop");
            ASSERT_TRUE(next.finish());
        }
        EXPECT_EQ(mouseFromOutside(), userMouse);
    }
}

// Why the tests cannot run here, or empty when they can; sets up Wine when they can.
std::string prepareWine() {
    if (!QFileInfo::exists(QStringLiteral(WINE_CAPTURE_HOST))) {
        return "MinGW-w64 (x86_64-w64-mingw32-g++) was missing at build time, so wine_capture_host.exe was not built";
    }
    Wine& w = wine();
    w.launcher = qEnvironmentVariable("QUIB_WINE", QStringLiteral("/usr/lib/wine/wine64"));
    if (!QFileInfo(w.launcher).isExecutable()) w.launcher = QStandardPaths::findExecutable(QStringLiteral("wine64"));
    if (w.launcher.isEmpty()) return "Wine is not installed (Debian package wine64; scripts/setup.sh installs it)";
    w.server = QFileInfo(w.launcher).dir().filePath(QStringLiteral("wineserver"));
    if (!QFileInfo(w.server).isExecutable()) w.server = QStandardPaths::findExecutable(QStringLiteral("wineserver"));
    if (w.server.isEmpty()) return "wineserver not found next to " + w.launcher.toStdString();
    if (!XPointerDriver().connected()) return "needs an X display (run through scripts/with_test_services.sh)";

    // A prefix of the tests' own under the build directory, set up once (it takes a while).
    w.environment = QProcessEnvironment::systemEnvironment();
    w.environment.insert(QStringLiteral("WINEPREFIX"), QStringLiteral(WINE_PREFIX_DIR));
    w.environment.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
    w.environment.insert(QStringLiteral("WINEDLLOVERRIDES"), QStringLiteral("mscoree,mshtml="));
    return {};
}

// The server keeps the settings that are not stored (as SPIF_SENDCHANGE alone sets
// them) and the capture's volatile record only while it runs: keep it up between
// the programs of a test, and stop it at the end.
bool runWineServer(const char* option) {
    QProcess server;
    server.setProcessEnvironment(wine().environment);
    server.start(wine().server, {QString::fromLatin1(option)});
    return server.waitForFinished(60'000) && server.exitCode() == 0;
}

}  // namespace
}  // namespace quib::e2e

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    using namespace quib::e2e;
    if (const std::string reason = prepareWine(); !reason.empty()) {
        std::printf("SKIPPED: %s\n", reason.c_str());
        return kSkipped;
    }
    if (!QFileInfo::exists(QStringLiteral(WINE_PREFIX_DIR "/system.reg"))) {
        std::printf("setting up the Wine prefix %s\n", WINE_PREFIX_DIR);
        std::fflush(stdout);
        runWine({QStringLiteral("wineboot"), QStringLiteral("--init")}, 300'000);
    }
    runWineServer("-p30");
    const int result = RUN_ALL_TESTS();
    runWineServer("-k");
    return result;
}
