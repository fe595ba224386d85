#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;

namespace quib::polling {

// The polling screen's accent, and the orange of its warnings.
inline const QColor kAccent = QColor::fromRgba(0xFF00E5FF);
inline const QColor kWarning = QColor::fromRgba(0xFFFFA726);

// A label in the app's font with a colour; its accessible name is its text.
QLabel* makeLabel(const QString& text, int pixelSize, int weight, const QColor& color, double letterSpacing = 0.0);
// A filled accent button with black text and, unless iconName is empty, a Material icon.
QPushButton* makeAccentButton(const QString& text, const QString& iconName);
// Style of a choice chip: selected = accent with black text, otherwise white on a faint background.
QString chipStyle();

}  // namespace quib::polling
