/*
 * Turns lists of key and action pairs into one line of centred text and shows it in a label. The
 * label sets its text once, when constructed.
 */
#include "app/ui/shortcut_hint.h"

#include "app/ui/text.h"
#include "app/ui/theme.h"

namespace quib {

ShortcutList testScreenShortcuts() {
    return {{QStringLiteral("R"), QStringLiteral("retry")},
            {QStringLiteral("S"), QStringLiteral("setup")},
            {QStringLiteral("Esc"), QStringLiteral("home/back")}};
}

ShortcutList backOnlyShortcuts() { return {{QStringLiteral("Esc"), QStringLiteral("home")}}; }

QString shortcutHintText(const ShortcutList& items) {
    QStringList parts;
    for (const auto& item : items) parts << item.key + u' ' + item.action;
    // The bullet goes only between parts: a single item has none and an empty list gives an empty
    // text.
    return parts.join(QStringLiteral(" \u2022 "));
}

ShortcutHint::ShortcutHint(ShortcutList items, bool smallPhone, QWidget* parent)
    : QLabel(parent), m_items(std::move(items)) {
    // Reads the member, because the parameter was already moved from.
    setText(shortcutHintText(m_items));
    setAlignment(Qt::AlignCenter);
    setFont(theme::font(14));
    ui::setTextColor(this, theme::white(100));
    // On a small phone the hint shows nothing and takes no space.
    if (smallPhone) setVisible(false);
}

}  // namespace quib
