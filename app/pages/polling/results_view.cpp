/*
 * Shows the outcome of one finished run as figures, charts and a retry button, or a short hint
 * when too little was recorded. The constructor first computes the rate and interval statistics,
 * since they decide which of the two layouts is built and whether the steadiness section follows.
 * Millisecond times feed the rate figures and the rate chart, microsecond times the interval
 * figures and the histogram. The layout is built once; later props change only the callbacks and
 * the lines about the past.
 */
#include "app/pages/polling/results_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/services/raw_mouse/raw_source.h"
#include "app/ui/bar_chart.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/flow_layout.h"
#include "app/ui/past_results_line.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"
#include "zembrix/numbers.h"

namespace quib::polling {

namespace {

// Microseconds with a unit; whole numbers once they are large.
QString micros(double us) {
    // One decimal is kept below 100: 62.54 becomes "62.5 µs", while 125.4 becomes "125 µs".
    return (us < 100.0 ? QString::number(us, 'f', 1) : QString::number(zembrix::roundHalfAwayFromZero(us))) +
           QStringLiteral(" \u00b5s");
}

// The smallest round number (1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 × a power of ten) at or above value,
// for the top line of a chart.
double roundCeiling(double value) {
    // This also keeps zero and negative values away from the logarithm below.
    if (value <= 1.0) return 1.0;
    // The power of ten at or below value: 1040 gives 1000, and the first step that reaches it is
    // 1.2, so the result is 1200.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (const double step : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0})
        if (step * power >= value) return step * power;
    // Reached when value lies above 8 times the power: 8320 gives 10000.
    return 10.0 * power;
}

// Used both between the cards and in the width of the device card, which must agree for that card
// to span two columns.
constexpr int kCardSpacing = 12;

QString seconds(double s) { return QString::number(s, 'f', 1) + QStringLiteral(" s"); }

// Which kind of times the interval figures rest on.
QString intervalCaptionText(bool raw, bool timesMeasured) {
    // timesMeasured matters only for raw times; without raw the framework text is returned
    // whatever it says.
    if (raw && timesMeasured)
        return QStringLiteral(
            "Raw times: each report's own time from the compositor, to the microsecond, so the "
            "intervals are measured.");
    if (raw)
        return QStringLiteral(
            "Raw times: the capture counts reports per 10 ms period, so the intervals inside one "
            "period are spread evenly, not measured; only each period's count is exact.");
    return QStringLiteral(
        "Framework times: when the toolkit delivered each pointer move, to the microsecond; "
        "moves the compositor merged are missing.");
}

}  // namespace

// m_stats reads m_props.timestamps, so m_props has to stay declared before m_stats in the class:
// members are initialised in declaration order, and props itself has already been moved from.
ResultsView::ResultsView(Props props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props)), m_stats(calcStats(m_props.timestamps)) {
    // Without microsecond times (an older recording), the millisecond times serve.
    m_timesUs = std::move(m_props.timesUs);
    if (m_timesUs.empty())
        for (const std::int64_t ms : m_props.timestamps) m_timesUs.push_back(ms * 1000);
    // Has to follow the fallback above. From here on m_timesUs holds the microsecond times, as
    // m_props.timesUs has been moved from.
    m_intervalStats = calcIntervalStats(m_timesUs);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    // Together with the stretch after the content, this centres a short result vertically.
    column->addStretch(1);
    if (hasResult())
        buildResult(content, column);
    else
        buildNotEnoughData(content, column);
    column->addStretch(1);

    // Both builders set m_retry, so it is never null here; a further layout would have to set it
    // too.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // The callback is copied before the call, because it may lead back to setProps, which
        // replaces m_props.onRetry while the function is still running.
        if (auto onRetry = m_props.onRetry) onRetry();
    });

    fillWithVerticalScrollArea(*this, content);
}

// Only these three props are taken over; new timestamps, labels or device names are ignored.
// m_past is null when there was not enough data.
void ResultsView::setProps(Props props) {
    m_props.onRetry = std::move(props.onRetry);
    m_props.onExportCsv = std::move(props.onExportCsv);
    if (m_past) m_past->setLines(props.pastLines);
}

// Lays out the column from top to bottom. The stat cards are also entered in m_statValues as they
// are made, and the steadiness section goes below the retry button.
void ResultsView::buildResult(QWidget* content, QVBoxLayout* column) {
    auto centred = [content](const QString& text, const theme::TextStyle& style) {
        return ui::makeText(text, style, content, Qt::AlignCenter);
    };
    column->addWidget(centred(QStringLiteral("RESULTS"), theme::text::kPollingResultsTitle));
    column->addSpacing(18);

    const auto median = zembrix::roundHalfAwayFromZero(m_stats.medianHz);
    column->addWidget(centred(QString::number(median) + QStringLiteral(" Hz"), theme::text::kHeroMetric));
    column->addWidget(centred(QStringLiteral("detected polling rate"), theme::text::kMetricCaption));
    column->addSpacing(12);
    m_past = new ui::PastResultsLine(Qt::AlignHCenter, content);
    m_past->setLines(m_props.pastLines);
    column->addWidget(m_past);
    column->addSpacing(20);

    QLabel* badge = ui::makeBadge(
        QStringLiteral("Nearest standard: ") + QString::number(m_stats.nearestStandardHz) + QStringLiteral(" Hz"),
        theme::text::kBadge, theme::kPollingBadge, content);
    badge->setAlignment(Qt::AlignCenter);
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(36);

    auto* cards = new QWidget(content);
    auto* flow = new ui::CenteredFlowLayout(kCardSpacing, cards);
    auto addCard = [this, cards, flow](const QString& caption, const QString& value) {
        addStatCard(cards, flow, caption, value);
    };
    addCard(QStringLiteral("Total samples"), QString::number(m_stats.totalSamples));
    addCard(QStringLiteral("Active windows"), QString::number(m_stats.activeWindows) + QStringLiteral(" \u00d7 100ms"));
    addCard(QStringLiteral("Min rate"), QString::number(m_stats.minHz) + QStringLiteral(" Hz"));
    addCard(QStringLiteral("Max rate"), QString::number(m_stats.maxHz) + QStringLiteral(" Hz"));
    if (!m_props.sourceLabel.isEmpty()) addCard(QStringLiteral("Input mode"), m_props.sourceLabel);
    // The device card has just been added, so the last entry of m_statValues is its value label.
    // Adding another card in between would widen the wrong one.
    if (!m_props.deviceName.isEmpty()) {
        addCard(QStringLiteral("Device"), m_props.deviceName);
        // Device names are longer than figures: two cards wide, wrapping when even that is short.
        QLabel* value = m_statValues.back().second;
        value->setWordWrap(true);
        // Two card widths plus the gap between them, so the card lines up with a pair of ordinary
        // cards.
        value->parentWidget()->setFixedWidth(2 * ui::StatCard::kWidth + kCardSpacing);
    }
    column->addWidget(cards);
    column->addSpacing(28);

    // The source is recognised by its label text, so the prop must be exactly
    // RawEventSource::kLabel(). An empty label gets the compositor note.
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

    // Without a single interval the section is left out, and the charts, caption and export button
    // stay null.
    if (m_intervalStats.intervals > 0) buildSteadiness(content, column);
}

// Adds one card to the flow and records its value label under the caption, which is how statValue
// finds it later.
void ResultsView::addStatCard(QWidget* cards, ui::CenteredFlowLayout* flow, const QString& caption,
                              const QString& value) {
    auto* card = new ui::StatCard(caption, value, cards);
    flow->addWidget(card);
    m_statValues.emplace_back(caption, card->value());
}

// How steady the reports were: jitter cards, the rate over the run and the histogram of intervals.
void ResultsView::buildSteadiness(QWidget* content, QVBoxLayout* column) {
    const IntervalStats& jitter = m_intervalStats;
    column->addSpacing(40);
    column->addWidget(ui::makeText(QStringLiteral("STEADINESS"), theme::text::kSectionLabel, content, Qt::AlignCenter));
    column->addSpacing(16);

    auto* cards = new QWidget(content);
    auto* flow = new ui::CenteredFlowLayout(12, cards);
    addStatCard(cards, flow, QStringLiteral("Interval std dev"), micros(jitter.stdDevUs));
    addStatCard(cards, flow, QStringLiteral("1st percentile"), micros(static_cast<double>(jitter.p1Us)));
    addStatCard(cards, flow, QStringLiteral("99th percentile"), micros(static_cast<double>(jitter.p99Us)));
    // The share is a fraction: 0.125 is shown as "12.5 %".
    addStatCard(cards, flow, QStringLiteral("Batched reports"),
                QString::number(jitter.batchedShare * 100.0, 'f', 1) + QStringLiteral(" %"));
    column->addWidget(cards);
    column->addSpacing(20);

    // The report rate per 100 ms window; the windows that count for the rate are bright.
    const std::vector<RateWindow> windows = rateWindows(m_props.timestamps);
    ui::BarChartData rate;
    rate.title = QStringLiteral("Report rate over the run");
    int peak = 0;
    int counted = 0;
    for (const RateWindow& window : windows) {
        // A window lasts a tenth of a second, so ten times its count is its rate: 98 reports make
        // 980 Hz.
        rate.values.push_back(window.count * 10.0);
        rate.emphasised.push_back(window.active);
        // The peak covers the windows that do not count as well, so that no bar rises above the
        // top line.
        peak = std::max(peak, window.count * 10);
        counted += window.active ? 1 : 0;
    }
    // Leaves at least 4 % of headroom before rounding up: a peak of 1000 Hz gives 1040 and then a
    // top line of 1200 Hz. The lower bound of 1 keeps the scale above zero.
    rate.yMax = roundCeiling(std::max(peak, 1) * 1.04);
    rate.yMaxLabel = QString::number(zembrix::roundHalfAwayFromZero(rate.yMax)) + QStringLiteral(" Hz");
    const double spanS = static_cast<double>(windows.size()) * 0.1;
    // The labels come from the window indices, not from the number of windows. The end label uses
    // index + 1, the end of the last window: indices 2 to 51 read "0.2 s" to "5.2 s".
    rate.xStartLabel = seconds(windows.empty() ? 0.0 : static_cast<double>(windows.front().index) * 0.1);
    rate.xEndLabel = seconds(windows.empty() ? 0.0 : static_cast<double>(windows.back().index + 1) * 0.1);
    rate.legend = QStringLiteral("Bright: 100 ms windows with at least 5 reports, which the rate counts");
    rate.summary = QStringLiteral("Report rate per 100 ms window over %1: %2 windows, %3 counted; %4 to %5 Hz.")
                       .arg(seconds(spanS))
                       .arg(windows.size())
                       .arg(counted)
                       .arg(m_stats.minHz)
                       .arg(m_stats.maxHz);
    m_rateChart = new ui::BarChart(std::move(rate), theme::kPollingAccent, content);
    column->addWidget(m_rateChart, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    // Intervals in µs, the nominal interval of the nearest standard rate marked.
    const std::vector<std::int64_t> intervals = intervalsOf(m_timesUs);
    // 1000 Hz gives 1000 µs and 8000 Hz gives 125 µs. The rate must not be 0, its default in
    // PollingStats; this section is built only when hasResult() holds.
    const std::int64_t nominalUs = 1'000'000 / m_stats.nearestStandardHz;
    const IntervalHistogram histogram = intervalHistogram(intervals, nominalUs);
    ui::BarChartData spread;
    spread.title = QStringLiteral("Report intervals");
    int tallest = 0;
    std::size_t mode = 0;
    // The strict comparison keeps the first of several equally tall bins, so a tie names the
    // shortest interval as the most common.
    for (std::size_t i = 0; i < histogram.bins.size(); ++i) {
        spread.values.push_back(histogram.bins[i]);
        if (histogram.bins[i] > tallest) {
            tallest = histogram.bins[i];
            mode = i;
        }
    }
    const std::int64_t rangeUs = histogram.binWidthUs * static_cast<std::int64_t>(histogram.bins.size());
    spread.yMax = roundCeiling(std::max(tallest, 1) * 1.04);
    spread.yMaxLabel = QString::number(zembrix::roundHalfAwayFromZero(spread.yMax));
    spread.xStartLabel = QStringLiteral("0 \u00b5s");
    spread.xEndLabel = QString::number(rangeUs) + QStringLiteral(" \u00b5s");
    // The marker's place is a fraction of the axis: a nominal 1000 µs on a range of 2000 µs stands
    // at 0.5.
    spread.markerAt = static_cast<double>(nominalUs) / static_cast<double>(rangeUs);
    spread.markerLabel = QString::number(nominalUs) + QStringLiteral(" \u00b5s = ") +
                         QString::number(m_stats.nearestStandardHz) + QStringLiteral(" Hz");
    spread.legend = histogram.overflow > 0 ? QStringLiteral("%1 longer intervals not shown").arg(histogram.overflow)
                                           : QStringLiteral("Every interval shown");
    // The most common bin is given by its two edges: bin 20 with a width of 50 µs reads "1000 to
    // 1050 µs". The arguments must stay in the order of their numbers, because each call fills the
    // lowest one left.
    spread.summary = QStringLiteral(
                         "Histogram of %1 report intervals from 0 to %2 \u00b5s in bins of %3 \u00b5s; most common "
                         "%4 to %5 \u00b5s; nominal %6 \u00b5s for %7 Hz; %8 longer intervals.")
                         .arg(intervals.size())
                         .arg(rangeUs)
                         .arg(histogram.binWidthUs)
                         .arg(static_cast<std::int64_t>(mode) * histogram.binWidthUs)
                         .arg(static_cast<std::int64_t>(mode + 1) * histogram.binWidthUs)
                         .arg(nominalUs)
                         .arg(m_stats.nearestStandardHz)
                         .arg(histogram.overflow);
    m_intervalChart = new ui::BarChart(std::move(spread), theme::kPollingAccent, content);
    column->addWidget(m_intervalChart, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    const bool raw = m_props.sourceLabel == RawEventSource::kLabel();
    m_intervalCaption =
        ui::makeText(intervalCaptionText(raw, m_props.timesMeasured), theme::text::kNote, content, Qt::AlignCenter);
    m_intervalCaption->setWordWrap(true);
    column->addWidget(m_intervalCaption);
    column->addSpacing(20);

    m_export = ui::makeOutlinedButton(QStringLiteral("Export CSV\u2026"), content);
    // Copied before the call for the same reason as the retry callback.
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (auto onExportCsv = m_props.onExportCsv) onExportCsv();
    });
    column->addWidget(m_export, 0, Qt::AlignHCenter);
}

// Sets m_retry like buildResult, but makes no cards, charts, past line or export button, so their
// accessors return nullptr.
void ResultsView::buildNotEnoughData(QWidget* content, QVBoxLayout* column) {
    column->addWidget(
        ui::makeText(QStringLiteral("Not enough data."), theme::text::kNotEnoughData, content, Qt::AlignCenter));
    column->addSpacing(10);
    QLabel* hint = ui::makeText(QStringLiteral("Keep the mouse moving throughout the test."), theme::text::kHintLarge,
                                content, Qt::AlignCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(32);
    m_retry = ui::makeFilledButton(QStringLiteral("TRY AGAIN"), QString(), theme::kPollingButton, content);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
}

// Captions are compared exactly as shown, so rewording a card's caption also changes the key it is
// found by.
QLabel* ResultsView::statValue(const QString& caption) const {
    for (const auto& [name, label] : m_statValues)
        if (name == caption) return label;
    return nullptr;
}

}  // namespace quib::polling
