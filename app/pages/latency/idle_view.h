/*
 * Declares the selection view and its props. Data enters through the constructor or setProps(),
 * and user actions leave through the two callbacks, which may be empty.
 */
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <set>

#include "app/pages/latency/variant.h"

class QPushButton;

namespace quib::ui {
class CheckRow;
}

namespace quib::latency {

struct IdleViewProps {
    std::set<Variant> selected;
    std::function<void(Variant)> onToggle;
    std::function<void()> onStart;
};

// Phase idle: the title, the four variants to tick and START.
class IdleView final : public QWidget {
    Q_OBJECT

public:
    using Props = IdleViewProps;

    explicit IdleView(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    // The index is not checked, so the variant's declaration index must lie between 0 and 3.
    ui::CheckRow* row(Variant variant) const { return m_rows[static_cast<std::size_t>(declarationIndex(variant))]; }
    QPushButton* startButton() const { return m_start; }

    // "{n}. {title} — 5 trials"
    static QString rowText(Variant variant);

private:
    Props m_props;
    // Indexed by declaration index; the constructor fills each slot, and the widgets belong to the
    // Qt parent tree.
    std::array<ui::CheckRow*, 4> m_rows{};
    QPushButton* m_start = nullptr;
};

}  // namespace quib::latency
