#include "app/pages/polling/results_view.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/polling/centered_flow_layout.h"
#include "app/pages/polling/polling_style.h"
#include "app/services/raw_mouse/raw_source.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"
#include "zembrix/numbers.h"

namespace quib::polling {
namespace {

constexpr int kStatCardWidth = 160;

}  // namespace

ResultsView::ResultsView(ResultsViewModel model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_stats(calcStats(m_model.timestamps)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);
    if (hasResult())
        buildResult(content, column);
    else
        buildNotEnoughData(column);
    column->addStretch(1);

    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (auto callback = m_model.onRetry) callback();
    });

    fillWithVerticalScrollArea(*this, content);
}

void ResultsView::buildResult(QWidget* content, QVBoxLayout* column) {
    column->addWidget(makeLabel(QStringLiteral("RESULTS"), 20, QFont::Black, theme::white(200), 6.0));
    column->addSpacing(18);

    const auto median = zembrix::roundHalfAwayFromZero(m_stats.medianHz);
    column->addWidget(makeLabel(QString::number(median) + QStringLiteral(" Hz"), 88, QFont::Black, kAccent));
    column->addWidget(makeLabel(QStringLiteral("detected polling rate"), 15, QFont::Normal, theme::white(140), 1.0));
    column->addSpacing(20);

    QLabel* badge = makeLabel(QStringLiteral("Nearest standard: ") + QString::number(m_stats.nearestStandardHz) +
                                  QStringLiteral(" Hz"),
                              15, QFont::Bold, kAccent);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 16px;"
                                        " padding: 7px 18px;")
                             .arg(theme::css(kAccent), theme::css(QColor(0, 229, 255, 30)),
                                  theme::css(QColor(0, 229, 255, 120))));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(36);

    auto* cards = new QWidget(content);
    auto* flow = new CenteredFlowLayout(12, cards);
    auto addCard = [this, cards, flow](const QString& caption, const QString& value) {
        auto* card = new QFrame(cards);
        card->setObjectName(QStringLiteral("statCard"));
        card->setFixedWidth(kStatCardWidth);
        card->setStyleSheet(QStringLiteral("#statCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                                .arg(theme::css(theme::kSurface), theme::css(theme::white(22))));
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(14, 14, 14, 14);
        inner->setSpacing(6);
        inner->addWidget(makeLabel(caption, 13, QFont::Normal, theme::white(130)));
        QLabel* valueLabel = makeLabel(value, 20, QFont::Bold, Qt::white);
        inner->addWidget(valueLabel);
        flow->addWidget(card);
        m_statValues.emplace_back(caption, valueLabel);
    };
    addCard(QStringLiteral("Total samples"), QString::number(m_stats.totalSamples));
    addCard(QStringLiteral("Active windows"), QString::number(m_stats.activeWindows) + QStringLiteral(" \u00d7 100ms"));
    addCard(QStringLiteral("Min rate"), QString::number(m_stats.minHz) + QStringLiteral(" Hz"));
    addCard(QStringLiteral("Max rate"), QString::number(m_stats.maxHz) + QStringLiteral(" Hz"));
    if (!m_model.sourceLabel.isEmpty()) addCard(QStringLiteral("Input mode"), m_model.sourceLabel);
    column->addWidget(cards);
    column->addSpacing(28);

    const bool raw = m_model.sourceLabel == RawEventSource::kLabel();
    QLabel* note = makeLabel(
        raw ? QStringLiteral("Note: Using raw input \u2014 events are captured directly from the OS, bypassing "
                             "compositor coalescing.")
            : QStringLiteral("Note: Wayland/X11 compositors may coalesce events, reporting a lower rate than your "
                             "hardware polling rate."),
        13, QFont::Normal, theme::white(120));
    // Full width (no alignment flag), so that a wrapped note gets the height it needs.
    note->setWordWrap(true);
    column->addWidget(note);
    column->addSpacing(32);

    m_retry = makeAccentButton(QStringLiteral("RETRY"), QStringLiteral("refresh"));
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
}

void ResultsView::buildNotEnoughData(QVBoxLayout* column) {
    column->addWidget(makeLabel(QStringLiteral("Not enough data."), 32, QFont::Bold, Qt::white));
    column->addSpacing(10);
    QLabel* hint = makeLabel(QStringLiteral("Keep the mouse moving throughout the test."), 16, QFont::Normal,
                             theme::white(140));
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(32);
    m_retry = makeAccentButton(QStringLiteral("TRY AGAIN"), QString());
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
}

QLabel* ResultsView::statValue(const QString& caption) const {
    for (const auto& [name, label] : m_statValues)
        if (name == caption) return label;
    return nullptr;
}

}  // namespace quib::polling
