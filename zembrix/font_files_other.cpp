#include "zembrix/font_files.h"

namespace zembrix {

// Without fontconfig the toolkit's own font matching is used.
QString uncompressedFontFile(const QString&) { return {}; }

}  // namespace zembrix
