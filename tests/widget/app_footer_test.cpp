#include <gtest/gtest.h>

#include <QApplication>

#include "app/ui/app_footer.h"
#include "app/ui/fps_overlay.h"
#include "zembrix/frame_timings.h"

namespace quib {
namespace {

// Lays out a footer at the given outer width and answers it.
std::unique_ptr<AppFooter> footerAt(zembrix::FrameTimings& frames, ShortcutList shortcuts, int width) {
    auto footer = std::make_unique<AppFooter>(frames, std::move(shortcuts));
    footer->resize(width, 80);
    footer->show();
    QApplication::processEvents();
    return footer;
}

struct BreakpointCase {
    int innerWidth;
    bool row;
};

class FooterBreakpoint : public ::testing::TestWithParam<BreakpointCase> {};

TEST_P(FooterBreakpoint, HintAndReadoutShareARowFrom500PxInside) {
    zembrix::FrameTimings frames;
    auto footer = footerAt(frames, testScreenShortcuts(), GetParam().innerWidth + 2 * AppFooter::kSidePadding);
    const QRect hint = footer->hint()->geometry();
    // The readout may sit inside a container of the footer.
    const QRect fps(footer->fpsOverlay()->mapTo(footer.get(), QPoint(0, 0)), footer->fpsOverlay()->size());
    EXPECT_EQ(footer->isRowLayout(), GetParam().row);
    if (GetParam().row) {
        EXPECT_EQ(hint.center().y(), fps.center().y());
        EXPECT_LT(hint.right(), fps.left());
        // The readout stands at the right end; the hint is centred when both sides have room.
        EXPECT_EQ(fps.right(), footer->width() - AppFooter::kSidePadding - 1);
        if (GetParam().innerWidth >= 1000) {
            EXPECT_NEAR(hint.center().x(), footer->width() / 2, 2);
        }
    } else {
        EXPECT_EQ(fps.top() - hint.bottom() - 1, 4);
        EXPECT_NEAR(hint.center().x(), fps.center().x(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, FooterBreakpoint,
                         ::testing::Values(BreakpointCase{499, false}, BreakpointCase{500, true},
                                           BreakpointCase{568, true}, BreakpointCase{1200, true},
                                           BreakpointCase{300, false}));

TEST(AppFooter, WithoutShortcutsShowsTheReadoutAlone) {
    zembrix::FrameTimings frames;
    auto footer = footerAt(frames, {}, 800);
    EXPECT_FALSE(footer->hint()->isVisible());
    EXPECT_TRUE(footer->fpsOverlay()->isVisible());
}

TEST(AppFooter, ReadoutFollowsTheDeliveredFrames) {
    zembrix::FrameTimings frames;
    auto footer = footerAt(frames, backOnlyShortcuts(), 800);
    EXPECT_EQ(footer->hint()->text(), QStringLiteral("Esc home"));
    EXPECT_EQ(footer->fpsOverlay()->text(), QStringLiteral("0 fps  avg 0.0 ms  worst 0.0 ms"));
    for (int i = 0; i < 10; ++i) frames.frameFinished({i * 20'000LL, i * 20'000LL + 16'000});
    frames.deliverPending();
    EXPECT_EQ(footer->fpsOverlay()->text(), QStringLiteral("63 fps  avg 16.0 ms  worst 16.0 ms"));
}

// The readout's own frame does not change the readout again by itself: an idle
// window stops drawing after one frame instead of drawing one every batch.
TEST(AppFooter, ReadoutDoesNotRedrawForTheFrameThatDrewIt) {
    zembrix::FrameTimings frames;
    auto footer = footerAt(frames, backOnlyShortcuts(), 800);
    const QString first = QStringLiteral("63 fps  avg 16.0 ms  worst 16.0 ms");
    frames.frameFinished({0, 16'000});
    frames.deliverPending();
    ASSERT_EQ(footer->fpsOverlay()->text(), first);
    // The frame that drew the change, alone in its batch: counted, not shown.
    frames.frameFinished({100'000, 104'000});
    frames.deliverPending();
    EXPECT_EQ(footer->fpsOverlay()->state().frameDurations().size(), 2u);
    EXPECT_EQ(footer->fpsOverlay()->text(), first);
    // A frame of something else after that shows the figures of all three.
    frames.frameFinished({300'000, 310'000});
    frames.deliverPending();
    EXPECT_EQ(footer->fpsOverlay()->text(), QStringLiteral("100 fps  avg 10.0 ms  worst 16.0 ms"));
    // So does a batch of more than the readout's own frame.
    frames.frameFinished({400'000, 402'000});
    frames.frameFinished({420'000, 428'000});
    frames.deliverPending();
    EXPECT_EQ(footer->fpsOverlay()->text(), QStringLiteral("125 fps  avg 8.0 ms  worst 16.0 ms"));
}

}  // namespace
}  // namespace quib
