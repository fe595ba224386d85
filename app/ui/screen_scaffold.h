#pragma once

#include <chrono>

#include "app/ui/shortcut_hint.h"

class QWidget;

namespace zembrix {
class FrameTimings;
class Screen;
class ViewSwitcher;
}  // namespace zembrix

namespace quib {

class AppFooter;

// Lays out a screen's body: the content filling the space above, the footer below.
AppFooter* addBodyWithFooter(QWidget& screen, QWidget* content, zembrix::FrameTimings& frames, ShortcutList shortcuts,
                             bool smallPhone = false);

// The view area of a screen: one view at a time, cross-faded over fade. The screen
// takes the keyboard focus back whenever a view is replaced, since a control of the
// view that left may have held it.
zembrix::ViewSwitcher* makeViewSwitcher(zembrix::Screen& screen, std::chrono::milliseconds fade,
                                        QWidget* parent = nullptr);

}  // namespace quib
