#pragma once

#include <QPoint>
#include <QSize>
#include <functional>

namespace zembrix {
class WindowManager;
}

namespace quib {

inline constexpr QSize kInitialWindowSize{1280, 800};
inline constexpr QSize kMinimumWindowSize{600, 500};

// Where a window of the given size is centred: on the display under the cursor
// (the primary display when none is), within its work area when known.
QPoint centredWindowPosition(const zembrix::WindowManager& windows, QSize windowSize);

// Readies the main window (normal state, size, centre, minimum size, background,
// task-bar entry) and shows and focuses it. Returns at once; done runs when shown.
void prepareWindow(zembrix::WindowManager& windows, std::function<void()> done = {});

}  // namespace quib
