#pragma once

#include <QCheckBox>
#include <QPushButton>
#include <functional>

#include "app/ui/theme.h"

namespace quib::ui {

// Ties a checkable button to the state that owns its value. The button shows only
// what the owner last gave setShownChecked. A click, Space, or a toggle or press from
// assistive technology changes nothing by itself: each asks the owner once through
// onActivate, and the owner's state answers with setShownChecked (or keeps its value).
class CheckBinding {
public:
    explicit CheckBinding(QAbstractButton& button);
    CheckBinding(const CheckBinding&) = delete;
    CheckBinding& operator=(const CheckBinding&) = delete;

    void setOnActivate(std::function<void()> onActivate) { m_onActivate = std::move(onActivate); }
    void setShownChecked(bool checked);

private:
    void onToggled();

    QAbstractButton& m_button;
    std::function<void()> m_onActivate;
    bool m_showing = false;
};

// A row with a check box, an icon and a text; clicking anywhere on it activates it.
// A ticked row draws its icon at alpha 180 and its text at 200, an unticked one at 60 and 80.
class CheckRow final : public QCheckBox {
    Q_OBJECT

public:
    CheckRow(const QString& text, const QString& icon, const theme::CheckRowStyle& style = theme::kCheckRow,
             QWidget* parent = nullptr);

    // Runs when the user asks to toggle the row, however they asked.
    void setOnActivate(std::function<void()> onActivate) { m_binding.setOnActivate(std::move(onActivate)); }
    void setShownChecked(bool checked) { m_binding.setShownChecked(checked); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString m_icon;
    theme::CheckRowStyle m_style;
    CheckBinding m_binding{*this};
};

// A choice chip: one of a few values, selected when it is the one the state holds.
class ChoiceChip final : public QPushButton {
    Q_OBJECT

public:
    ChoiceChip(const QString& text, const theme::ChipStyle& style, QWidget* parent = nullptr);

    // Runs when the user chooses the chip, however they chose it (also when it is selected).
    void setOnActivate(std::function<void()> onActivate) { m_binding.setOnActivate(std::move(onActivate)); }
    void setShownChecked(bool checked) { m_binding.setShownChecked(checked); }

private:
    CheckBinding m_binding{*this};
};

}  // namespace quib::ui
