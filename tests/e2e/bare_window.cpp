// The floor for start-up figures: a Qt window that does only what quib's first frame
// shows at the least, a window of quib's start size filled with quib's background, and
// nothing else (startup_figures starts it alternately with quib).
#include <QApplication>
#include <QPalette>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(0x0D0D1A));
    window.setPalette(palette);
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
