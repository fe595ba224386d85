#pragma once

#include <QLabel>
#include <QString>
#include <vector>

namespace quib {

struct ShortcutItem {
    QString key;
    QString action;
};

using ShortcutList = std::vector<ShortcutItem>;

// The standard lists of the footer.
ShortcutList testScreenShortcuts();  // R retry, S setup, Esc home/back
ShortcutList backOnlyShortcuts();    // Esc home

// "R retry • S setup • Esc home/back"
QString shortcutHintText(const ShortcutList& items);

// One centred line reminding the user of the screen's keys.
class ShortcutHint final : public QLabel {
    Q_OBJECT

public:
    explicit ShortcutHint(ShortcutList items, bool smallPhone = false, QWidget* parent = nullptr);

private:
    ShortcutList m_items;
};

}  // namespace quib
