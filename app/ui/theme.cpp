/*
 * Turns the theme's colours and style structs into what Qt consumes: fonts, button and badge
 * looks, style sheet strings and the application palette. Colours enter the sheets through css(),
 * and some looks build on others, so a change to the filled or text button look also reaches the
 * busy or outlined one. The functions share no mutable state, and apply is the one that changes
 * something beyond its return value.
 */
#include "app/ui/theme.h"

#include <QApplication>
#include <QPalette>

namespace quib::theme {

// Alpha is written as 0..255, which Qt style sheets accept, not as the 0..1 of web CSS: kOutline
// becomes "rgba(255, 255, 255, 61)".
QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Sizes are in pixels, not points, and must be above 0. The letter spacing is in pixels too, added
// between letters whatever the font size.
QFont font(int pixelSize, QFont::Weight weight, double letterSpacing) {
    QFont result(QString::fromLatin1(kFontFamily));
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    if (letterSpacing != 0.0) result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    result.setStyleStrategy(QFont::PreferAntialias);
    return result;
}

// The style's colour is not part of the font; a caller has to apply it separately, as
// ui::setTextStyle does.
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
    // The hint steers Qt to another monospace family when the named one is not installed.
    result.setStyleHint(QFont::Monospace);
    result.setFixedPitch(true);
    result.setPixelSize(pixelSize);
    return result;
}

// The closing numbers are radius, paddingV and paddingH in BadgeStyle's field order, so the
// vertical padding comes before the horizontal one.
BadgeStyle statusBox(const QColor& outcome) {
    return {withAlpha(outcome, 230), withAlpha(outcome, 25), withAlpha(outcome, 80), 10, 12, 14};
}

BadgeStyle outlinePill(const QColor& outline) { return {Qt::white, white(8), outline, 16, 6, 14}; }

BadgeStyle tintedBadge(const QColor& color) { return {color, withAlpha(color, 35), withAlpha(color, 140), 14, 6, 18}; }

ButtonLook filledButtonLook(const FilledButtonStyle& style) {
    ButtonLook look;
    look.fill = style.background;
    // lighter() raises the HSV value, and where that is already full, as in kSeed, it lowers the
    // saturation, so the hover fill turns paler. A black background would stay black.
    look.hoverFill = style.background.lighter(112);
    look.pressedFill = style.background.darker(115);
    look.disabledFill = white(30);
    look.text = style.text;
    look.disabledText = white(90);
    look.radius = style.radius;
    // QMargins takes left, top, right, bottom, so paddingV appears twice: kAccentButton gives 24,
    // 12, 32, 12.
    look.padding = QMargins(style.paddingLeft, style.paddingV, style.paddingRight, style.paddingV);
    look.fontPixelSize = style.fontPixelSize;
    look.weight = QFont::DemiBold;
    look.letterSpacing = 1.0;
    return look;
}

ButtonLook busyButtonLook(const FilledButtonStyle& style) {
    ButtonLook look = filledButtonLook(style);
    look.disabledFill = withAlpha(style.background, 110);
    look.disabledText = style.text;
    return look;
}

// pressedText and disabledText stay invalid, which ButtonLook defines as the plain text colour.
ButtonLook textButtonLook() {
    ButtonLook look;
    look.hoverFill = white(14);
    look.pressedFill = white(28);
    look.text = kPrimaryLight;
    look.radius = 18;
    look.padding = QMargins(18, 8, 18, 8);
    return look;
}

ButtonLook outlinedButtonLook() {
    // A text button with an outline, a little less padding above and below.
    ButtonLook look = textButtonLook();
    look.border = kOutline;
    look.focusBorder = kPrimaryLight;
    look.radius = 17;
    look.padding = QMargins(18, 6, 18, 6);
    // With 6 px of padding above and below, 22 makes the button at least 34 px high, so the radius
    // of 17 is exactly half and the ends are round. Change the three together.
    look.minContentHeight = 22;
    return look;
}

// With no fill in any state, a press shows only as white text.
ButtonLook linkButtonLook() {
    ButtonLook look;
    look.text = kPrimaryLight;
    look.pressedText = Qt::white;
    look.padding = QMargins(0, 2, 0, 2);
    look.underlineOnHoverOrFocus = true;
    look.alignLeft = true;
    return look;
}

QString chipSheet(const ChipStyle& style) {
    // Among equally specific rules the last one wins, so :checked stands after :hover and a
    // selected chip keeps its accent under the mouse. The rule for both checked and disabled is
    // more specific and overrides either alone. The selected text colour is %9, out of reading
    // order.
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
    // The first arg() fills %1 to %3 and the second the remaining %4. The widget's object name
    // must equal objectName, or the rule matches nothing.
    return QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: %4px; }")
        .arg(objectName, css(style.background), css(style.border))
        .arg(style.radius);
}

QString listSheet() {
    // The arg() call belongs to the second literal alone, so its numbering starts again at %1, and
    // the finished card rule is joined on afterwards.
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
    // Each chained arg() fills the lowest marker left, so radius, paddingV and paddingH must keep
    // this order. The selector is the bare type, so on a container it would restyle every QLabel
    // inside.
    return QStringLiteral(
               "QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: %4px;"
               " padding: %5px %6px; }")
        .arg(css(style.text), css(style.fill), css(style.border))
        .arg(style.radius)
        .arg(style.paddingV)
        .arg(style.paddingH);
}

QString dropDownSheet() {
    // The right padding of 40px keeps the text clear of the 36px drop-down area. combobox-popup: 0
    // asks for a plain scrolling list instead of a menu-like popup. The selected item's rule
    // follows the hover rule so that a selected row keeps its fill under the mouse.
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
             css(withAlpha(kSeed, 90)), css(white(16)));
}

QString toolTipSheet() {
    // The fill matches the ToolTipBase colour in apply; change both together.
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
    // The calls above name no group and so write the disabled colours too; these overrides have to
    // come after them or they would be lost.
    palette.setColor(QPalette::Disabled, QPalette::Text, white(90));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, white(90));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, white(90));
    application.setPalette(palette);
    application.setFont(font(14));
}

}  // namespace quib::theme
