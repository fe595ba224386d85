#pragma once

#include <QString>

namespace zembrix {

// The file of an installed font of this family in a format that opens without unpacking
// (TrueType or OpenType), or an empty text where there is none or the system has no
// font configuration to ask.
QString uncompressedFontFile(const QString& family);

}  // namespace zembrix
