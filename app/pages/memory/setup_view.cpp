/*
 * Lets the user choose a difficulty and start a run. The constructor builds the fixed texts, a
 * chip for each entry of kAllDifficulties, the information box and START, then calls setProps to
 * fill in what depends on the selection. A chip's handler only reports its difficulty through
 * onDifficulty; the marks, the texts and START's colour follow when new props arrive. The
 * selection therefore lives in m_props and reaches the widgets by one path.
 */
#include "app/pages/memory/setup_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/memory/memory_looks.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/checkable.h"
#include "app/ui/column_spacing.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::memory {
namespace {

constexpr int kInfoBoxWidth = 460;
// The title's letters shrink down to this size where the window is too narrow for them.
constexpr int kTitleMinPixelSize = 28;

}  // namespace

SetupView::SetupView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    auto* spacing = new ui::ColumnSpacing(column, QMargins(24, 32, 24, 32), QMargins(24, 12, 24, 12), this);
    spacing->followHeightOf(this);
    column->addStretch(1);

    // The parent is passed in because the two labels in the box belong to the box and the others
    // to content. Inside the lambda the name hides the constructor's own parent.
    auto centred = [](QWidget* parent, const QString& text, const theme::TextStyle& style) {
        return ui::makeText(text, style, parent, Qt::AlignCenter);
    };
    m_title = new ui::FittedText(QStringLiteral("SIMPLE MEMORY TEST"), theme::text::kPollingTitle, kTitleMinPixelSize,
                                 content);
    // Added without an alignment, so the title gets the full width of the column to fit its
    // letters into; an aligned widget would get no more than its size hint.
    column->addWidget(m_title);
    spacing->addGap(14, 8);
    column->addWidget(centred(content, QStringLiteral("Memorize and repeat highlighted squares on a 3\u00d73 grid."),
                              theme::text::kLead));
    spacing->addGap(6, 4);
    column->addWidget(centred(content, QStringLiteral("Test runs until you press Finish."), theme::text::kCaption));
    spacing->addGap(44, 20);

    column->addWidget(centred(content, QStringLiteral("DIFFICULTY"), theme::text::kChipGroupLabel));
    spacing->addGap(12, 8);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    // This stretch and the equal one after the loop hold the chips in the middle of the row.
    chips->addStretch(1);
    for (const MemoryDifficulty difficulty : kAllDifficulties) {
        auto* chip = new ui::ChoiceChip(QString(difficultyConfig(difficulty).label),
                                        theme::ChipStyle{difficultyColor(difficulty), Qt::black}, content);
        // Through a copy: the call re-renders this view, which replaces its props.
        chip->setOnActivate([this, difficulty] {
            if (auto onDifficulty = m_props.onDifficulty) onDifficulty(difficulty);
        });
        chips->addWidget(chip);
        // Keeps each chip with its difficulty, for setProps to mark and chip() to find.
        m_chips.emplace_back(difficulty, chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    spacing->addGap(24, 14);

    auto* box = new ui::Card(theme::kBoxCard, content);
    // The width is fixed at 460, and the margins of 22 on each side leave 416 for the text, so a
    // longer description wraps into more lines instead of widening the box.
    box->setFixedWidth(kInfoBoxWidth);
    auto* boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(22, 18, 22, 18);
    boxColumn->setSpacing(8);
    m_description = centred(box, QString(), theme::text::kDescription);
    m_description->setWordWrap(true);
    boxColumn->addWidget(m_description);
    m_wait = centred(box, QString(), theme::text::kBodyBright);
    boxColumn->addWidget(m_wait);
    column->addWidget(box, 0, Qt::AlignHCenter);
    spacing->addGap(32, 16);

    m_start = ui::makeFilledButton(QStringLiteral("START"), QStringLiteral("play_arrow"),
                                   theme::ctaButton(difficultyColor(m_props.difficulty)), content);
    connect(m_start, &QPushButton::clicked, this, [this] {
        // Through a copy, as with the chips; an unset callback makes the click do nothing.
        if (auto onStart = m_props.onStart) onStart();
    });
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);
    // The parameter is taken by value, so this passes a copy, which setProps moves back into
    // m_props. It has to come last: setProps uses the chips, both labels and START without
    // checking for null.
    setProps(m_props);
}

void SetupView::setProps(Props props) {
    m_props = std::move(props);
    const MemoryDifficulty selected = m_props.difficulty;
    // Every chip is set, not just the chosen one, so that the mark on the previous choice goes
    // away.
    for (const auto& [difficulty, chip] : m_chips) chip->setShownChecked(difficulty == selected);
    m_description->setText(QString(difficultyConfig(selected).description));
    ui::setTwoToneText(m_wait, QStringLiteral("Wait after sequence: "), theme::text::kBodyBright.color,
                       waitSecondsText(selected), difficultyColor(selected), true);
    // START was built in the colour of the first selection, so its look is replaced to follow the
    // current one.
    m_start->setLook(theme::filledButtonLook(theme::ctaButton(difficultyColor(selected))));
}

ui::ChoiceChip* SetupView::chip(MemoryDifficulty difficulty) const {
    // Finds only chips made from kAllDifficulties; a value outside that list gives null.
    for (const auto& [value, chip] : m_chips)
        if (value == difficulty) return chip;
    return nullptr;
}

}  // namespace quib::memory
