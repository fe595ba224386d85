/*
 * Implements check rows and chips whose tick belongs to an outside owner. Both hold a
 * CheckBinding, which listens to the button's toggled signal, undoes the change and reports the
 * request through the callback. The owner answers with setShownChecked(), the one path by which a
 * new value stays. Painting reads isChecked() and so shows the owner's value.
 */
#include "app/ui/checkable.h"

#include <QPainter>
#include <QPainterPath>
#include <QScopedValueRollback>

#include "app/ui/buttons.h"
#include "app/ui/material_icon.h"

namespace quib::ui {

CheckBinding::CheckBinding(QAbstractButton& button) : m_button(button) {
    m_button.setCheckable(true);
    // toggled is used instead of clicked because it also fires when the state is changed without a
    // click.
    QObject::connect(&m_button, &QAbstractButton::toggled, &m_button, [this] { onToggled(); });
}

// setChecked() emits toggled at once when the value changes, and m_showing tells onToggled() to
// ignore that signal. The rollback restores the previous flag on leaving, so nested calls work
// too.
void CheckBinding::setShownChecked(bool checked) {
    const QScopedValueRollback showing(m_showing, true);
    m_button.setChecked(checked);
}

// Say the owner's value is false and the user clicks: the button turns true, this sets it back to
// false, and the nested toggled signal is ignored. Then the callback runs. The undo must come
// first, because the owner may call setShownChecked(true) within the callback and a later undo
// would discard that answer.
void CheckBinding::onToggled() {
    if (m_showing) return;
    // Whatever flipped the button, it shows the owner's value again until the owner says otherwise.
    setShownChecked(!m_button.isChecked());
    // A copy: the call may re-render the view that set it.
    if (auto onActivate = m_onActivate) onActivate();
}

CheckRow::CheckRow(const QString& text, const QString& icon, const theme::CheckRowStyle& style, QWidget* parent)
    : QCheckBox(text, parent), m_icon(icon), m_style(style) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Makes Qt repaint the row when the pointer enters or leaves, which the hover fill in
    // paintEvent() depends on.
    setAttribute(Qt::WA_Hover);
    setFont(theme::font(m_style.text));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

namespace {

constexpr int kIndicator = 20;
constexpr int kEdge = 16;
constexpr int kGap = 12;

}  // namespace

// The sum follows the positions in paintEvent(), and the two must change together. With a 20 px
// icon, the icon starts at 16 + 20 + 16 = 52 and the text at 52 + 20 + 12 = 84, with 16 px kept
// free at the right.
QSize CheckRow::sizeHint() const {
    const QFontMetrics metrics(font());
    return {kEdge + kIndicator + kEdge + m_style.iconSize + kGap + metrics.horizontalAdvance(text()) + kEdge,
            m_style.height};
}

void CheckRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool ticked = isChecked();
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::white(isDown() ? 16 : 9));
        painter.drawRoundedRect(area, 12, 12);
    }
    if (hasFocus()) {
        painter.setPen(QPen(m_style.accent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 11, 11);
    }

    const QRectF box(kEdge, (height() - kIndicator) / 2.0, kIndicator, kIndicator);
    if (ticked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_style.accent);
        painter.drawRoundedRect(box, 5, 5);
        QPainterPath tick;
        tick.moveTo(box.left() + 5, box.center().y() + 0.5);
        tick.lineTo(box.left() + 8.5, box.center().y() + 4);
        tick.lineTo(box.right() - 4.5, box.top() + 6);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(theme::white(90), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 px pen is centred on its path, so the 1 px inset makes the outer edge match the
        // filled box and the size does not jump when the row is ticked.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    }

    // Icon and text: brighter when ticked.
    const int iconLeft = kEdge + kIndicator + kEdge;
    const int iconSize = m_style.iconSize;
    materialIcon(m_icon, theme::white(ticked ? 180 : 60))
        .paint(&painter, QRect(iconLeft, (height() - iconSize) / 2, iconSize, iconSize));
    painter.setPen(theme::white(ticked ? 200 : 80));
    painter.setFont(font());
    const QRect textArea(iconLeft + iconSize + kGap, 0, width() - iconLeft - iconSize - kGap - kEdge, height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
}

// Clicking a selected chip does not clear it: the binding restores the tick and still runs the
// callback.
ChoiceChip::ChoiceChip(const QString& text, const theme::ChipStyle& style, QWidget* parent) : QPushButton(parent) {
    // A chip may show a device name, which may hold '&'.
    setLiteralText(this, text);
    setStyleSheet(theme::chipSheet(style));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

}  // namespace quib::ui
