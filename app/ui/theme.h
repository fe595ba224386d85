#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace quib::theme {

// Colours are ARGB, as the screens name them.
inline const QColor kSeed = QColor::fromRgba(0xFF6C63FF);
inline const QColor kBackground = QColor::fromRgba(0xFF0D0D1A);
inline const QColor kSurface = QColor::fromRgba(0xFF161628);
inline const QColor kSurfaceHigh = QColor::fromRgba(0xFF1F1F36);
inline const QColor kOutline = QColor::fromRgba(0x3DFFFFFF);
inline const QColor kPrimaryLight = QColor::fromRgba(0xFFC6C2FF);
inline const QColor kAccentPink = QColor::fromRgba(0xFFE040FB);
inline const QColor kSuccess = QColor::fromRgba(0xFF00E676);
inline const QColor kError = QColor::fromRgba(0xFFFF5252);

inline constexpr const char* kFontFamily = "Roboto";
inline constexpr const char* kMonoFontFamily = "DejaVu Sans Mono";

// White with the given alpha (0..255).
inline QColor white(int alpha) { return QColor(255, 255, 255, alpha); }
// "rgba(r, g, b, a)" for style sheets.
QString css(const QColor& color);

// A font of the app's family at a pixel size.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, double letterSpacing = 0.0);
QFont monoFont(int pixelSize);

// Palette, default font and the shared style sheet of buttons, lists and check boxes.
void apply(QApplication& application);

// Style sheets shared by several screens.
QString outlinedButtonStyle();
QString filledButtonStyle(const QColor& background, const QColor& text);

}  // namespace quib::theme
