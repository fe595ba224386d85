/*
 * Builds a placeholder screen: a title, a fixed notice and a button that calls goBack(), centred
 * in the body above the shared footer. The caller supplies the title and the shortcuts for the
 * footer, and nothing changes after construction.
 */
#include "app/pages/interim/interim_page.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/text.h"

namespace quib {

InterimPage::InterimPage(zembrix::Navigator& navigator, const AppServices& services, const QString& title,
                         ShortcutList shortcuts, QWidget* parent)
    : Screen(navigator, parent) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    // This stretch and the equal one at the end share the spare height, which keeps the block
    // vertically centred.
    column->addStretch(1);
    column->addWidget(ui::makeText(title, theme::text::kPlaceholderTitle, content, Qt::AlignCenter));
    column->addWidget(ui::makeText(QStringLiteral("Coming soon"), theme::text::kDescription, content, Qt::AlignCenter));
    column->addSpacing(24);
    QPushButton* back = ui::makeOutlinedButton(QStringLiteral("Back to Home"), content);
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The shortcut list is moved because this is its last use; frameTimings is dereferenced, so it
    // must not be null.
    addBodyWithFooter(*this, content, *services.frameTimings, std::move(shortcuts), services.platform.isSmallPhone());
}

}  // namespace quib
