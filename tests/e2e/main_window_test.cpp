#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include "tests/e2e/quib_session.h"

namespace quib::e2e {
namespace {

using namespace std::chrono_literals;

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QuibSession::displayAvailable()) GTEST_SKIP() << "no X display (run under scripts/with_test_services.sh)";
        ASSERT_TRUE(session.start());
        ASSERT_TRUE(session.waitForWindow()) << session.standardOutput().toStdString();
    }

    QuibSession session;
};

TEST_F(MainWindow, OpensCentredAt1280x800WithAMinimumOf600x500) {
    ASSERT_TRUE(session.waitUntil([&] { return session.geometry().size() == QSize(1280, 800); }, 5s));
    const QRect geometry = session.geometry();
    // The test display is 1920 x 1080 with no window manager: the work area is the whole screen.
    EXPECT_EQ(geometry.topLeft(), QPoint(320, 140));
    EXPECT_EQ(session.minimumSizeHint(), QSize(600, 500));

    // Resize as a user would, once the app has drawn itself.
    ASSERT_TRUE(session.waitUntil([&] { return session.pixelAt(QPoint(5, 400)) == 0xFF0D0D1A; }, 10s));

    session.resize(QSize(300, 200));
    EXPECT_TRUE(session.waitUntil([&] { return session.geometry().size() == QSize(600, 500); }, 5s))
        << "window stayed at " << session.geometry().width() << " x " << session.geometry().height();
}

TEST_F(MainWindow, ShowsTheHomeScreenAndWritesItsScreenshot) {
    // Wait until the app has drawn its dark background.
    const QRgb background = 0xFF0D0D1A;
    ASSERT_TRUE(session.waitUntil([&] { return session.pixelAt(QPoint(5, 400)) == background; }, 10s));
    const QImage image = session.grab();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(screenshotDirectory() + QStringLiteral("/e2e_home.png")));
    EXPECT_TRUE(session.standardOutput().contains(QStringLiteral("Initializing SQLite database factory")));
}

TEST_F(MainWindow, ClosingTheWindowExitsWithCodeZero) {
    session.requestClose();
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(Runner, ExitsWithCodeOneWhenItCannotOpenItsWindow) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4321"));   // no such display
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUIB_BINARY), {});
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
}

}  // namespace
}  // namespace quib::e2e
