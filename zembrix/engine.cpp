/*
 * Joins the engine's services to its window, which receives the app's root widget.
 */
#include "zembrix/engine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include "zembrix/engine_window.h"
#include "zembrix/scroll_area_accessibility.h"
#include "zembrix/window_manager.h"

namespace zembrix {

Engine::Engine(EngineWindow& window) : m_window(window), m_windowManager(std::make_unique<QtWindowManager>(window)) {
    // Before any screen exists, so that every scroll area gets the checked interface.
    installScrollAreaAccessibility();
    // m_pressArrivals is declared before m_pressListener, so it is destroyed after the listener
    // that was given it.
    m_pressListener = listenForPresses(m_pressArrivals);
}

// Defined here because deleting through the unique_ptr needs WindowManager as a complete type.
Engine::~Engine() = default;

PlatformInfo Engine::platformInfo() const {
    PlatformInfo info;
    const QString os = QSysInfo::productType();
    if (os == u"android" || os == u"ios") info.kind = PlatformInfo::Kind::phone;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) info.screenSize = screen->size();
    return info;
}

void Engine::setRootWidget(QWidget* root) { m_window.setContent(root); }

}  // namespace zembrix
