#include <QApplication>
#include <cstdlib>

#include "app/main/app_main.h"
#include "runner/process_setup.h"
#include "runner/termination_signals.h"
#include "runner/window_geometry.h"
#include "runner/zembrix_window.h"
#include "zembrix/console.h"
#include "zembrix/font_config_preload.h"
#include "zembrix/startup_steps.h"

namespace {

// Qt ends the process on a fatal error (no display to connect to, no platform
// plug-in). quib reports such a failure to create its window with exit code 1.
void handleQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    zembrix::printError(message);
    if (type == QtFatalMsg) {
        zembrix::printError(QStringLiteral("quib: cannot create the main window"));
        std::_Exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    zembrix::startup_steps::mark("main entered");
    // Read while the application connects to the display; needed by the first text.
    zembrix::FontConfigPreload fontConfig;
    quib::runner::prepareProcess();
    const QtMessageHandler previousHandler = qInstallMessageHandler(handleQtMessage);

    QApplication application(argc, argv);
    zembrix::startup_steps::mark("application created");
    fontConfig.wait();
    zembrix::startup_steps::mark("font configuration read");
    qInstallMessageHandler(previousHandler);
    QApplication::setApplicationName(QStringLiteral("quib"));
    QApplication::setOrganizationName(QStringLiteral("Zarvo"));
    QApplication::setApplicationVersion(QStringLiteral(QUIB_VERSION_TEXT));
    // A quit asked for from outside still closes the window properly (and so ends a raw capture).
    quib::runner::quitOnTerminationRequests();

    int exitCode = 0;
    {
        quib::runner::ZembrixWindow window;
        zembrix::startup_steps::mark("main window created");
        window.setWindowTitle(QStringLiteral("quib"));
        window.resize(quib::runner::kInitialWindowWidth, quib::runner::kInitialWindowHeight);
        const int primaryWidth = quib::runner::primaryScreenWidthPixels();
        const auto origin =
            quib::runner::initialWindowOrigin(primaryWidth > 0 ? primaryWidth : quib::runner::kInitialWindowWidth);
        window.move(origin.x, origin.y);

        quib::main(window.engine(), quib::runner::applicationArguments(argc, argv));
        zembrix::startup_steps::mark("app started");
        exitCode = QApplication::exec();
    }
    quib::runner::finishProcess();
    return exitCode;
}
