#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "runner/title_bar_theme.h"
#include "runner/window_geometry.h"

namespace quib::runner {
namespace {

struct OriginCase {
    const char* name;
    int logicalWidth;         // the primary screen's width as Qt reports it
    double devicePixelRatio;  // its scale
    int expectedPixels;
    WindowOrigin expectedOrigin;
};

TEST(InitialWindowOrigin, CentresOnThePrimaryScreensWidthInDevicePixels) {
    const OriginCase cases[] = {
        {"1920 px at 100 %", 1920, 1.0, 1920, {320, 100}},
        {"1920 px at 150 %, 1280 logical", 1280, 1.5, 1920, {320, 100}},
        {"1366 px at 125 %, 1093 logical", 1093, 1.25, 1366, {43, 100}},
        {"1024 px, narrower than the window", 1024, 1.0, 1024, {-128, 100}},
        {"1023 px, halves truncate toward zero", 1023, 1.0, 1023, {-128, 100}},
        {"1281 px", 1281, 1.0, 1281, {0, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int pixels = toDevicePixels(c.logicalWidth, c.devicePixelRatio);
        EXPECT_EQ(pixels, c.expectedPixels);
        EXPECT_EQ(initialWindowOrigin(pixels), c.expectedOrigin);
    }
}

// Qt creates the native window from the logical geometry with the screen's scale: on a
// 1920 px screen at 150 % the window lands at (480, 150) with 1920 x 1200 pixels.
TEST(InitialWindowOrigin, LandsAtTheScaledPlaceOnA150PercentScreen) {
    constexpr double kScale = 1.5;
    const WindowOrigin origin = initialWindowOrigin(toDevicePixels(1280, kScale));
    EXPECT_EQ(toDevicePixels(origin.x, kScale), 480);
    EXPECT_EQ(toDevicePixels(origin.y, kScale), 150);
    EXPECT_EQ(toDevicePixels(kInitialWindowWidth, kScale), 1920);
    EXPECT_EQ(toDevicePixels(kInitialWindowHeight, kScale), 1200);
}

TEST(DarkTitleBar, FollowsTheAppsUseLightThemeValue) {
    const struct {
        std::optional<std::uint32_t> appsUseLightTheme;
        std::optional<bool> dark;
    } cases[] = {
        {0u, true},
        {1u, false},
        {0xFFFFFFFFu, false},
        {std::nullopt, std::nullopt},  // value missing: the title bar keeps the system's default
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appsUseLightTheme ? static_cast<long long>(*c.appsUseLightTheme) : -1LL);
        EXPECT_EQ(darkTitleBarFor(c.appsUseLightTheme), c.dark);
    }
}

}  // namespace
}  // namespace quib::runner
