// The runner's raw mouse capture against a real X server (Xvfb): XTest motion
// goes in, counts come out over the message bus, and the user's pointer
// acceleration is what it was before, however the capture ends.

#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <utility>

#include "tests/e2e/quib_process.h"
#include "tests/e2e/raw_capture_host_process.h"
#include "tests/e2e/x11_robot.h"
// Xlib's macros clash with Qt's names: last.
#include "tests/e2e/x_pointer_driver.h"

namespace quib::e2e {
namespace {

class RawCaptureUnderX : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.connected()) GTEST_SKIP() << "needs an X server (run through scripts/with_test_services.sh)";
        original = x.pointerControl();
    }
    void TearDown() override {
        if (x.connected()) x.setPointerControl(original);
    }

    XPointerDriver x;
    PointerControl original;
};

TEST_F(RawCaptureUnderX, CountsEveryInjectedReportExactlyOnce) {
    RawCaptureHostProcess host;
    ASSERT_TRUE(host.waitForLine("supported true")) << host.errorOutput().toStdString();
    ASSERT_TRUE(host.waitForLine("capturing"));
    ASSERT_TRUE(host.waitForEvents(1));

    constexpr int kReports = 1500;
    x.moveAtRate(kReports, 1000);
    // Everything injected arrives; two more lists after that show that nothing
    // arrives twice (through the physical device and again through its master).
    ASSERT_TRUE(host.waitFor([&](const std::string&) { return host.totalCount() >= kReports; }))
        << "counted " << host.totalCount() << " of " << kReports;
    ASSERT_TRUE(host.waitForEvents(2));
    EXPECT_EQ(host.totalCount(), kReports);
    for (const auto& event : host.events()) EXPECT_GE(event.size(), 5u);

    host.signal(SIGTERM);
    ASSERT_TRUE(host.finish());
    EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.process().exitCode(), 0);
}

// However the capture ends, the acceleration is back to the user's value, and
// while it runs it is off.
TEST_F(RawCaptureUnderX, RestoresPointerAccelerationHoweverTheCaptureEnds) {
    struct Case {
        const char* name;
        int signal;  // 0: the app stops the capture itself
    };
    const PointerControl users{7, 2, 3};
    for (const Case c :
         {Case{"stopCapture", 0}, Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT}, Case{"SIGHUP", SIGHUP}}) {
        SCOPED_TRACE(c.name);
        x.setPointerControl(users);
        RawCaptureHostProcess host(c.signal ? QStringList{}
                                            : QStringList{QStringLiteral("--seconds"), QStringLiteral("0.5")});
        ASSERT_TRUE(host.waitForLine("capturing")) << host.errorOutput().toStdString();
        EXPECT_EQ(x.pointerControl(), (PointerControl{1, 1, 3})) << toString(x.pointerControl());
        x.moveAtRate(50, 500);
        if (c.signal) {
            ASSERT_TRUE(host.waitForEvents(2));
            host.signal(c.signal);
        }
        ASSERT_TRUE(host.finish());
        EXPECT_EQ(host.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(host.process().exitCode(), 0);
        EXPECT_EQ(x.pointerControl(), users) << toString(x.pointerControl());
    }
}

// While a capture counts, the window over which the mouse moves gets no pointer
// motion from the toolkit, but still its presses; once the capture stops, motion
// comes back, and a new capture takes it away again.
TEST_F(RawCaptureUnderX, WindowGetsNoPointerMotionWhileACaptureCounts) {
    RawCaptureHostProcess host({QStringLiteral("--show")});
    ASSERT_TRUE(host.waitForLine("shown")) << host.errorOutput().toStdString();
    ASSERT_TRUE(host.waitFor([&](const std::string&) {
        return std::find(host.lines().begin(), host.lines().end(), "capturing") != host.lines().end();
    }));
    x.moveTo(200, 150);

    // The window's totals as the host prints them: "pointer moves <n> presses <n>".
    auto totals = [&] {
        std::pair<int, int> counted{-1, -1};
        host.write("pointer\n");
        host.waitFor([&](const std::string& line) {
            return std::sscanf(line.c_str(), "pointer moves %d presses %d", &counted.first, &counted.second) == 2;
        });
        return counted;
    };
    // The moves the window got for 400 injected ones, read once the click that
    // follows them has arrived: X delivers events in order.
    auto movesGot = [&] {
        const auto before = totals();
        x.moveAtRate(400, 2000);
        x.click();
        auto after = totals();
        for (int asked = 0; asked < 100 && after.second == before.second; ++asked) after = totals();
        EXPECT_EQ(after.second, before.second + 1) << "the press did not arrive";
        return after.first - before.first;
    };

    // A press where the toolkit last saw the pointer elsewhere brings one move of its own.
    EXPECT_LE(movesGot(), 1);
    host.write("stop\n");
    ASSERT_TRUE(host.waitForLine("stopped"));
    EXPECT_GT(movesGot(), 20);
    host.write("start\n");
    ASSERT_TRUE(host.waitForLine("capturing"));
    EXPECT_LE(movesGot(), 1);
}

TEST(RawCaptureWithoutX, ReportsUnsupportedWithAReason) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    RawCaptureHostProcess host({}, environment);
    EXPECT_TRUE(
        host.waitForLine("supported false No X11 display | DISPLAY is not set: raw mouse input needs an X server."));
    ASSERT_TRUE(host.finish());
    EXPECT_EQ(host.process().exitCode(), 2);
}

// The real quib turns SIGTERM, SIGINT and SIGHUP into a clean quit.
TEST_F(RawCaptureUnderX, QuibQuitsCleanlyOnTerminationSignals) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        QuibProcess quib{QUIB_EXECUTABLE};
        X11Robot robot;
        ASSERT_TRUE(quib.start()) << quib.error();
        ASSERT_TRUE(robot.findWindow("quib", 600, 500, std::chrono::seconds(15)));
        ::kill(quib.pid(), number);
        EXPECT_EQ(quib.waitForExit(std::chrono::seconds(10)), 0);
        EXPECT_EQ(x.pointerControl(), original);
    }
}

}  // namespace
}  // namespace quib::e2e
