/*
 * Styles a combo box for a dark look through one style sheet and draws its arrow by hand. The
 * sheet removes the built-in arrow and reserves room at the right edge, and paintEvent puts a
 * chevron there. The two depend on the same measures, so a change to the padding or the arrow's
 * place has to consider both.
 */
#include "app/pages/settings/drop_down.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "app/ui/theme.h"

namespace quib::settings {

DropDown::DropDown(const QString& accessibleName, QWidget* parent) : QComboBox(parent) {
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumHeight(44);
    setFont(theme::font(15));
    // A styled delegate lets the style sheet lay out the entries of the open list.
    auto* list = new QListView(this);
    setView(list);
    setItemDelegate(new QStyledItemDelegate(this));
    // The colours fill %1 to %7 in argument order; %1 and %2 serve both the closed box and its
    // open list. Setting combobox-popup to 0 asks for a plain list instead of a menu-like popup.
    setStyleSheet(QStringLiteral(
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
                      .arg(theme::css(theme::kSurfaceHigh), theme::css(theme::kOutline), theme::css(theme::white(110)),
                           theme::css(QColor::fromRgba(0xFF25254A)), theme::css(theme::kSeed),
                           theme::css(QColor(0x6C, 0x63, 0xFF, 90)), theme::css(theme::white(16))));
}

void DropDown::paintEvent(QPaintEvent* event) {
    // The base class paints first, so that its background does not cover the chevron.
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In a box 200 wide and 44 high the centre is (178, 22) and the chevron's points span x 173 to
    // 183, clear of the text, which the 40 px padding ends by 160.
    const QPointF centre(width() - 22.0, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-5, -2.5));
    chevron.lineTo(centre + QPointF(0, 2.5));
    chevron.lineTo(centre + QPointF(5, -2.5));
    painter.setPen(QPen(theme::kPrimaryLight, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}

}  // namespace quib::settings
