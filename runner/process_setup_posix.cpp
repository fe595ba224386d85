#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include "runner/process_setup.h"
#include "runner/window_geometry.h"

namespace quib::runner {

// Standard output and error already reach the terminal that started the process.
void prepareProcess() {}
void finishProcess() {}

QStringList applicationArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int primaryScreenWidthPixels() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return 0;
    return toDevicePixels(primary->geometry().width(), primary->devicePixelRatio());
}

}  // namespace quib::runner
