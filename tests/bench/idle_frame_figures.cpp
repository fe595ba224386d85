// Prints what the home screen's frame-rate readout shows while the app idles, and
// while the whole window is redrawn continuously. Runs the app as quib does, in a
// real window (needs an X display).
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "app/main/app_main.h"
#include "app/ui/fps_overlay.h"
#include "zembrix/engine_window.h"

namespace {

QString visibleReadout(const QWidget& window) {
    for (const auto* overlay : window.findChildren<quib::FpsOverlay*>()) {
        if (overlay->isVisible()) return overlay->text();
    }
    return QStringLiteral("(no readout)");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral(QUIB_VERSION_TEXT));
    zembrix::EngineWindow window;
    window.setWindowTitle(QStringLiteral("quib"));
    quib::main(window.engine(), {});

    QTimer repaint;
    repaint.setInterval(0);
    QObject::connect(&repaint, &QTimer::timeout, &window, [&window] { window.update(); });

    QTimer::singleShot(3000, &window, [&] {
        std::printf("idle (3 s on the home screen): %s\n", qPrintable(visibleReadout(window)));
        repaint.start();
    });
    QTimer::singleShot(6000, &window, [&] {
        repaint.stop();
        std::printf("whole window redrawn continuously (3 s): %s\n", qPrintable(visibleReadout(window)));
        QApplication::quit();
    });
    return QApplication::exec();
}
