/*
 * Builds the labels, accent button and chip style sheet of the polling screen. All colours go into
 * style sheet text through theme::css, with kAccent as the one accent.
 */
#include "app/pages/polling/polling_style.h"

#include <QLabel>
#include <QPushButton>

#include "app/ui/material_icon.h"
#include "app/ui/theme.h"

namespace quib::polling {

QLabel* makeLabel(const QString& text, int pixelSize, int weight, const QColor& color, double letterSpacing) {
    auto* label = new QLabel(text);
    label->setFont(theme::font(pixelSize, static_cast<QFont::Weight>(weight), letterSpacing));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color)));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton* makeAccentButton(const QString& text, const QString& iconName) {
    auto* button = new QPushButton(text);
    if (!iconName.isEmpty()) {
        button->setIcon(materialIcon(iconName, Qt::black));
        button->setIconSize(QSize(20, 20));
    }
    // The extra rule comes after the theme's, so with equal specificity its padding and radius
    // win. The 24 px radius is half the 48 px minimum height, which gives round ends at that
    // height.
    button->setStyleSheet(theme::filledButtonStyle(kAccent, Qt::black) +
                          QStringLiteral("QPushButton { padding: 12px 32px; border-radius: 24px; font-size: 15px; }"));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    button->setMinimumHeight(48);
    return button;
}

QString chipStyle() {
    // The numbered places are filled in argument order, and %4 and %7 are each used twice. Rule
    // order matters: :checked follows :hover, so a checked chip keeps the accent under the
    // pointer, and :checked:disabled comes last to win over both states alone.
    return QStringLiteral(
               "QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: 17px;"
               " padding: 7px 20px; font-size: 14px; font-weight: 500; min-width: 36px; }"
               "QPushButton:hover { background: %3; }"
               "QPushButton:checked { background: %4; color: black; border-color: %4; font-weight: 600; }"
               "QPushButton:disabled { color: %5; background: %6; }"
               "QPushButton:checked:disabled { background: %7; color: %8; border-color: %7; }")
        .arg(theme::css(theme::white(16)), theme::css(theme::white(28)), theme::css(theme::white(30)),
             theme::css(kAccent), theme::css(theme::white(70)), theme::css(theme::white(8)),
             theme::css(QColor(0, 229, 255, 90)), theme::css(QColor(0, 0, 0, 150)));
}

}  // namespace quib::polling
