/*
 * Builds the common frame of a screen: content stacked above a footer, and a view switcher that
 * hands the focus back to its screen.
 */
#include "app/ui/screen_scaffold.h"

#include <QVBoxLayout>

#include "app/ui/app_footer.h"
#include "zembrix/screen.h"
#include "zembrix/view_switcher.h"

namespace quib {

AppFooter* addBodyWithFooter(QWidget& screen, QWidget* content, zembrix::FrameTimings& frames, ShortcutList shortcuts,
                             bool smallPhone) {
    auto* column = new QVBoxLayout(&screen);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(content, 1);
    auto* footer = new AppFooter(frames, std::move(shortcuts), smallPhone, &screen);
    column->addWidget(footer, 0);
    return footer;
}

zembrix::ViewSwitcher* makeViewSwitcher(zembrix::Screen& screen, std::chrono::milliseconds fade, QWidget* parent) {
    auto* views = new zembrix::ViewSwitcher(fade, parent);
    // The screen is the connection's context, so the lambda and its reference to the screen are
    // dropped when the screen is destroyed.
    QObject::connect(views, &zembrix::ViewSwitcher::viewReplaced, &screen, [&screen] {
        // For a hidden screen Qt would remember the request and give it the focus when it is next
        // shown.
        if (screen.isVisible()) screen.setFocus(Qt::OtherFocusReason);
    });
    return views;
}

}  // namespace quib
