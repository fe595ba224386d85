#include "app/pages/polling/results_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/raw_mouse/raw_source.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/flow_layout.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"
#include "zembrix/numbers.h"

namespace quib::polling {

ResultsView::ResultsView(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props)), m_stats(calcStats(m_props.timestamps)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);
    if (hasResult())
        buildResult(content, column);
    else
        buildNotEnoughData(content, column);
    column->addStretch(1);

    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (auto onRetry = m_props.onRetry) onRetry();
    });

    fillWithVerticalScrollArea(*this, content);
}

void ResultsView::setProps(Props props) { m_props.onRetry = std::move(props.onRetry); }

void ResultsView::buildResult(QWidget* content, QVBoxLayout* column) {
    auto centred = [content](const QString& text, const theme::TextStyle& style) {
        return ui::makeText(text, style, content, Qt::AlignCenter);
    };
    column->addWidget(centred(QStringLiteral("RESULTS"), theme::text::kPollingResultsTitle));
    column->addSpacing(18);

    const auto median = zembrix::roundHalfAwayFromZero(m_stats.medianHz);
    column->addWidget(centred(QString::number(median) + QStringLiteral(" Hz"), theme::text::kHeroMetric));
    column->addWidget(centred(QStringLiteral("detected polling rate"), theme::text::kMetricCaption));
    column->addSpacing(20);

    QLabel* badge = ui::makeBadge(QStringLiteral("Nearest standard: ") + QString::number(m_stats.nearestStandardHz) +
                                      QStringLiteral(" Hz"),
                                  theme::text::kBadge, theme::kPollingBadge, content);
    badge->setAlignment(Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(36);

    auto* cards = new QWidget(content);
    auto* flow = new ui::CenteredFlowLayout(12, cards);
    auto addCard = [this, cards, flow](const QString& caption, const QString& value) {
        auto* card = new ui::StatCard(caption, value, cards);
        flow->addWidget(card);
        m_statValues.emplace_back(caption, card->value());
    };
    addCard(QStringLiteral("Total samples"), QString::number(m_stats.totalSamples));
    addCard(QStringLiteral("Active windows"), QString::number(m_stats.activeWindows) + QStringLiteral(" \u00d7 100ms"));
    addCard(QStringLiteral("Min rate"), QString::number(m_stats.minHz) + QStringLiteral(" Hz"));
    addCard(QStringLiteral("Max rate"), QString::number(m_stats.maxHz) + QStringLiteral(" Hz"));
    if (!m_props.sourceLabel.isEmpty()) addCard(QStringLiteral("Input mode"), m_props.sourceLabel);
    column->addWidget(cards);
    column->addSpacing(28);

    const bool raw = m_props.sourceLabel == RawEventSource::kLabel();
    QLabel* note = centred(
        raw ? QStringLiteral("Note: Using raw input \u2014 events are captured directly from the OS, bypassing "
                             "compositor coalescing.")
            : QStringLiteral("Note: Wayland/X11 compositors may coalesce events, reporting a lower rate than your "
                             "hardware polling rate."),
        theme::text::kNote);
    // Full width (no alignment flag), so that a wrapped note gets the height it needs.
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(32);

    m_retry = ui::makeFilledButton(QStringLiteral("RETRY"), QStringLiteral("refresh"), theme::kPollingButton, content);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
}

void ResultsView::buildNotEnoughData(QWidget* content, QVBoxLayout* column) {
    column->addWidget(ui::makeText(QStringLiteral("Not enough data."), theme::text::kNotEnoughData, content,
                                   Qt::AlignCenter));
    column->addSpacing(10);
    QLabel* hint = ui::makeText(QStringLiteral("Keep the mouse moving throughout the test."), theme::text::kHintLarge,
                                content, Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(32);
    m_retry = ui::makeFilledButton(QStringLiteral("TRY AGAIN"), QString(), theme::kPollingButton, content);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
}

QLabel* ResultsView::statValue(const QString& caption) const {
    for (const auto& [name, label] : m_statValues)
        if (name == caption) return label;
    return nullptr;
}

}  // namespace quib::polling
