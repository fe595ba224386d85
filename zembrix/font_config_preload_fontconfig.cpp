#include <fontconfig/fontconfig.h>

#include "zembrix/font_config_preload.h"

namespace zembrix {

// Parses the configuration files and maps the font caches; the toolkit's own call then
// finds them loaded and returns at once.
FontConfigPreload::FontConfigPreload() : m_thread([] { FcInit(); }) {}

}  // namespace zembrix
