/*
 * Connects the polling state to its setup, running and results views. Each show function hands its
 * view the state's current values together with callbacks that lead back into the state, so the
 * views hold no test logic here. The results can also be exported as CSV.
 */
#include "app/pages/polling/polling_page.h"

#include <QDate>

#include "app/pages/polling/report_csv.h"

#include "app/pages/polling/results_view.h"
#include "app/pages/polling/running_view.h"
#include "app/pages/polling/setup_view.h"
#include "zembrix/view_switcher.h"

namespace quib {

using polling::PollingPageState;

PollingPage::PollingPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : TestScreen(navigator, services, kFade, QString(), parent) {
    // The page keeps a plain pointer and hands over ownership. It has to be set before render(),
    // since the show functions dereference it.
    m_state =
        adoptFlow(std::make_unique<PollingPageState>(*services.stopwatch, *services.scheduler, *services.rawMouse));
    render();
    // Capability is optional in the setup view, so the page can be drawn before the answer; the
    // answer then reports a change.
    m_state->checkCapability();
}

void PollingPage::showSetup(const QString& key) {
    PollingPageState* state = m_state;
    views()->show<polling::SetupView>(
        key,
        {state->durationSeconds(), [state](int seconds) { state->setDurationSeconds(seconds); }, state->mode(),
         [state](PollingMode mode) { state->setMode(mode); }, state->capability(), [state] { state->startTest(); },
         state->devices(), state->device(), [state](std::optional<std::int64_t> device) { state->setDevice(device); }});
}

void PollingPage::showRunning(const QString& key) {
    PollingPageState* state = m_state;
    const polling::PollingRun* run = state->run();
    if (!run) return;
    // Pointer moves over a view still fading out reach no run.
    const std::int64_t counter = state->runCounter();
    // The callback captures the counter, not the run, because the run may be destroyed while the
    // view still exists. It looks the run up again on each move and gives up when the counter has
    // moved on.
    views()->show<polling::RunningView>(
        key, {state->sourceLabel(), run->secondsLeft(), run->liveHz(), run->timestamps().size(), run->announcedHz(),
              run->announcedSamples(), run->isMoving(), [state, counter] {
                  if (state->runCounter() != counter) return;
                  if (auto* current = state->run()) current->onHover();
              }});
}

// The restart callback goes straight to startTest(), which keeps the chosen duration, mode and
// device.
void PollingPage::showResults(const QString& key) {
    PollingPageState* state = m_state;
    views()->show<polling::ResultsView>(
        key,
        {state->timestamps(), state->sourceLabel(), [state] { state->startTest(); }, state->timesUs(),
         [this] { exportCsv(); }, state->runDeviceName(), state->historySave().linesFor(0), state->timesMeasured()});
}

void PollingPage::exportCsv() {
    const polling::PollingStats stats = polling::calcStats(m_state->timestamps());
    m_export.run(this, polling::reportCsvFileName(QDate::currentDate(), stats.nearestStandardHz), [this] {
        std::vector<std::int64_t> timesUs = m_state->timesUs();
        // Without microsecond times the millisecond ones are scaled up, so 12 ms is written as
        // 12000 µs.
        if (timesUs.empty())
            for (const std::int64_t ms : m_state->timestamps()) timesUs.push_back(ms * 1000);
        return polling::reportCsv(timesUs, m_state->sourceLabel());
    });
}

}  // namespace quib
