/*
 * Connects the memory test's state to its three views. User actions go from a view's callbacks
 * into the page state or its current run, and each show method builds its view's content from that
 * state. Playback is held back until the view switcher reports the running view as shown, and each
 * lit cell's timing comes back to be logged.
 */
#include "app/pages/memory/memory_page.h"

#include "app/pages/memory/results_view.h"
#include "app/pages/memory/running_view.h"
#include "app/pages/memory/setup_view.h"
#include "zembrix/console.h"
#include "zembrix/view_switcher.h"

namespace quib {

using memory::MemoryPageState;

MemoryPage::MemoryPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : TestScreen(navigator, services, kFade, QStringLiteral("Simple Memory Test"), parent) {
    // The factory holds services by reference and is called at every test start, so services must
    // outlive the state.
    m_state = adoptFlow(std::make_unique<MemoryPageState>(*services.stopwatch, *services.scheduler,
                                                          [&services] { return makeRandom(services); }));
    m_state->setOnCellShown(&MemoryPage::logCellShown);
    // A run's playback starts once its view has faded in completely: a cell lit under
    // the cross-fade could pass unseen.
    connect(views(), &zembrix::ViewSwitcher::viewShown, this, [this](QWidget* view) {
        // The signal also comes for other views, which the cast filters out; a repeated signal is
        // harmless, as a run's start() acts once.
        if (qobject_cast<memory::RunningView*>(view)) m_state->startPlayback();
    });
    render();
}

void MemoryPage::showSetup(const QString& key) {
    MemoryPageState* state = m_state;
    views()->show<memory::SetupView>(
        key, {state->difficulty(), [state](memory::MemoryDifficulty difficulty) { state->setDifficulty(difficulty); },
              [state] { state->startTest(); }});
}

void MemoryPage::showRunning(const QString& key) {
    MemoryPageState* state = m_state;
    const memory::MemoryRun* run = state->run();
    if (!run) return;
    // The view's callbacks reach the run of its own key: a view still fading out reaches nothing.
    const std::int64_t counter = state->runCounter();
    // The run is looked up at each call and never stored, so a callback firing after the run has
    // gone gets null instead of a dangling pointer.
    const auto current = [state, counter] { return state->runCounter() == counter ? state->run() : nullptr; };
    views()->show<memory::RunningView>(
        key,
        memory::runningViewProps(
            *run,
            [this, current](int cell, double x, double y, double width, double height, const zembrix::Press& press) {
                if (auto* now = current()) now->onCellPressed(cell, x, y, width, height, stampPress(press));
            },
            [current] {
                if (auto* now = current()) now->finishNow();
            }));
}

void MemoryPage::showResults(const QString& key) {
    MemoryPageState* state = m_state;
    // Index 0 is enough: the state yields at most one history record per run.
    views()->show<memory::ResultsView>(key, {state->summary(), [state] { state->startTest(); },
                                             [state] { state->reset(); }, state->historySave().linesFor(0)});
}

void MemoryPage::logCellShown(const memory::CellOnset& onset) {
    const auto ms = [](std::int64_t micros) { return QString::number(static_cast<double>(micros) / 1000.0, 'f', 3); };
    // Both delays count from the due time, so the screen's includes the timer's: due 1500000,
    // fired 1500400 and shown 1512000 microseconds log as 1500.000, 0.400 and 12.000 ms.
    zembrix::printLine(QStringLiteral("Memory cell shown: cell %1, due %2 ms, timer %3 ms late, screen %4 ms late")
                           .arg(onset.cell)
                           .arg(ms(onset.dueMicros), ms(onset.firedMicros - onset.dueMicros),
                                ms(onset.shownMicros - onset.dueMicros)));
}

}  // namespace quib
