/*
 * Builds the results screen: a title, a section of cards for the visual variants and one for the
 * audio variants, then the reset and home buttons. The constructor splits the variants, makes a
 * ResultCard for each from its stored reactions and puts the column in a scroll area; the cards
 * work out their figures once, as they are built. Later, setProps swaps only the handlers and the
 * past lines, which showPastLines hands to the cards it finds in the widget tree.
 */
#include "app/pages/latency/results_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <numeric>

#include "app/pages/latency/latency_page_state.h"
#include "app/ui/buttons.h"
#include "app/ui/column_spacing.h"
#include "app/ui/flow_layout.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"
#include "zembrix/numbers.h"

namespace quib::latency {
namespace {

constexpr int kCardWidth = 280;
constexpr int kCardGap = 20;

// "VISUAL" or "AUDIO" with its icon, then the cards of that kind.
QWidget* makeSection(const QString& heading, const QString& icon, const std::vector<Variant>& variants,
                     const std::map<Variant, std::vector<int>>& reactions) {
    // Created without a parent; the caller's layout takes it over when the section is added.
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* label = new QHBoxLayout;
    label->setSpacing(8);
    label->addStretch(1);
    label->addWidget(ui::makeIconLabel(icon, theme::white(150), 18, section), 0, Qt::AlignVCenter);
    label->addWidget(ui::makeText(heading, theme::text::kSectionLabel, section), 0, Qt::AlignVCenter);
    label->addStretch(1);
    column->addLayout(label);
    auto* cards = new QWidget(section);
    auto* flow = new ui::CenteredFlowLayout(kCardGap, cards);
    for (Variant variant : variants) {
        // A variant without an entry still gets a card, with an empty list and an average of 0.
        const auto found = reactions.find(variant);
        flow->addWidget(new ResultCard(variant, found != reactions.end() ? found->second : std::vector<int>{}, cards));
    }
    column->addWidget(cards);
    return section;
}

}  // namespace

int averageMs(const std::vector<int>& reactions) {
    // Also keeps the division below from a zero size.
    if (reactions.empty()) return 0;
    // The 0LL makes accumulate add in long long, not int. For 200, 201 and 201 the sum is 602, and
    // 200.67 becomes 201.
    const long long sum = std::accumulate(reactions.begin(), reactions.end(), 0LL);
    return static_cast<int>(
        zembrix::roundHalfAwayFromZero(static_cast<double>(sum) / static_cast<double>(reactions.size())));
}

int compensatedMs(int roundedAverage) {
    return static_cast<int>(zembrix::roundHalfAwayFromZero(roundedAverage - kBufferCompensationMs));
}

ResultCard::ResultCard(Variant variant, const std::vector<int>& reactions, QWidget* parent)
    : ui::Card(theme::kResultCard, parent), m_variant(variant) {
    setFixedWidth(kCardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(ui::makeIconLabel(stimulusIconName(variant), theme::kSeed, 22, this), 0, Qt::AlignVCenter);
    header->addWidget(ui::makeText(title(variant), theme::text::kCardTitle, this), 1, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(16);

    QStringList values;
    for (int reaction : reactions) values << QString::number(reaction);
    m_reactions = ui::makeText(values.join(QStringLiteral(", ")), theme::text::kFigureList, this);
    // The card's width is fixed, so a long list has to grow downwards.
    m_reactions->setWordWrap(true);
    column->addWidget(m_reactions);
    column->addSpacing(10);

    const int average = averageMs(reactions);
    m_average = new QLabel(this);
    m_average->setFont(theme::font(theme::text::kTwoToneLine));
    ui::setTwoToneText(m_average, QStringLiteral("Average: "), theme::white(200), QStringLiteral("%1 ms").arg(average),
                       theme::kSuccess, true);
    column->addWidget(m_average);

    // Without the empty check, a card with no reactions would turn its average of 0 into -5 ms.
    if (isAudio(variant) && !reactions.empty()) {
        column->addSpacing(6);
        m_compensation = ui::makeText(QStringLiteral("\u2212%1 ms buffer \u2192 %2 ms")
                                          .arg(zembrix::fixed1(kBufferCompensationMs))
                                          .arg(compensatedMs(average)),
                                      theme::text::kFigureNote, this);
        column->addWidget(m_compensation);
    }
    column->addSpacing(12);
    // Gets its lines from showPastLines, once the whole view is built.
    m_past = new ui::PastResultsLine(Qt::AlignLeft, this);
    column->addWidget(m_past);
    column->addStretch(1);
}

ResultsView::ResultsView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    std::vector<Variant> visual;
    std::vector<Variant> audio;
    // Keeps the given order within each kind; a kind with no variants gets no section.
    for (Variant variant : m_props.variants) (isAudio(variant) ? audio : visual).push_back(variant);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    // A short window closes the column up, so that the buttons below the cards stay in sight.
    auto* spacing = new ui::ColumnSpacing(column, QMargins(24, 32, 24, 32), QMargins(24, 12, 24, 12), this);
    spacing->followHeightOf(this);
    column->addStretch(1);

    column->addWidget(
        new ui::GradientText(QStringLiteral("RESULTS"), theme::text::kResultsTitle, theme::kResultsGradient, content),
        0, Qt::AlignHCenter);
    if (!audio.empty()) {
        column->addSpacing(8);
        m_bufferLine = ui::makeText(kBufferLine, theme::text::kFigureLine, content);
        column->addWidget(m_bufferLine, 0, Qt::AlignHCenter);
    }
    if (!visual.empty()) {
        // The gap belongs between the widgets it separates, so these calls must stay in screen
        // order. The smaller figure is for a short window.
        spacing->addGap(32, 16);
        m_visualSection =
            makeSection(QStringLiteral("VISUAL"), QStringLiteral("visibility"), visual, m_props.reactions);
        column->addWidget(m_visualSection);
    }
    if (!audio.empty()) {
        spacing->addGap(32, 16);
        m_audioSection = makeSection(QStringLiteral("AUDIO"), QStringLiteral("volume_up"), audio, m_props.reactions);
        column->addWidget(m_audioSection);
    }
    spacing->addGap(40, 16);

    m_reset = ui::makeFilledButton(QStringLiteral("RESET"), QStringLiteral("refresh"), theme::kAccentButton, content);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        // Looks the handler up at click time, so one replaced by setProps takes effect without a
        // new connection. The local copy keeps it alive while it runs, even if it causes m_props
        // to change or go away.
        if (auto onReset = m_props.onReset) onReset();
    });
    column->addWidget(m_reset, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_home = ui::makeTextButton(QStringLiteral("Back to Home"), QStringLiteral("arrow_back"), content);
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (auto onHome = m_props.onHome) onHome();
    });
    column->addWidget(m_home, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);
    // Has to follow the line above: content has no parent until then, so findChildren would not
    // reach the cards.
    showPastLines();
}

// Variants and reactions in props are ignored, because cards are built only in the constructor;
// other results need a new view.
void ResultsView::setProps(Props props) {
    m_props.onReset = std::move(props.onReset);
    m_props.onHome = std::move(props.onHome);
    m_props.pastLines = std::move(props.pastLines);
    showPastLines();
}

void ResultsView::showPastLines() {
    for (ResultCard* card : cards()) {
        const auto found = m_props.pastLines.find(card->variant());
        // A variant without past lines is handed an empty list rather than skipped, so that lines
        // set earlier are replaced.
        card->pastLine()->setLines(found != m_props.pastLines.end() ? found->second : QStringList{});
    }
}

std::vector<ResultCard*> ResultsView::cards() const {
    // Searches all levels below the view, since the cards sit inside sections within the scrolled
    // content.
    const auto found = findChildren<ResultCard*>();
    return {found.begin(), found.end()};
}

}  // namespace quib::latency
