#include "app/main/app_main.h"

#include <QApplication>
#include <SQLiteCpp/Database.h>
#include <exception>

#include "app/main/quib_app.h"
#include "app/main/window_preparation.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/services/sqlite_data_service/base.h"
#include "app/ui/theme.h"
#include "zembrix/console.h"
#include "zembrix/engine.h"
#include "zembrix/https_client.h"
#include "zembrix/platform_services.h"
#include "zembrix/sdl_audio_engine.h"
#include "zembrix/window_manager.h"

namespace quib {
namespace {

void reportRegistrationFailure(const char* service, const QString& error) {
    zembrix::printLine(QStringLiteral("Failed to register %1: %2").arg(QLatin1String(service), error));
}

// Registers the platform services the screens reach (version information, per-user
// directories, URL launching). A failure of one is reported and does not stop the others.
void registerPlatformServices(AppServices& services) {
    if (zembrix::applicationVersion().isEmpty()) {
        reportRegistrationFailure("version information", QStringLiteral("the version text is empty"));
    }
    try {
        zembrix::applicationDataDirectory();
    } catch (const std::exception& error) {
        reportRegistrationFailure("per-user directories", QString::fromUtf8(error.what()));
    }
    static zembrix::DesktopUrlLauncher launcher;
    services.urlLauncher = &launcher;
}

}  // namespace

void main(zembrix::Engine& engine, const QStringList& arguments) { main(engine, arguments, {}); }

void main(zembrix::Engine& engine, const QStringList& /*arguments*/, const std::function<void(AppServices&)>& adjust) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) theme::apply(*application);

    AppServices services;
    services.stopwatch = &engine.stopwatch();
    services.scheduler = &engine.scheduler();
    services.frameTimings = &engine.frameTimings();
    services.makeRandom = [] { return std::make_unique<zembrix::SystemRandom>(); };
    services.platform = engine.platformInfo();
    registerPlatformServices(services);

    zembrix::WindowManager& windows = engine.windowManager();
    windows.ensureInitialized();
    prepareWindow(windows);

    zembrix::printLine(QStringLiteral("Initializing SQLite database factory"));
    // Loads the SQLite library once, on this thread, before any store opens a file.
    { SQLite::Database loader(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE); }
    // The process-wide settings store and audio engine; the store opens its file
    // at the first request, the engine its device when a screen starts it.
    services.settings = &sharedSettingsStore();
    services.audio = &zembrix::SdlAudioEngine::shared();
    // HTTPS for the update check; it goes with the root widget, after the screens.
    auto* http = new zembrix::NetworkHttpClient(engine.scheduler());
    services.http = http;

    // One raw mouse service for the process; it lives as long as the root widget.
    auto* rawMouse = new RawMouseService(engine.messageBus().appSide(), engine.stopwatch());
    services.rawMouse = rawMouse;
    if (adjust) adjust(services);
    auto* root = new QuibApp(std::move(services));
    rawMouse->setParent(root);
    QObject::connect(root, &QObject::destroyed, [http] { delete http; });
    engine.setRootWidget(root);
}

}  // namespace quib
