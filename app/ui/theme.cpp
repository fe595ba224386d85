#include "app/ui/theme.h"

#include <QApplication>
#include <QPalette>

namespace quib::theme {

QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QFont font(int pixelSize, QFont::Weight weight, double letterSpacing) {
    QFont result(QString::fromLatin1(kFontFamily));
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    if (letterSpacing != 0.0) result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

QFont monoFont(int pixelSize) {
    QFont result(QString::fromLatin1(kMonoFontFamily));
    result.setStyleHint(QFont::Monospace);
    result.setFixedPitch(true);
    result.setPixelSize(pixelSize);
    return result;
}

QString outlinedButtonStyle() {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 17px;"
               " min-height: 22px; padding: 6px 18px; font-size: 14px; font-weight: 500; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:pressed { background: %4; }"
               "QPushButton:focus { border-color: %1; }")
        .arg(css(kPrimaryLight), css(kOutline), css(white(14)), css(white(28)));
}

QString filledButtonStyle(const QColor& background, const QColor& text) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: 20px; padding: 10px 20px;"
               " font-size: 14px; font-weight: 600; letter-spacing: 1px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:pressed { background: %4; }"
               "QPushButton:disabled { background: %5; color: %6; }")
        .arg(css(background), css(text), css(background.lighter(112)), css(background.darker(115)),
             css(white(30)), css(white(90)));
}

void apply(QApplication& application) {
    QPalette palette;
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, kSurface);
    palette.setColor(QPalette::AlternateBase, kSurfaceHigh);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, kSurfaceHigh);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, kSeed);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, kSurfaceHigh);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, white(120));
    palette.setColor(QPalette::Disabled, QPalette::Text, white(90));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, white(90));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, white(90));
    application.setPalette(palette);
    application.setFont(font(14));
    application.setStyleSheet(QStringLiteral(
        "QScrollArea { background: transparent; border: none; }"
        "QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
        "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
        "QScrollBar::handle:vertical:hover { background: %2; }"
        "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QToolTip { background: %3; color: white; border: 1px solid %4; padding: 4px; }")
        .arg(css(white(40)), css(white(80)), css(kSurfaceHigh), css(kOutline)));
}

}  // namespace quib::theme
