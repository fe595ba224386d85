#pragma once

#include <QPushButton>
#include <QString>

#include "app/ui/theme.h"

namespace quib::ui {

// A push button of the kit: it draws itself from a ButtonLook (fill, border, text and icon
// for each state) and sizes itself to its icon and text plus the look's padding. The focus
// comes only from Tab, so that the screen keeps its keys.
class Button : public QPushButton {
    Q_OBJECT

public:
    Button(const QString& text, const theme::ButtonLook& look, QWidget* parent = nullptr);
    const theme::ButtonLook& look() const { return m_look; }
    void setLook(const theme::ButtonLook& look);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont lookFont(bool underlined) const;
    int borderWidth() const;

    theme::ButtonLook m_look;
};

// A filled, rounded button; a Material icon in front of the text unless icon is empty.
Button* makeFilledButton(const QString& text, const QString& icon, const theme::FilledButtonStyle& style,
                         QWidget* parent = nullptr);
// A transparent button with a thin outline in the light accent.
Button* makeOutlinedButton(const QString& text, QWidget* parent = nullptr);
// A borderless button in the light accent, with an optional icon.
Button* makeTextButton(const QString& text, const QString& icon, QWidget* parent = nullptr);

class BusyIndicator;

// A filled button that shows a small busy indicator instead of its label while the work it
// started runs. It is disabled meanwhile and keeps its size; its accessible name stays its label.
class BusyButton final : public Button {
    Q_OBJECT

public:
    BusyButton(const QString& text, const theme::FilledButtonStyle& style, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    BusyIndicator* indicator() const { return m_indicator; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_label;
    BusyIndicator* m_indicator = nullptr;
    bool m_busy = false;
};

// An address shown inside running text (an e-mail address, a web page); its accessible
// name is the address as shown.
Button* makeLinkButton(const QString& text, QWidget* parent = nullptr);
// Shows `text` on a button character for character: an '&' is drawn as itself instead of
// becoming a keyboard mnemonic, so the button has no Alt shortcut. The accessible name is `text`.
void setLiteralText(QAbstractButton* button, const QString& text);

}  // namespace quib::ui
