#include "app/pages/interim/interim_page.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/screen_scaffold.h"
#include "app/ui/theme.h"

namespace quib {

InterimPage::InterimPage(zembrix::Navigator& navigator, const AppServices& services, const QString& title,
                         ShortcutList shortcuts, QWidget* parent)
    : Screen(navigator, parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->addStretch(1);
    auto* heading = new QLabel(title, content);
    heading->setFont(theme::font(32, QFont::Bold, 1.0));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* note = new QLabel(QStringLiteral("Coming soon"), content);
    note->setFont(theme::font(16));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::white(150))));
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    column->addSpacing(24);
    auto* back = new QPushButton(QStringLiteral("Back to Home"), content);
    back->setStyleSheet(theme::outlinedButtonStyle());
    back->setFocusPolicy(Qt::TabFocus);
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    addBodyWithFooter(*this, content, *services.frameTimings, std::move(shortcuts), services.platform.isSmallPhone());
}

}  // namespace quib
