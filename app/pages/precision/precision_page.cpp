/*
 * Connects the precision state to its setup, running and results views. Each show method fills a
 * view's props with current values from the state and with callbacks that lead back into it.
 * Presses take a detour through onPress(), which passes them to the run and logs those it
 * accepted. The callbacks hold a plain pointer to the state, so the state must outlive their use.
 */
#include "app/pages/precision/precision_page.h"

#include "app/pages/precision/results_view.h"
#include "app/pages/precision/running_view.h"
#include "app/pages/precision/setup_view.h"
#include "zembrix/console.h"
#include "zembrix/numbers.h"
#include "zembrix/view_switcher.h"

namespace quib {

using precision::PrecisionPageState;

PrecisionPage::PrecisionPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : TestScreen(navigator, services, kFade, QStringLiteral("Precision Test"), parent) {
    m_state =
        adoptFlow(std::make_unique<PrecisionPageState>(*services.stopwatch, *services.scheduler, makeRandom(services)));
    // Targets are placed in the running view's own frame, which starts below the top bar;
    // only the system's padding above it is kept clear.
    if (hasTopBar()) m_state->setTopInset(services.platform.safeAreaInsets.top());
    // The circle appears and goes away through this callback, apart from the state's ordinary
    // change notice; without it the running view would keep stale circle props.
    m_state->setOnRunChanged([this] { render(); });
    // Comes after m_state is set, because the show methods read it.
    render();
}

void PrecisionPage::onPress(std::int64_t runCounter, QPointF position, const zembrix::Press& press) {
    precision::PrecisionRun* run = m_state->run();
    if (!run || m_state->runCounter() != runCounter) return;
    // The run drops presses made during a pause or before the circle was painted. Only a grown
    // result list proves that this press counted, and that back() is its result.
    const std::size_t before = run->results().size();
    run->onPointerDown(position, stampPress(press));
    if (run->results().size() == before) return;
    const precision::PrecisionResult& result = run->results().back();
    // The exact microseconds are logged beside the rounded value: 312600 us prints as 313 ms.
    const auto clickMicros = result.clickMicros - result.spawnMicros;
    zembrix::printLine(QStringLiteral("Precision press: %1, click %2 ms (%3 us), move %4 ms, error %5 px")
                           .arg(result.isHit() ? QStringLiteral("hit") : QStringLiteral("miss"))
                           .arg(zembrix::roundHalfAwayFromZero(result.clickReactionMs()))
                           .arg(clickMicros)
                           .arg(zembrix::roundHalfAwayFromZero(result.moveReactionMs()))
                           .arg(zembrix::fixed2(result.errorPx())));
}

void PrecisionPage::showSetup(const QString& key) {
    PrecisionPageState* state = m_state;
    // A new length is only stored here; startTest() copies it into the config of the next run.
    views()->show<precision::SetupView>(
        key, {state->durationSeconds(), [state](int seconds) { state->setDurationSeconds(seconds); },
              [state] { state->startTest(); }});
}

void PrecisionPage::showRunning(const QString& key) {
    // A new run gets a new view, also a restart during a run.
    PrecisionPageState* state = m_state;
    // Captured by value, so the callbacks keep the number of the run they were made for, and input
    // from an older view can be told apart after a restart.
    const std::int64_t counter = state->runCounter();
    const precision::PrecisionRun* run = state->run();
    // Without a run the props describe a hidden circle of radius 0. The area size is passed on
    // without a counter check, since the state keeps it for later runs too.
    views()->show<precision::RunningView>(
        key, {run && run->circleVisible(), run ? run->circleCenter() : QPointF(), run ? run->circleRadius() : 0.0,
              [state, counter] {
                  // The run is looked up again at each movement instead of being captured, because
                  // a restart replaces it and leaving the running phase makes it null.
                  if (state->runCounter() != counter) return;
                  if (auto* current = state->run()) current->onPointerMove();
              },
              [this, counter](QPointF position, const zembrix::Press& press) { onPress(counter, position, press); },
              [state](QSizeF size) { state->setAreaSize(size); }});
}

void PrecisionPage::showResults(const QString& key) {
    PrecisionPageState* state = m_state;
    // reset() clears the results shown here and returns to setup, keeping the chosen length.
    views()->show<precision::ResultsView>(key, {state->results(), [state] { state->reset(); },
                                                [state] { state->leaveScreen(); }, state->historySave().linesFor(0)});
}

}  // namespace quib
