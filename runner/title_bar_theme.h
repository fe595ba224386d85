#pragma once

#include <cstdint>
#include <optional>

namespace quib::runner {

// DWM window attribute that turns a title bar dark (DWMWA_USE_IMMERSIVE_DARK_MODE;
// older Windows SDKs and MinGW headers do not name it).
inline constexpr std::uint32_t kImmersiveDarkModeAttribute = 20;

// Whether the title bar should be dark, given the user's "AppsUseLightTheme" value
// (0 means apps use the dark theme). Nothing is to change when the value could not be read.
constexpr std::optional<bool> darkTitleBarFor(std::optional<std::uint32_t> appsUseLightTheme) {
    if (!appsUseLightTheme) return std::nullopt;
    return *appsUseLightTheme == 0;
}

}  // namespace quib::runner
