#include "app/main/app_main.h"

#include <QApplication>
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
#include "zembrix/startup_steps.h"
#include "zembrix/window_manager.h"

namespace quib {
namespace {

void reportRegistrationFailure(const char* service, const QString& error) {
    zembrix::printLine(QStringLiteral("Failed to register %1: %2").arg(QLatin1String(service), error));
}

// Checks the platform services the screens reach (version information, per-user
// directories). A failure of one is reported and does not stop the others.
void checkPlatformServices() {
    if (zembrix::applicationVersion().isEmpty()) {
        reportRegistrationFailure("version information", QStringLiteral("the version text is empty"));
    }
    try {
        zembrix::applicationDataDirectory();
    } catch (const std::exception& error) {
        reportRegistrationFailure("per-user directories", QString::fromUtf8(error.what()));
    }
}

}  // namespace

void main(zembrix::Engine& engine, const QStringList& arguments) { main(engine, arguments, {}); }

void main(zembrix::Engine& engine, const QStringList& /*arguments*/, const std::function<void(AppServices&)>& adjust) {
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) theme::apply(*application);
    zembrix::startup_steps::mark("theme applied");

    AppServices services;
    services.stopwatch = &engine.stopwatch();
    services.pressArrivals = &engine.pressArrivals();
    services.scheduler = &engine.scheduler();
    services.frameTimings = &engine.frameTimings();
    services.makeRandom = [] { return std::make_unique<zembrix::SystemRandom>(); };
    services.platform = engine.platformInfo();
    checkPlatformServices();
    zembrix::startup_steps::mark("platform services checked");

    zembrix::WindowManager& windows = engine.windowManager();
    windows.ensureInitialized();
    prepareWindow(windows);
    zembrix::startup_steps::mark("native window created");

    zembrix::printLine(QStringLiteral("Initializing SQLite database factory"));
    // One of each service for the process, all owned by the root widget, which lets them
    // go after its screens. The settings store and the history share one provider, which
    // starts SQLite and opens its file on its worker thread at the first request (the
    // home screen makes none); the audio engine loads SDL and opens its device when a
    // screen starts it.
    OwnedAppServices owned;
    owned.urlLauncher = std::make_unique<zembrix::DesktopUrlLauncher>();
    auto userData = std::make_shared<UserDataStore>();
    owned.settings = userData;
    owned.history = userData;
    zembrix::startup_steps::mark("settings store created");
    owned.audio = std::make_unique<zembrix::SdlAudioEngine>();
    zembrix::startup_steps::mark("audio engine created");
    owned.http = std::make_unique<zembrix::NetworkHttpClient>(engine.scheduler());
    zembrix::startup_steps::mark("HTTP client created");
    owned.rawMouse = std::make_unique<RawMouseService>(engine.messageBus().appSide(), engine.stopwatch());
    zembrix::startup_steps::mark("raw mouse service created");
    services.urlLauncher = owned.urlLauncher.get();
    services.settings = owned.settings.get();
    services.history = owned.history.get();
    services.audio = owned.audio.get();
    services.http = owned.http.get();
    services.rawMouse = owned.rawMouse.get();
    if (adjust) adjust(services);
    engine.setRootWidget(new QuibApp(std::move(services), std::move(owned)));
    zembrix::startup_steps::mark("home screen built");
}

}  // namespace quib
