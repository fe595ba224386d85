#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <vector>

#include "zembrix/engine_window.h"

namespace zembrix {
namespace {

using std::chrono::milliseconds;

// Counts its frames.
class CountingWindow : public EngineWindow {
public:
    int frames = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        EngineWindow::paintEvent(event);
        ++frames;
    }
};

// Work put off until the first frame runs once the window has been drawn, after the
// frame and only once; work asked for later runs at the next turn of the event loop.
TEST(EngineWindowAfterFirstFrame, RunsAfterTheFirstFrameOnlyOnce) {
    CountingWindow window;
    window.resize(240, 160);
    std::vector<int> framesSeen;
    window.afterFirstFrame([&] { framesSeen.push_back(window.frames); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(framesSeen.empty()) << "ran before the window was drawn";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    ASSERT_EQ(framesSeen.size(), 1u);
    EXPECT_EQ(framesSeen[0], 1) << "ran before the first frame was over";

    window.afterFirstFrame([&] { framesSeen.push_back(window.frames); });
    EXPECT_EQ(framesSeen.size(), 1u) << "ran inside the call";
    window.repaint();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(framesSeen.size(), 2u);
}

// A window that is never drawn still runs the work at its latest time.
TEST(EngineWindowAfterFirstFrame, RunsAtTheLatestTimeWithoutAFrame) {
    EngineWindow window;
    int runs = 0;
    window.afterFirstFrame([&] { ++runs; }, milliseconds(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace zembrix
