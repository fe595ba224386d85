/*
 * Builds the page shown after a run, once, in the constructor: with a summary it has the title,
 * the lines about the past, a card for each entry of resultMetrics and two buttons, without one a
 * single Back button. Later setProps swaps only the callbacks and the lines about the past, while
 * the cards keep the values they were built with. Clicks leave through the callbacks in m_props,
 * which are looked up at the moment of the click.
 */
#include "app/pages/memory/results_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/memory/memory_looks.h"
#include "app/pages/memory/result_metrics.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/column_spacing.h"
#include "app/ui/flow_layout.h"
#include "app/ui/material_icon.h"
#include "app/ui/past_results_line.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::memory {
namespace {

constexpr int kCardsPerRow = 5;
constexpr int kCardSpacing = 12;

}  // namespace

ResultsView::ResultsView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    auto* spacing = new ui::ColumnSpacing(column, QMargins(24, 32, 24, 32), QMargins(24, 8, 24, 8), this);
    spacing->followHeightOf(this);
    column->addStretch(1);

    // Only this branch fills m_cards, m_retry and m_past, so code using them must allow for an
    // empty list and null pointers. m_back is set in both branches, which is why its connection
    // can stand below them.
    if (m_props.summary) {
        const MemorySummary& summary = *m_props.summary;
        const QColor accent = difficultyColor(summary.difficulty);

        auto* title = new ui::GradientText(QStringLiteral("RESULTS"), theme::text::kResultsTitle,
                                           theme::kResultsGradient, content);
        column->addWidget(title, 0, Qt::AlignHCenter);
        spacing->addGap(12, 2);
        m_past = new ui::PastResultsLine(Qt::AlignHCenter, content);
        m_past->setLines(m_props.pastLines);
        column->addWidget(m_past);
        spacing->addGap(20, 6);

        // Two even rows of five where the window is wide enough.
        auto* cards = new QWidget(content);
        // Room for five cards and the four gaps between them (4 * 12 = 48), so that a wide window
        // does not draw a sixth card into the row.
        cards->setMaximumWidth(kCardsPerRow * ui::StatCard::kWidth + (kCardsPerRow - 1) * kCardSpacing);
        auto* flow = new ui::CenteredFlowLayout(kCardSpacing, cards);
        for (const MetricCard& metric : resultMetrics(summary)) {
            auto* card = new ui::StatCard(metric.label, metric.value, cards);
            if (metric.valueColor == MetricValueColor::difficulty) {
                // Changes a copy of the shared style, so the other cards keep the standard colour.
                theme::TextStyle style = theme::text::kStatValue;
                style.color = accent;
                ui::setTextStyle(card->value(), style);
            }
            flow->addWidget(card);
            m_cards.push_back(card);
        }
        column->addWidget(cards, 0, Qt::AlignHCenter);
        spacing->addGap(36, 10);
        // Ten cards make four rows in a narrow window: in a short one they close up too.
        spacing->setOnCompact([this, cards](bool compact) {
            for (ui::StatCard* card : m_cards) card->setCompact(compact);
            // The cards' new sizes change the height the flow layout needs, so the layout around
            // it is told to ask again.
            cards->updateGeometry();
        });

        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(16);
        buttons->addStretch(1);
        m_retry =
            ui::makeFilledButton(QStringLiteral("RETRY"), QStringLiteral("refresh"), theme::ctaButton(accent), content);
        buttons->addWidget(m_retry, 0, Qt::AlignVCenter);
        m_back = ui::makeOutlinedButton(QStringLiteral("BACK TO SETUP"), content);
        m_back->setIcon(materialIcon(QStringLiteral("arrow_back"), theme::kPrimaryLight));
        m_back->setIconSize(QSize(18, 18));
        buttons->addWidget(m_back, 0, Qt::AlignVCenter);
        buttons->addStretch(1);
        column->addLayout(buttons);

        connect(m_retry, &QPushButton::clicked, this, [this] {
            // Called through a copy: the callback may lead to setProps, which would replace the
            // stored function while it is still running. An unset callback makes the click do
            // nothing.
            if (auto onRetry = m_props.onRetry) onRetry();
        });
    } else {
        m_back = ui::makeOutlinedButton(QStringLiteral("Back"), content);
        column->addWidget(m_back, 0, Qt::AlignHCenter);
    }
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (auto onBack = m_props.onBack) onBack();
    });
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);
}

void ResultsView::setProps(Props props) {
    // Takes the members one by one, so that m_props.summary stays in step with the cards already
    // built; a summary in the new props is ignored.
    m_props.onRetry = std::move(props.onRetry);
    m_props.onBack = std::move(props.onBack);
    if (m_past) m_past->setLines(props.pastLines);
}

ui::StatCard* ResultsView::card(const QString& caption) const {
    // Compares the captions exactly, including upper and lower case. A view without a summary has
    // no cards, so it ends at the null below.
    for (ui::StatCard* card : m_cards)
        if (card->caption() == caption) return card;
    return nullptr;
}

}  // namespace quib::memory
