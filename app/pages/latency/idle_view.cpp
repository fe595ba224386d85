/*
 * Lays out the selection view: title, a box with a tick row per variant, and the start button. The
 * view decides nothing about the selection: a click calls a callback from its props, and the owner
 * answers with new props through setProps(), which redraws the ticks. Rows are stored by
 * declaration index, so a variant leads straight to its widget.
 */
#include "app/pages/latency/idle_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/latency/latency_page_state.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/checkable.h"
#include "app/ui/column_spacing.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::latency {
namespace {

constexpr int kBoxMaxWidth = 420;

}  // namespace

// The declaration index counts from 0 and the label from 1, so the first variant's row begins with
// "1.".
QString IdleView::rowText(Variant variant) {
    return QStringLiteral("%1. %2 \u2014 %3 trials")
        .arg(declarationIndex(variant) + 1)
        .arg(title(variant))
        .arg(kTrialsPerVariant);
}

IdleView::IdleView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    // Margins and gaps come in a larger and a smaller version, such as 24 or 12 above and below,
    // and the spacing object is told to follow this view's height.
    auto* spacing = new ui::ColumnSpacing(column, QMargins(24, 24, 24, 24), QMargins(24, 12, 24, 12), this);
    spacing->followHeightOf(this);
    column->addStretch(1);

    column->addWidget(
        new ui::GradientText(QStringLiteral("QUIB"), theme::text::kBrandTitle, theme::kBrandGradient, content), 0,
        Qt::AlignHCenter);
    column->addWidget(ui::makeText(QStringLiteral("Quibrant"), theme::text::kSubtitle, content), 0, Qt::AlignHCenter);
    spacing->addGap(36, 16);

    auto* box = new ui::Card(theme::kBoxCard, content);
    box->setMaximumWidth(kBoxMaxWidth);
    box->setMinimumWidth(360);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(2);
    for (Variant variant : kAllVariants) {
        auto* row = new ui::CheckRow(rowText(variant), variantIconName(variant), theme::kCheckRow, box);
        // Copies of the callbacks: each call re-renders this view, which replaces its props.
        row->setOnActivate([this, variant] {
            if (auto onToggle = m_props.onToggle) onToggle(variant);
        });
        rows->addWidget(row);
        m_rows[static_cast<std::size_t>(declarationIndex(variant))] = row;
    }
    auto* boxRow = new QHBoxLayout;
    boxRow->addStretch(1);
    // With stretch 100 against 1 and 1, the box takes nearly the whole width until it reaches its
    // maximum. In a row 800 wide it stops at 420 and the sides share the other 380, which centres
    // it.
    boxRow->addWidget(box, 100);
    boxRow->addStretch(1);
    column->addLayout(boxRow);
    spacing->addGap(32, 16);

    m_start =
        ui::makeFilledButton(QStringLiteral("START"), QStringLiteral("play_arrow"), theme::kAccentButton, content);
    connect(m_start, &QPushButton::clicked, this, [this] {
        // Runs a copy, as the rows do, and does nothing when no callback was given.
        if (auto onStart = m_props.onStart) onStart();
    });
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);

    // Must come after the loop that fills m_rows, since setProps() goes through each row.
    setProps(m_props);
}

// Ticks are set from the selected set, so a toggle that the owner turns down shows the row as
// still selected.
void IdleView::setProps(Props props) {
    m_props = std::move(props);
    for (Variant variant : kAllVariants) row(variant)->setShownChecked(m_props.selected.count(variant) > 0);
}

}  // namespace quib::latency
