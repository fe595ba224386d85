/*
 * Sizes and paints push buttons from a ButtonLook, and builds the kit's variants by choosing a
 * look for each. setLook() stores the look and its font; sizeHint() and paintEvent() then both
 * work from m_look, the widget's font and borderWidth(). Those two must agree on padding, frame
 * and icon spacing, or text is cut off or sits off centre. BusyButton adds a state in which the
 * label gives way to an indicator.
 */
#include "app/ui/buttons.h"

#include <QPainter>

#include <algorithm>

#include "app/ui/busy_indicator.h"
#include "app/ui/material_icon.h"
#include "app/ui/surface.h"

namespace quib::ui {
namespace {

// The room between the icon and the text that the size counts; the text is drawn half of
// it after the icon, as in the toolkit's own buttons.
constexpr int kIconSpacing = 4;

// An invalid colour in a look means "same as the plain one". The result refers to one of the
// arguments and must not outlive it.
const QColor& orPlain(const QColor& color, const QColor& plain) { return color.isValid() ? color : plain; }

}  // namespace

Button::Button(const QString& text, const theme::ButtonLook& look, QWidget* parent) : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setLook(look);
}

// The font is set first because sizeHint() measures with the widget's font. updateGeometry() then
// makes the parent layout ask for the new size.
void Button::setLook(const theme::ButtonLook& look) {
    m_look = look;
    setFont(lookFont(false));
    updateGeometry();
    update();
}

QFont Button::lookFont(bool underlined) const {
    QFont result = theme::font(m_look.fontPixelSize, m_look.weight, m_look.letterSpacing);
    result.setUnderline(underlined);
    return result;
}

// A border that shows only with focus is counted all the time, so the button does not change size
// when focus comes or goes.
int Button::borderWidth() const { return isDrawn(m_look.border) || isDrawn(m_look.focusBorder) ? 1 : 0; }

QSize Button::sizeHint() const {
    int width = 0;
    int height = 0;
    if (!icon().isNull()) {
        width += iconSize().width() + kIconSpacing;
        height = iconSize().height();
    }
    // An empty button without an icon keeps the room of a short word.
    const bool empty = text().isEmpty();
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, empty ? QStringLiteral("XXXX") : text());
    // With an icon, an empty text adds nothing to the width or height; the placeholder's size
    // counts only when there is no icon either.
    if (!empty || width == 0) width += textSize.width();
    if (!empty || height == 0) height = std::max(height, textSize.height());
    height = std::max(height, m_look.minContentHeight);
    const int frame = 2 * borderWidth();
    return {width + m_look.padding.left() + m_look.padding.right() + frame,
            height + m_look.padding.top() + m_look.padding.bottom() + frame};
}

// Layouts may not squeeze the button below its full icon and text.
QSize Button::minimumSizeHint() const { return sizeHint(); }

bool Button::event(QEvent* event) {
    // Hover changes the fill (and a link's underline).
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) update();
    return QPushButton::event(event);
}

void Button::paintEvent(QPaintEvent*) {
    const bool enabled = isEnabled();
    const bool pressed = enabled && isDown();
    const bool hovered = enabled && underMouse();
    const bool focused = hasFocus();

    // Disabled wins over pressed, and pressed over hovered. A disabled button shows neither of the
    // other two, since both flags require it to be enabled.
    const QColor& fill = !enabled  ? m_look.disabledFill
                         : pressed ? m_look.pressedFill
                         : hovered ? m_look.hoverFill
                                   : m_look.fill;
    const QColor& border = focused && isDrawn(m_look.focusBorder) ? m_look.focusBorder : m_look.border;
    QPainter painter(this);
    paintRoundedSurface(painter, rect(), m_look.radius, fill, border);

    const int frame = borderWidth();
    // What is left inside padding and frame is the same room that sizeHint() added around the
    // content.
    QRect content = rect().marginsRemoved(m_look.padding).adjusted(frame, frame, -frame, -frame);
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic;
    if (!icon().isNull()) {
        // Icon and text are centred together; the text follows the icon.
        const QIcon::Mode mode = !enabled ? QIcon::Disabled : focused ? QIcon::Active : QIcon::Normal;
        const QPixmap pixmap =
            icon().pixmap(iconSize(), devicePixelRatio(), mode, isChecked() ? QIcon::On : QIcon::Off);
        const QSize iconSide = pixmap.deviceIndependentSize().toSize();
        // For example, an 18 px icon and 60 px text make a group of 18 + 60 + 4 = 82. In content
        // 100 px wide starting at x = 10, the icon starts at 10 + 9 = 19.
        int groupWidth = iconSide.width();
        if (!text().isEmpty()) groupWidth += fontMetrics().boundingRect(content, flags, text()).width() + kIconSpacing;
        const QRect iconRect(content.x() + (content.width() - groupWidth) / 2,
                             content.y() + (content.height() - iconSide.height()) / 2, iconSide.width(),
                             iconSide.height());
        painter.drawPixmap(iconRect, pixmap);
        // QRect::right() is the last pixel inside the rectangle, hence the + 1. An icon covering
        // 19 to 36 puts the text at 36 + 1 + 2 = 39. Only the left edge moves; the right edge of
        // the content stays.
        content.setLeft(iconRect.right() + 1 + kIconSpacing / 2);
        flags |= Qt::AlignLeft;
    } else {
        flags |= m_look.alignLeft ? Qt::AlignLeft : Qt::AlignHCenter;
    }
    // A button with an icon alone is complete at this point.
    if (text().isEmpty()) return;
    // An underline does not change the advance of the text, so the measurements made with the
    // plain font still hold.
    painter.setFont(lookFont(m_look.underlineOnHoverOrFocus && (hovered || focused)));
    painter.setPen(!enabled  ? orPlain(m_look.disabledText, m_look.text)
                   : pressed ? orPlain(m_look.pressedText, m_look.text)
                             : m_look.text);
    painter.drawText(content, flags, text());
}

Button* makeFilledButton(const QString& text, const QString& icon, const theme::FilledButtonStyle& style,
                         QWidget* parent) {
    auto* button = new Button(text, theme::filledButtonLook(style), parent);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, style.text));
        button->setIconSize(QSize(style.iconSize, style.iconSize));
    }
    // Zero in the style means no explicit minimum, which leaves the size to minimumSizeHint().
    if (style.minHeight > 0) button->setMinimumHeight(style.minHeight);
    if (style.minWidth > 0) button->setMinimumWidth(style.minWidth);
    return button;
}

Button* makeOutlinedButton(const QString& text, QWidget* parent) {
    return new Button(text, theme::outlinedButtonLook(), parent);
}

Button* makeTextButton(const QString& text, const QString& icon, QWidget* parent) {
    auto* button = new Button(text, theme::textButtonLook(), parent);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, theme::kPrimaryLight));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

BusyButton::BusyButton(const QString& text, const theme::FilledButtonStyle& style, QWidget* parent)
    : Button(text, theme::busyButtonLook(style), parent), m_label(text) {
    // Set explicitly because the name would otherwise come from the text, which is empty while the
    // button is busy.
    setAccessibleName(text);
    if (style.minHeight > 0) setMinimumHeight(style.minHeight);
    if (style.minWidth > 0) setMinimumWidth(style.minWidth);
    // The size the label needs, kept while the label is away.
    setMinimumSize(minimumSize().expandedTo(sizeHint()));
    m_indicator = new BusyIndicator(this, style.iconSize, style.text);
    m_indicator->hide();
}

// Does nothing when the state is unchanged. On a real change it also sets the enabled state, so
// leaving the busy state enables the button. The text comes back from m_label, the label given to
// the constructor, so a text set in the meantime is replaced.
void BusyButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    setText(busy ? QString() : m_label);
    setEnabled(!busy);
    m_indicator->setVisible(busy);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    Button::resizeEvent(event);
    // The indicator is in no layout, so it is centred by hand at each resize: 20 px in a button
    // 120 px wide goes to x = 50.
    m_indicator->move((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2);
}

Button* makeLinkButton(const QString& text, QWidget* parent) {
    auto* button = new Button(QString(), theme::linkButtonLook(), parent);
    // The constructor gets an empty text because it would take an '&' in the address as a
    // mnemonic.
    setLiteralText(button, text);
    return button;
}

// Qt draws "&&" as a single '&', so "R&D" is stored as "R&&D". text() therefore returns the
// doubled form, while the accessible name keeps the original.
void setLiteralText(QAbstractButton* button, const QString& text) {
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    button->setText(escaped);
    button->setAccessibleName(text);
}

}  // namespace quib::ui
