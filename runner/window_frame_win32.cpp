/*
 * Reads the user's app theme from the registry and passes it to DWM for a window's title bar, and
 * separately loads the executable's icon in two sizes and hands both to the window. No state is
 * kept between calls, so a later theme change shows only after another applyTitleBarTheme call.
 * Both apply functions answer false for a null window.
 */
#include "runner/window_frame_win32.h"

#include <dwmapi.h>

#include "runner/resources/resource_ids.h"
#include "runner/title_bar_theme.h"

namespace quib::runner::win32 {
namespace {
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kAppsUseLightThemeValue[] = L"AppsUseLightTheme";

// The application icon at a size of the system's; shared icons of standard sizes are
// owned by the system and need no clean-up.
HICON loadApplicationIcon(int widthMetric, int heightMetric) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(QUIB_ICON_ID), IMAGE_ICON,
                                         GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric),
                                         LR_DEFAULTCOLOR | LR_SHARED));
}
}  // namespace

std::optional<std::uint32_t> appsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type flag makes a value that is not a DWORD fail like a missing one.
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, kAppsUseLightThemeValue, RRF_RT_REG_DWORD,
                                        nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

bool applyTitleBarTheme(HWND window) {
    const std::optional<bool> dark = darkTitleBarFor(appsUseLightTheme());
    if (!window || !dark) return false;
    // DWM expects a four-byte BOOL, not a one-byte bool. A stored 0 gives TRUE, a stored 1 gives
    // FALSE.
    const BOOL useDarkMode = *dark ? TRUE : FALSE;
    return SUCCEEDED(DwmSetWindowAttribute(window, kImmersiveDarkModeAttribute, &useDarkMode, sizeof(useDarkMode)));
}

bool applyApplicationIcon(HWND window) {
    const HICON large = loadApplicationIcon(SM_CXICON, SM_CYICON);
    const HICON small = loadApplicationIcon(SM_CXSMICON, SM_CYSMICON);
    // Checked before either message is sent, so a failed load never leaves the window with just
    // one new icon.
    if (!window || !large || !small) return false;
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return true;
}

}  // namespace quib::runner::win32
