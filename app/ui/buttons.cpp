#include "app/ui/buttons.h"

#include "app/ui/material_icon.h"

namespace quib::ui {
namespace {

// Buttons take the focus only from Tab, so that the screen keeps its keys.
QPushButton* makeButton(const QString& text, const QString& sheet, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(sheet);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

QPushButton* makeFilledButton(const QString& text, const QString& icon, const theme::FilledButtonStyle& style,
                              QWidget* parent) {
    QPushButton* button = makeButton(text, theme::filledButtonSheet(style), parent);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, style.text));
        button->setIconSize(QSize(style.iconSize, style.iconSize));
    }
    if (style.minHeight > 0) button->setMinimumHeight(style.minHeight);
    if (style.minWidth > 0) button->setMinimumWidth(style.minWidth);
    return button;
}

QPushButton* makeOutlinedButton(const QString& text, QWidget* parent) {
    return makeButton(text, theme::outlinedButtonSheet(), parent);
}

QPushButton* makeTextButton(const QString& text, const QString& icon, QWidget* parent) {
    QPushButton* button = makeButton(text, theme::textButtonSheet(), parent);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, theme::kPrimaryLight));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

}  // namespace quib::ui
