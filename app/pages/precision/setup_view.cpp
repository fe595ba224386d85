/*
 * Builds the start screen as a vertically centred column: title, duration chips and the start
 * button. The view does not settle a choice on its own: activating a chip reports its seconds
 * through onDurationChanged, and setProps marks the chip that matches the duration it is given.
 */
#include "app/pages/precision/setup_view.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/precision/precision_page_state.h"
#include "app/ui/buttons.h"
#include "app/ui/checkable.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::precision {

SetupView::SetupView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);

    auto centred = [content](const QString& text, const theme::TextStyle& style) {
        return ui::makeText(text, style, content, Qt::AlignCenter);
    };
    column->addWidget(centred(QStringLiteral("PRECISION"), theme::text::kPrecisionTitle));
    column->addSpacing(14);
    column->addWidget(centred(QStringLiteral("Hit targets as fast and accurately as possible."), theme::text::kLead));
    column->addSpacing(44);

    column->addWidget(centred(QStringLiteral("DURATION"), theme::text::kChipGroupLabel));
    column->addSpacing(12);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    chips->addStretch(1);
    // The seconds are kept beside each chip, so that setProps and durationChip can find it by
    // value; 20 gives the label 20s.
    for (const int seconds : kDurationChoices) {
        auto* chip = new ui::ChoiceChip(QString::number(seconds) + u's', theme::kPrecisionChip, content);
        // A copy of the callback: the call re-renders this view, which replaces its props.
        chip->setOnActivate([this, seconds] {
            if (auto onDurationChanged = m_props.onDurationChanged) onDurationChanged(seconds);
        });
        chips->addWidget(chip);
        m_durationChips.emplace_back(seconds, chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    column->addSpacing(48);

    m_start =
        ui::makeFilledButton(QStringLiteral("START"), QStringLiteral("play_arrow"), theme::kPrecisionButton, content);
    connect(m_start, &QPushButton::clicked, this, [this] {
        // Copied as in the chips: the callback may lead to new props, which would replace it while
        // it runs.
        if (auto onStart = m_props.onStart) onStart();
    });
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);
    // Marks the chip for the initial duration; it has to follow the loop that fills
    // m_durationChips.
    setProps(m_props);
}

void SetupView::setProps(Props props) {
    m_props = std::move(props);
    // With 20 selected, the chip for 20 is checked and the others are cleared; a duration outside
    // the choices leaves none checked.
    for (const auto& [seconds, chip] : m_durationChips) chip->setShownChecked(seconds == m_props.durationSeconds);
}

ui::ChoiceChip* SetupView::durationChip(int seconds) const {
    for (const auto& [value, chip] : m_durationChips)
        if (value == seconds) return chip;
    return nullptr;
}

}  // namespace quib::precision
