#pragma once

#include <QWidget>

#include "app/ui/shortcut_hint.h"

class QBoxLayout;

namespace zembrix {
class FrameTimings;
}

namespace quib {

class FpsOverlay;

// The bar at the bottom of every screen: the shortcut reminder and the frame-rate
// readout in one row, or stacked when the bar is narrower than 500 px inside.
class AppFooter final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRowBreakpoint = 500;
    static constexpr int kSidePadding = 16;
    // Keeps the hint and the readout apart when the bar is narrow.
    static constexpr int kMinimumGap = 16;

    AppFooter(zembrix::FrameTimings& frames, ShortcutList shortcuts, bool smallPhone = false,
              QWidget* parent = nullptr);

    ShortcutHint* hint() const { return m_hint; }
    FpsOverlay* fpsOverlay() const { return m_fps; }
    bool isRowLayout() const { return m_row; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange(bool row);

    ShortcutHint* m_hint = nullptr;
    FpsOverlay* m_fps = nullptr;
    QWidget* m_leftSpace = nullptr;
    QWidget* m_rightSpace = nullptr;
    bool m_hasShortcuts = false;
    bool m_row = true;
};

}  // namespace quib
