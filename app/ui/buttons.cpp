#include "app/ui/buttons.h"

#include "app/ui/busy_indicator.h"
#include "app/ui/material_icon.h"

namespace quib::ui {
namespace {

// Buttons take the focus only from Tab, so that the screen keeps its keys.
QPushButton* makeButton(const QString& text, const QString& sheet, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setStyleSheet(sheet);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

QPushButton* makeFilledButton(const QString& text, const QString& icon, const theme::FilledButtonStyle& style,
                              QWidget* parent) {
    QPushButton* button = makeButton(text, theme::filledButtonSheet(style), parent);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, style.text));
        button->setIconSize(QSize(style.iconSize, style.iconSize));
    }
    if (style.minHeight > 0) button->setMinimumHeight(style.minHeight);
    if (style.minWidth > 0) button->setMinimumWidth(style.minWidth);
    return button;
}

void setFilledButtonStyle(QPushButton* button, const theme::FilledButtonStyle& style) {
    const QString sheet = theme::filledButtonSheet(style);
    if (button->styleSheet() != sheet) button->setStyleSheet(sheet);
}

QPushButton* makeOutlinedButton(const QString& text, QWidget* parent) {
    return makeButton(text, theme::outlinedButtonSheet(), parent);
}

QPushButton* makeTextButton(const QString& text, const QString& icon, QWidget* parent) {
    QPushButton* button = makeButton(text, theme::textButtonSheet(), parent);
    if (!icon.isEmpty()) {
        button->setIcon(materialIcon(icon, theme::kPrimaryLight));
        button->setIconSize(QSize(18, 18));
    }
    return button;
}

BusyButton::BusyButton(const QString& text, const theme::FilledButtonStyle& style, QWidget* parent)
    : QPushButton(text, parent), m_label(text) {
    setStyleSheet(theme::busyButtonSheet(style));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(text);
    if (style.minHeight > 0) setMinimumHeight(style.minHeight);
    if (style.minWidth > 0) setMinimumWidth(style.minWidth);
    // The size the label needs, kept while the label is away.
    ensurePolished();
    setMinimumSize(minimumSize().expandedTo(sizeHint()));
    m_indicator = new BusyIndicator(this, style.iconSize, style.text);
    m_indicator->hide();
}

void BusyButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    setText(busy ? QString() : m_label);
    setEnabled(!busy);
    m_indicator->setVisible(busy);
}

void BusyButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    m_indicator->move((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2);
}

QPushButton* makeLinkButton(const QString& text, QWidget* parent) {
    QPushButton* button = makeButton(QString(), theme::linkButtonSheet(), parent);
    setLiteralText(button, text);
    return button;
}

void setLiteralText(QAbstractButton* button, const QString& text) {
    QString escaped = text;
    escaped.replace(u'&', QStringLiteral("&&"));
    button->setText(escaped);
    button->setAccessibleName(text);
}

}  // namespace quib::ui
