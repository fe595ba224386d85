/*
 * Drives the real quib executable from outside, as a user would, and checks what an X server and
 * the operating system can see of it. The fixture starts a new process for each of its tests and
 * keeps the id of the window it finds; the tests then read geometry and pixels through the robot.
 * Since the app works in its own time, window states are polled with a time limit. The last test
 * does without the fixture, because it needs a start that fails.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <thread>

#include "tests/e2e/quib_process.h"
#include "tests/e2e/x11_robot.h"

namespace quib::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kBackground = 0x0D0D1A;

// Polls the real process until the condition holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // Checked only after the condition has failed, so the condition is tried at least once,
        // even with a zero timeout.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping or a failed ASSERT here keeps the test body from running, so the tests can rely
        // on a valid window.
        if (!robot.connected()) GTEST_SKIP() << "no X display (run under scripts/with_test_services.sh)";
        ASSERT_TRUE(quib.start()) << quib.error();
        const auto found = robot.findWindow("quib", 1, 1, 15s);
        ASSERT_TRUE(found.has_value());
        window = *found;
    }

    Rect rect() { return robot.windowRect(window); }
    // Once this pixel shows the app's background, the app has drawn its first frame.
    bool drawn() {
        const Rect area = rect();
        // Robot pixels are in screen coordinates, hence the window's origin is added.
        return robot.pixel(area.x + 5, area.y + 400) == kBackground;
    }

    QuibProcess quib{QUIB_EXECUTABLE};
    X11Robot robot;
    unsigned long window = 0;
};

TEST_F(MainWindow, OpensCentredAt1280x800WithAMinimumOf600x500) {
    ASSERT_TRUE(eventually([&] { return rect().width == 1280 && rect().height == 800; }, 5s));
    // The test display is 1920 x 1080 with no window manager: the work area is the whole screen.
    EXPECT_EQ(rect().x, 320);
    // Centred means (1920 - 1280) / 2 = 320 across and (1080 - 800) / 2 = 140 down.
    EXPECT_EQ(rect().y, 140);
    EXPECT_EQ(robot.minimumSize(window), std::make_pair(600, 500));

    // Resize as a user would, once the app has drawn itself.
    ASSERT_TRUE(eventually([&] { return drawn(); }, 10s));
    // Both sides are below the minimum, so the window must come back to 600 x 500.
    robot.resize(window, 300, 200);
    EXPECT_TRUE(eventually([&] { return rect().width == 600 && rect().height == 500; }, 5s))
        << "window stayed at " << rect().width << " x " << rect().height;
}

TEST_F(MainWindow, ShowsTheHomeScreenAndWritesItsScreenshot) {
    ASSERT_TRUE(eventually([&] { return drawn(); }, 10s));
    const Image image = robot.grab(rect());
    ASSERT_EQ(image.width, 1280);
    QImage png(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) png.setPixel(x, y, 0xFF000000u | image.at(x, y));
    }
    const QString directory = QStringLiteral(QUIB_SCREENSHOT_DIR);
    QDir().mkpath(directory);
    EXPECT_TRUE(png.save(directory + QStringLiteral("/e2e_home.png")));
    EXPECT_TRUE(quib.waitForLine("Initializing SQLite database factory", 5s).has_value());
}

// What the home screen does not use is loaded when a screen first needs it.
TEST_F(MainWindow, TheHomeScreenRunsWithoutTheSoundAndNetworkLibraries) {
    ASSERT_TRUE(eventually([&] { return drawn(); }, 10s));
    QFile maps(QStringLiteral("/proc/%1/maps").arg(quib.pid()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Guards the checks below: on an empty or unreadable listing they would pass without proving
    // anything.
    ASSERT_TRUE(mapped.contains("libQt6Widgets")) << "the process's libraries are listed";
    EXPECT_FALSE(mapped.contains("libSDL2")) << "the audio library is loaded by the first screen that plays";
    EXPECT_FALSE(mapped.contains("libQt6Network")) << "Qt Network is loaded by the first update check";
    EXPECT_FALSE(mapped.contains("quib_network_http")) << "so is the module that reaches it";
}

TEST_F(MainWindow, ClosingTheWindowExitsWithCodeZero) {
    robot.requestClose(window);
    EXPECT_EQ(quib.waitForExit(10s), 0);
}

TEST(Runner, ExitsWithCodeOneWhenItCannotOpenItsWindow) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Forces the X11 platform, since an inherited one such as offscreen would ignore DISPLAY and
    // start normally.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4321"));  // no such display
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUIB_EXECUTABLE), {});
    ASSERT_TRUE(process.waitForFinished(15000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
}

}  // namespace
}  // namespace quib::e2e
