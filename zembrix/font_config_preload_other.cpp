#include "zembrix/font_config_preload.h"

namespace zembrix {

// The toolkit reads the system's fonts itself here, quickly enough at first use.
struct FontConfigPreload::Loader {};

FontConfigPreload::FontConfigPreload() = default;

FontConfigPreload::~FontConfigPreload() = default;

void FontConfigPreload::wait() {}

}  // namespace zembrix
