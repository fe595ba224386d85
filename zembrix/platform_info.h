#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <algorithm>

namespace zembrix {

// The platform the app runs on, for the layout variants of phones and tablets.
struct PlatformInfo {
    enum class Kind { desktop, phone };

    Kind kind = Kind::desktop;
    QSizeF screenSize{1920, 1080};
    QMarginsF safeAreaInsets;

    bool isPhoneOrTablet() const { return kind == Kind::phone; }
    // A phone in the narrow sense: a handheld whose shorter screen side is below 600 px.
    bool isSmallPhone() const { return isPhoneOrTablet() && std::min(screenSize.width(), screenSize.height()) < 600; }
};

}  // namespace zembrix
