/*
 * Shows the history screen by turning its state object into view properties and passing user
 * actions back to that object. Each change in the state calls render(), which rebuilds all the
 * properties, hands them to the view switcher and then shows or dismisses the delete question. The
 * view's callbacks only call the state or start the export, so the screen changes through the next
 * render. The export asks for a path first, then reads the records, then writes the file.
 */
#include "app/pages/history/history_page.h"

#include <QDateTime>
#include <QKeyEvent>

#include "app/pages/history/history_text.h"
#include "app/pages/history/history_view.h"
#include "app/ui/confirm_overlay.h"
#include "app/ui/screen_scaffold.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

// Each test's colour, as its card on the home screen has it.
QColor accentOf(TestKind test) {
    switch (test) {
        case TestKind::latency:
            return theme::kSeed;
        case TestKind::polling:
            return theme::kPollingAccent;
        case TestKind::precision:
            return theme::kPrecisionAccent;
        case TestKind::memory:
            return theme::kAmber;
    }
    // Reached only by a value outside the enumerators handled above.
    return theme::kSeed;
}

ui::TrendChartData chartOf(const HistoryPageState& state) {
    const TestKind test = state.test();
    const Headline headline = headlineOf(test);
    ui::TrendChartData chart;
    chart.title = headline.name;
    chart.lowerIsBetter = headline.lowerIsBetter;
    // The test is captured by value because the chart keeps this function after chartOf() has
    // returned.
    chart.valueText = [test](double value) { return formatHeadline(test, value); };
    const auto& results = state.results();
    // Returning here keeps the front() and back() calls below from running on an empty list; the
    // chart still has its title and value format.
    if (results.empty()) return chart;
    chart.points.reserve(results.size());
    // The results come newest first and the chart runs from oldest to newest, so they are added in
    // reverse. After this, front() is the earliest point and back() the latest.
    for (auto it = results.rbegin(); it != results.rend(); ++it)
        chart.points.push_back({(*it)->finishedAtMs, (*it)->headline});
    const std::int64_t firstMs = chart.points.front().timeMs;
    const std::int64_t lastMs = chart.points.back().timeMs;
    chart.xStartLabel = history::dateText(firstMs);
    chart.xEndLabel = history::dateText(lastMs);

    // With values 210, 190, 205 and lower being better, best ends as 190 while the latest stays
    // 205.
    double best = chart.points.front().value;
    for (const ui::TrendPoint& point : chart.points)
        best = headline.lowerIsBetter ? std::min(best, point.value) : std::max(best, point.value);
    const QString of = state.subject() ? QStringLiteral(" (%1)").arg(*state.subject()) : QString();
    // The last arg() call fills %3 to %7 in one pass, so a subject that itself contains something
    // like %4 is shown as it is and not replaced.
    chart.summary = QStringLiteral("%1 of %2 results%3 from %4 to %5: best %6, latest %7.")
                        .arg(headline.name)
                        .arg(results.size())
                        .arg(of, history::whenText(firstMs), history::whenText(lastMs), formatHeadline(test, best),
                             formatHeadline(test, chart.points.back().value));
    return chart;
}

history::ResultRowProps rowOf(const HistoryPageState& state, const HistoryRecord& record) {
    history::ResultRowProps row;
    row.id = record.id;
    row.title = history::rowTitle(record);
    row.settings = history::settingsText(record);
    row.figures = history::figuresText(record);
    // A null pointer means the details are closed, and the row keeps its defaults.
    if (const history::ResultDetails* details = state.details(record.id)) {
        row.detailsOpen = true;
        if (details->loading) {
            row.details = QStringLiteral("Reading\u2026");
        } else if (details->error) {
            row.details = QStringLiteral("Could not read this result: %1").arg(*details->error);
            row.detailsIsProblem = true;
        } else if (details->record) {
            row.details = history::itemsText(*details->record);
        }
    }
    return row;
}

}  // namespace

HistoryPage::HistoryPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent), m_services(services) {
    m_state = std::make_unique<HistoryPageState>(services.history, this);
    m_views = makeViewSwitcher(*this, std::chrono::milliseconds(200));
    addBodyWithFooter(*this, m_views, *services.frameTimings, backOnlyShortcuts(), services.platform.isSmallPhone());
    m_confirmation = new ui::ConfirmOverlay(this, m_views);
    // load() reports a change before it returns, and render() uses both the view switcher and the
    // overlay, so these must exist before the callback is set and the read starts.
    m_state->setOnChanged([this] { render(); });
    render();
    m_state->load();
}

HistoryPage::~HistoryPage() = default;

// Answers may still reach the state after this, but with no callback set they no longer cause a
// render.
void HistoryPage::dispose() { m_state->setOnChanged({}); }

// Null when the current view is not a HistoryView.
history::HistoryView* HistoryPage::view() const { return qobject_cast<history::HistoryView*>(m_views->currentView()); }

void HistoryPage::render() {
    HistoryPageState* state = m_state.get();
    const auto& results = state->results();
    history::HistoryViewProps props;
    props.test = state->test();
    props.loading = state->loading();
    props.problem = state->problem();
    props.allSubjects = history::allSubjectsLabel(state->test());
    props.subjects = state->subjects();
    props.subject = state->subject();
    // Taken from the unfiltered list, so a subject filter does not make a test with results look
    // empty.
    props.hasResults = !state->allResults().empty();
    props.chart = chartOf(*state);
    props.accent = accentOf(state->test());
    const int shown = state->shownCount();
    props.rows.reserve(static_cast<std::size_t>(shown));
    for (int i = 0; i < shown; ++i) props.rows.push_back(rowOf(*state, *results[static_cast<std::size_t>(i)]));
    // With 45 filtered results and 20 shown, 25 remain.
    props.moreCount = static_cast<int>(results.size()) - shown;
    props.deleting = state->deleting();
    // These callbacks hold a plain pointer to the state, which the page owns through m_state.
    props.onTest = [state](TestKind test) { state->chooseTest(test); };
    props.onSubject = [state](std::optional<QString> subject) { state->chooseSubject(std::move(subject)); };
    props.onExport = [this] { exportCsv(); };
    props.onDeleteAll = [state] { state->askDeleteAll(); };
    props.onShowMore = [state] { state->showMore(); };
    props.onDetails = [state](std::int64_t id) { state->toggleDetails(id); };
    props.onDelete = [state](std::int64_t id) { state->askDeleteResult(id); };
    m_views->show<history::HistoryView>(QStringLiteral("history"), std::move(props));

    // The overlay follows the state: while a deletion is pending, each render asks again. Once an
    // answer has cleared it, the render that follows takes the other branch and dismisses the
    // overlay.
    if (const auto& pending = state->pendingDelete()) {
        m_confirmation->ask(
            {pending->question, QStringLiteral("Delete")}, [state] { state->confirmDelete(); },
            [state] { state->cancelDelete(); });
    } else {
        m_confirmation->dismiss();
    }
}

zembrix::KeyResult HistoryPage::onKey(const QKeyEvent& event) {
    // Esc answers a question first; the screen is left only when none is asked.
    if (event.key() == Qt::Key_Escape && m_state->pendingDelete()) {
        // A repeat from a held key is consumed without cancelling, so an Esc still down when the
        // question appears does not answer it.
        if (!event.isAutoRepeat()) m_state->cancelDelete();
        return zembrix::KeyResult::handled;
    }
    return Screen::onKey(event);
}

QDate HistoryPage::today() const {
    // Without a supplied clock the system date is used; otherwise its milliseconds since the epoch
    // become a date in local time.
    if (!m_services.wallClockMs) return QDate::currentDate();
    return QDateTime::fromMSecsSinceEpoch(m_services.wallClockMs()).toLocalTime().date();
}

void HistoryPage::exportCsv() {
    const TestKind test = m_state->test();
    const auto path = m_export.askPath(this, history::historyCsvFileName(test, today()));
    if (!path) return;
    // The path is copied into the callback because the read may answer after this method has
    // returned. A failed read shows a message and writes no file.
    m_state->readForExport([this, test, path = *path](const HistoryRead& read) {
        if (read.error) {
            m_export.showFailure(this, QStringLiteral("Could not read the history: %1").arg(*read.error));
            return;
        }
        m_export.write(this, path, history::historyCsv(test, read.records));
    });
}

}  // namespace quib
