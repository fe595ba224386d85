#pragma once

// The frame of quib's native main window: a title bar that follows the user's app theme
// (light or dark), and the application icon. Windows API only (no Qt), so that it compiles
// with a MinGW-w64 cross compiler.

#include <windows.h>

#include <cstdint>
#include <optional>

namespace quib::runner::win32 {

// The user's "AppsUseLightTheme" value under the current user's key
// "Software\Microsoft\Windows\CurrentVersion\Themes\Personalize", or nothing when it cannot be read.
std::optional<std::uint32_t> appsUseLightTheme();

// Makes the window's title bar dark when the user's apps use the dark theme and light
// otherwise; changes nothing when the theme value cannot be read. Answers whether the
// title bar was set.
bool applyTitleBarTheme(HWND window);

// Gives the window the executable's application icon (resource QUIB_ICON_ID) in the
// title bar, the task bar and the task switcher. Answers whether the icon was found.
bool applyApplicationIcon(HWND window);

}  // namespace quib::runner::win32
