#include <fontconfig/fontconfig.h>

#include <thread>

#include "zembrix/font_config_preload.h"

namespace zembrix {

struct FontConfigPreload::Loader {
    // Parses the configuration files and maps the font caches; the toolkit's own call
    // finds them loaded and returns at once.
    std::thread thread{[] { FcInit(); }};
};

FontConfigPreload::FontConfigPreload() : m_loader(std::make_unique<Loader>()) {}

FontConfigPreload::~FontConfigPreload() { wait(); }

void FontConfigPreload::wait() {
    if (m_loader && m_loader->thread.joinable()) m_loader->thread.join();
}

}  // namespace zembrix
