#include "zembrix/font_config_preload.h"

namespace zembrix {

// The toolkit reads the system's fonts itself here, quickly enough at first use.
FontConfigPreload::FontConfigPreload() = default;

}  // namespace zembrix
