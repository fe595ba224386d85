/*
 * Sets up a combo box with the theme's font and style sheet and its own list view, then draws a
 * chevron over whatever the base class paints.
 */
#include "app/ui/drop_down.h"

#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include "app/ui/theme.h"

namespace quib::ui {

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
    // Set after the view, because the combo box passes the delegate on to the view it has at that
    // moment.
    setItemDelegate(new QStyledItemDelegate(this));
    setStyleSheet(theme::dropDownSheet());
}

void DropDown::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 200 by 44 the centre is (178, 22), and the strokes run from x 173 to 183 and from y 19.5
    // to 24.5.
    const QPointF centre(width() - 22.0, height() / 2.0);
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-5, -2.5));
    chevron.lineTo(centre + QPointF(0, 2.5));
    chevron.lineTo(centre + QPointF(5, -2.5));
    painter.setPen(QPen(theme::kPrimaryLight, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}

}  // namespace quib::ui
