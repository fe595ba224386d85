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

QFont font(const TextStyle& style) {
    QFont result = font(style.pixelSize, style.weight, style.letterSpacing);
    // Roboto's default figures are already of one width; newer Qt can ask for them by name.
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (style.tabular || style.role == TextRole::metric) result.setFeature("tnum", 1);
#endif
    return result;
}

QFont monoFont(int pixelSize) {
    QFont result(QString::fromLatin1(kMonoFontFamily));
    result.setStyleHint(QFont::Monospace);
    result.setFixedPitch(true);
    result.setPixelSize(pixelSize);
    return result;
}

BadgeStyle statusBox(const QColor& outcome) {
    return {withAlpha(outcome, 230), withAlpha(outcome, 25), withAlpha(outcome, 80), 10, 12, 14};
}

BadgeStyle outlinePill(const QColor& outline) { return {Qt::white, white(8), outline, 16, 6, 14}; }

BadgeStyle tintedBadge(const QColor& color) { return {color, withAlpha(color, 35), withAlpha(color, 140), 14, 6, 18}; }

QString filledButtonSheet(const FilledButtonStyle& style) {
    return QStringLiteral(
               "QPushButton { background: %1; color: %2; border: none; border-radius: %7px;"
               " padding: %8px %9px %8px %10px; font-size: %11px; font-weight: 600; letter-spacing: 1px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:pressed { background: %4; }"
               "QPushButton:disabled { background: %5; color: %6; }")
        .arg(css(style.background), css(style.text), css(style.background.lighter(112)),
             css(style.background.darker(115)), css(white(30)), css(white(90)))
        .arg(style.radius)
        .arg(style.paddingV)
        .arg(style.paddingRight)
        .arg(style.paddingLeft)
        .arg(style.fontPixelSize);
}

QString busyButtonSheet(const FilledButtonStyle& style) {
    // The later rule wins over the plain disabled look.
    return filledButtonSheet(style) + QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
                                          .arg(css(withAlpha(style.background, 110)), css(style.text));
}

QString outlinedButtonSheet() {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 17px;"
               " min-height: 22px; padding: 6px 18px; font-size: 14px; font-weight: 500; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:pressed { background: %4; }"
               "QPushButton:focus { border-color: %1; }")
        .arg(css(kPrimaryLight), css(kOutline), css(white(14)), css(white(28)));
}

QString textButtonSheet() {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: none;"
               " border-radius: 18px; padding: 8px 18px; font-size: 14px; font-weight: 500; }"
               "QPushButton:hover { background: %2; }"
               "QPushButton:pressed { background: %3; }")
        .arg(css(kPrimaryLight), css(white(14)), css(white(28)));
}

QString linkButtonSheet() {
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: none;"
               " padding: 2px 0px; font-size: 14px; font-weight: 500; text-align: left; }"
               "QPushButton:hover, QPushButton:focus { text-decoration: underline; }"
               "QPushButton:pressed { color: %2; }")
        .arg(css(kPrimaryLight), css(Qt::white));
}

QString chipSheet(const ChipStyle& style) {
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: 17px;"
               " padding: 7px 20px; font-size: 14px; font-weight: 500; min-width: 36px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:checked { background: %4; color: %9; border-color: %4; font-weight: 600; }"
               "QPushButton:disabled { color: %5; background: %6; }"
               "QPushButton:checked:disabled { background: %7; color: %8; border-color: %7; }")
        .arg(css(white(16)), css(white(28)), css(white(30)), css(style.accent), css(white(70)), css(white(8)),
             css(withAlpha(style.accent, 90)), css(withAlpha(style.selectedText, 150)), css(style.selectedText));
}

QString cardSheet(const QString& objectName, const CardStyle& style) {
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(objectName, css(style.background), css(style.border))
        .arg(style.radius);
}

QString listSheet() {
    return cardSheet(QStringLiteral("listRow"), kListRow) +
           QStringLiteral(
               "QLabel#listRowTitle { color: %1; background: transparent; }"
               "QLabel#listRowText { color: %2; background: transparent; }"
               "QLabel#listRowValues { color: %3; background: transparent; }"
               "QLabel#listRowProblem { color: %4; background: transparent; }"
               "QPushButton#listRowButton { background: transparent; color: %5; border: none;"
               " border-radius: 18px; padding: 8px 18px; font-size: 14px; font-weight: 500; }"
               "QPushButton#listRowButton:hover { background: %6; }"
               "QPushButton#listRowButton:pressed { background: %7; }"
               "QPushButton#listRowButton:disabled { color: %8; }")
               .arg(css(Qt::white), css(white(120)), css(white(160)), css(withAlpha(kError, 230)), css(kPrimaryLight),
                    css(white(14)), css(white(28)), css(white(60)));
}

QString badgeSheet(const BadgeStyle& style) {
    return QStringLiteral(
               "QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: %4px;"
               " padding: %5px %6px; }")
        .arg(css(style.text), css(style.fill), css(style.border))
        .arg(style.radius)
        .arg(style.paddingV)
        .arg(style.paddingH);
}

QString dropDownSheet() {
    return QStringLiteral(
               "QComboBox { background: %1; color: white; border: 1px solid %2; border-radius: 10px;"
               " padding: 0 40px 0 14px; combobox-popup: 0; }"
               "QComboBox:hover { border-color: %3; background: %4; }"
               "QComboBox:focus { border-color: %5; }"
               "QComboBox:on { border-color: %5; }"
               "QComboBox::drop-down { border: none; width: 36px; }"
               "QComboBox::down-arrow { image: none; width: 0; height: 0; }"
               "QComboBox QAbstractItemView { background: %1; color: white; border: 1px solid %2;"
               " padding: 4px; outline: 0; selection-background-color: %6; }"
               "QComboBox QAbstractItemView::item { min-height: 36px; padding: 0 10px; border-radius: 6px; }"
               "QComboBox QAbstractItemView::item:hover { background: %7; }"
               "QComboBox QAbstractItemView::item:selected { background: %6; color: white; }")
               .arg(css(kSurfaceHigh), css(kOutline), css(white(110)), css(kSurfaceHover), css(kSeed),
                    css(withAlpha(kSeed, 90)), css(white(16))) +
           scrollBarSheet();
}

QString scrollBarSheet() {
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
               "QScrollBar::handle:vertical:hover { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
        .arg(css(white(40)), css(white(80)));
}

QString toolTipSheet() {
    return QStringLiteral("QToolTip { background: %1; color: white; border: 1px solid %2; padding: 4px; }")
        .arg(css(kSurfaceHigh), css(kOutline));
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
}

}  // namespace quib::theme
