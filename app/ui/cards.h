#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>

#include "app/ui/theme.h"

namespace quib::ui {

// A rounded surface with a thin border, drawn by the card itself; children lay themselves
// out inside it.
class Card : public QFrame {
    Q_OBJECT

public:
    explicit Card(const theme::CardStyle& style, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    theme::CardStyle m_style;
};

// A card of a fixed width with a dimmed caption above a bold value.
class StatCard final : public Card {
    Q_OBJECT

public:
    static constexpr int kWidth = 160;

    StatCard(const QString& caption, const QString& value, QWidget* parent = nullptr);
    QString caption() const { return m_caption->text(); }
    // Less room above and below the text, for a short window.
    void setCompact(bool compact);
    QLabel* value() const { return m_value; }

private:
    QLabel* m_caption = nullptr;
    QLabel* m_value = nullptr;
};

// A rounded label with a tinted fill and border (a pill, a badge, a banner, a status box).
QLabel* makeBadge(const QString& text, const theme::TextStyle& textStyle, const theme::BadgeStyle& style,
                  QWidget* parent = nullptr);
void setBadgeStyle(QLabel* badge, const theme::BadgeStyle& style);

}  // namespace quib::ui
