/*
 * Lays out the end of a run as a vertically centred, scrollable column. The constructor picks one
 * of two layouts from the results: figures with a retry button, or a short notice with a way back.
 * That choice is made once; later setProps calls swap the callbacks and the lines about the past
 * without rebuilding widgets. Both buttons look their callback up in m_props when clicked, so a
 * replaced callback takes effect at the next click.
 */
#include "app/pages/precision/results_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/precision/precision_metrics.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/column_spacing.h"
#include "app/ui/flow_layout.h"
#include "app/ui/past_results_line.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::precision {
namespace {

const theme::TextStyle& valueStyle(MetricTone tone) {
    switch (tone) {
        case MetricTone::good:
            return theme::text::kStatValueGood;
        case MetricTone::bad:
            return theme::text::kStatValueBad;
        case MetricTone::dim:
            return theme::text::kStatValueDim;
        // The normal tone leaves the switch and takes the plain style below; without a default
        // label the compiler can warn when a new tone has no case.
        case MetricTone::normal:
            break;
    }
    return theme::text::kStatValue;
}

}  // namespace

ResultsView::ResultsView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    auto* spacing = new ui::ColumnSpacing(column, QMargins(24, 32, 24, 32), QMargins(24, 12, 24, 12), this);
    // The view's own height is followed, since the content inside a scroll area can be taller than
    // what is visible.
    spacing->followHeightOf(this);
    column->addStretch(1);
    if (m_props.results.empty())
        buildNoData(content, column);
    else
        buildCards(content, column, *spacing);
    column->addStretch(1);
    fillWithVerticalScrollArea(*this, content);
}

void ResultsView::setProps(Props props) {
    // The stored results stay untouched. In the layout without data m_past is null, so new lines
    // are dropped there.
    m_props.onRetry = std::move(props.onRetry);
    m_props.onBack = std::move(props.onBack);
    if (m_past) m_past->setLines(props.pastLines);
}

void ResultsView::buildCards(QWidget* content, QVBoxLayout* column, ui::ColumnSpacing& spacing) {
    column->addWidget(
        new ui::GradientText(QStringLiteral("RESULTS"), theme::text::kResultsTitle, theme::kResultsGradient, content),
        0, Qt::AlignHCenter);
    spacing.addGap(12, 4);
    m_past = new ui::PastResultsLine(Qt::AlignHCenter, content);
    m_past->setLines(m_props.pastLines);
    column->addWidget(m_past);
    spacing.addGap(24, 10);

    auto* cards = new QWidget(content);
    auto* flow = new ui::CenteredFlowLayout(12, cards);
    for (const MetricCard& metric : metricCards(m_props.results)) {
        auto* card = new ui::StatCard(metric.label, metric.value, cards);
        card->setFixedWidth(kCardWidth);
        ui::setTextStyle(card->value(), valueStyle(metric.tone));
        flow->addWidget(card);
        m_cards.push_back(card);
    }
    column->addWidget(cards);
    spacing.addGap(40, 16);

    m_action =
        ui::makeFilledButton(QStringLiteral("RETRY"), QStringLiteral("refresh"), theme::kPrecisionButton, content);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // Called through a copy: the callback may lead to setProps, which would replace the
        // std::function while it is running.
        if (auto onRetry = m_props.onRetry) onRetry();
    });
    column->addWidget(m_action, 0, Qt::AlignHCenter);
}

void ResultsView::buildNoData(QWidget* content, QVBoxLayout* column) {
    column->addWidget(
        ui::makeText(QStringLiteral("No data recorded."), theme::text::kNotEnoughData, content, Qt::AlignCenter));
    column->addSpacing(32);
    m_action = ui::makeOutlinedButton(QStringLiteral("Back"), content);
    connect(m_action, &QPushButton::clicked, this, [this] {
        if (auto onBack = m_props.onBack) onBack();
    });
    column->addWidget(m_action, 0, Qt::AlignHCenter);
}

}  // namespace quib::precision
