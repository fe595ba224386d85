#pragma once

#include "app/ui/shortcut_hint.h"

class QVBoxLayout;
class QWidget;

namespace zembrix {
class FrameTimings;
}

namespace quib {

class AppFooter;

// Lays out a screen's body: the content filling the space above, the footer below.
AppFooter* addBodyWithFooter(QWidget& screen, QWidget* content, zembrix::FrameTimings& frames,
                             ShortcutList shortcuts, bool smallPhone = false);

}  // namespace quib
