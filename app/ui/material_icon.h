#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace quib {

// An icon drawn from a glyph of the Material Icons font (by its ligature name,
// such as "timer"). The name never becomes text of the control that shows it.
// When the font is missing a plain round mark is drawn instead.
QIcon materialIcon(const QString& name, const QColor& color);

bool materialIconFontAvailable();

// The names whose glyphs are drawn straight from the font file, by code point.
QStringList materialIconsByCodePoint();

}  // namespace quib
