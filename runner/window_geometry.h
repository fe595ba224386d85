#pragma once

#include <cmath>

namespace quib::runner {

struct WindowOrigin {
    int x = 0;
    int y = 0;
    friend constexpr bool operator==(const WindowOrigin&, const WindowOrigin&) = default;
};

inline constexpr int kInitialWindowWidth = 1280;
inline constexpr int kInitialWindowHeight = 800;
inline constexpr int kInitialWindowTop = 100;

// Where the main window is created, in logical pixels: centred horizontally on a primary
// screen of the given width in device pixels (negative when the screen is narrower than
// the window; the division truncates toward zero), 100 from the top.
//
// The width is taken in device pixels on purpose: on a 1920 px screen at 150 % the origin
// is (320, 100), and the platform scales the logical geometry to (480, 150) with
// 1920 x 1200 pixels. Qt does that scaling itself when it creates the native window, with
// the scale of the screen the window lands on, so the origin must not be scaled here again.
constexpr WindowOrigin initialWindowOrigin(int primaryScreenWidthPixels) {
    return {(primaryScreenWidthPixels - kInitialWindowWidth) / 2, kInitialWindowTop};
}

// A length in device pixels from a length in logical pixels and the screen's
// device-pixel ratio (Qt reports screen sizes in logical pixels).
inline int toDevicePixels(int logicalPixels, double devicePixelRatio) {
    return static_cast<int>(std::lround(logicalPixels * devicePixelRatio));
}

}  // namespace quib::runner
