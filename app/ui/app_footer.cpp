/*
 * Lays out the shortcut hint and the frame-rate readout and paints the bar behind them. The
 * constructor creates the children once. After that arrange() only builds a new layout around
 * them, and resizeEvent() calls it when the inner width crosses kRowBreakpoint. m_row remembers
 * the current arrangement, so a resize that stays on one side of the limit rebuilds nothing.
 */
#include "app/ui/app_footer.h"

#include <QBoxLayout>
#include <QPainter>
#include <QResizeEvent>

#include "app/ui/fps_overlay.h"
#include "app/ui/theme.h"

namespace quib {

AppFooter::AppFooter(zembrix::FrameTimings& frames, ShortcutList shortcuts, bool smallPhone, QWidget* parent)
    : QWidget(parent), m_hasShortcuts(!shortcuts.empty()) {
    m_hint = new ShortcutHint(std::move(shortcuts), smallPhone, this);
    m_fps = new FpsOverlay(frames, this);
    m_leftSpace = new QWidget(this);
    m_rightSpace = new QWidget(this);
    m_hint->setVisible(m_hasShortcuts && !smallPhone);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    arrange(true);
}

void AppFooter::arrange(bool row) {
    m_row = row;
    // A widget holds only one layout, so the old one must go before a new one can be installed.
    // Deleting a layout leaves the widgets it managed alive.
    delete layout();
    QBoxLayout* box = nullptr;
    if (row) {
        box = new QHBoxLayout(this);
        box->setSpacing(0);
        if (m_hasShortcuts) {
            // Equal stretch here and on m_rightSpace keeps the hint in the middle of the bar,
            // whatever the width of the readout.
            box->addWidget(m_leftSpace, 1);
            box->addSpacing(kMinimumGap);
            box->addWidget(m_hint, 0, Qt::AlignVCenter);
            box->addSpacing(kMinimumGap);
        }
        auto* right = new QHBoxLayout(m_rightSpace);
        right->setContentsMargins(0, 0, 0, 0);
        right->addStretch(1);
        m_fps->setParent(m_rightSpace);
        right->addWidget(m_fps, 0, Qt::AlignVCenter);
        m_leftSpace->setVisible(m_hasShortcuts);
        m_rightSpace->show();
        m_fps->show();
        box->addWidget(m_rightSpace, 1);
    } else {
        m_leftSpace->hide();
        m_rightSpace->hide();
        // The readout has to leave m_rightSpace, because a child of a hidden widget stays hidden.
        m_fps->setParent(this);
        box = new QVBoxLayout(this);
        box->setSpacing(4);
        if (m_hasShortcuts) box->addWidget(m_hint, 0, Qt::AlignHCenter);
        box->addWidget(m_fps, 0, Qt::AlignHCenter);
        // setParent() hides a widget, so it must be shown again.
        m_fps->show();
    }
    box->setContentsMargins(kSidePadding, 8, kSidePadding, 8);
}

void AppFooter::resizeEvent(QResizeEvent* event) {
    // The limit applies to the width inside the padding: a bar of 532 px gives 500 and a row, one
    // of 531 px gives 499 and a stack.
    const bool row = event->size().width() - 2 * kSidePadding >= kRowBreakpoint;
    if (row != m_row) arrange(row);
    QWidget::resizeEvent(event);
}

void AppFooter::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kBackground);
}

}  // namespace quib
