#pragma once

#include <QPushButton>
#include <QString>

#include "app/ui/theme.h"

namespace quib::ui {

// A filled, rounded button; a Material icon in front of the text unless icon is empty.
QPushButton* makeFilledButton(const QString& text, const QString& icon, const theme::FilledButtonStyle& style,
                              QWidget* parent = nullptr);
// A transparent button with a thin outline in the light accent.
QPushButton* makeOutlinedButton(const QString& text, QWidget* parent = nullptr);
// A borderless button in the light accent, with an optional icon.
QPushButton* makeTextButton(const QString& text, const QString& icon, QWidget* parent = nullptr);

}  // namespace quib::ui
