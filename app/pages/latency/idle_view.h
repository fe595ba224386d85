#pragma once

#include <QCheckBox>
#include <QWidget>
#include <array>
#include <functional>
#include <set>

#include "app/pages/latency/variant.h"

class QPushButton;

namespace quib::latency {

struct IdleViewProps {
    std::set<Variant> selected;
    std::function<void(Variant)> onToggle;
    std::function<void()> onStart;
};

// One variant in the idle view's list: check box, icon and "{n}. {title} — 5 trials".
// It shows the ticked state it is given and never changes it by itself: a click
// (anywhere on the row) only reports the wish to toggle.
class VariantRow final : public QCheckBox {
    Q_OBJECT

public:
    VariantRow(Variant variant, QWidget* parent = nullptr);
    Variant variant() const { return m_variant; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QString rowText(Variant variant);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void nextCheckState() override {}

private:
    Variant m_variant;
};

// Phase idle: the title, the four variants to tick and START.
class IdleView final : public QWidget {
    Q_OBJECT

public:
    explicit IdleView(IdleViewProps props, QWidget* parent = nullptr);
    void setProps(IdleViewProps props);

    VariantRow* row(Variant variant) const { return m_rows[static_cast<std::size_t>(declarationIndex(variant))]; }
    QPushButton* startButton() const { return m_start; }

private:
    IdleViewProps m_props;
    std::array<VariantRow*, 4> m_rows{};
    QPushButton* m_start = nullptr;
};

}  // namespace quib::latency
