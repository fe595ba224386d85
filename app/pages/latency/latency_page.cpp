/*
 * Connects the latency state machine to the screen. The state owns the session, while this class
 * turns its current values into props for the setup, interstitial, running and results views and
 * sends their callbacks back to it. Presses and reaction keys are stamped here before they reach
 * the state, so that the measured time need not include handling delays. The page also prints each
 * reaction, and the results once per session.
 */
#include "app/pages/latency/latency_page.h"

#include <QKeyEvent>
#include "app/pages/latency/idle_view.h"
#include "app/pages/latency/interstitial_view.h"
#include "app/pages/latency/results_view.h"
#include "app/pages/latency/running_view.h"

#include "zembrix/console.h"
#include "zembrix/press_events.h"
#include "zembrix/view_switcher.h"

namespace quib {

using namespace latency;

namespace {

constexpr std::chrono::milliseconds kFade(300);

}  // namespace

LatencyPage::LatencyPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : TestScreen(navigator, services, kFade, QStringLiteral("Latency Test"), parent) {
    // adoptFlow() receives the ownership; m_state is a plain pointer for access to the concrete
    // type.
    m_state = adoptFlow(std::make_unique<LatencyPageState>(*services.stopwatch, *services.scheduler,
                                                           makeRandom(services), services.audio, services.settings));
    // Height covered by the safe area and the top bar together. It stays 0 without a top bar and
    // is passed on to the running view.
    if (hasTopBar()) m_topInset = static_cast<int>(services.platform.safeAreaInsets.top()) + kTopBarHeight;
    m_state->setOnReactionRecorded([this](const RecordedReaction& reaction) { logReaction(reaction); });
    // The state's clock origin is set here, before the first view can send input.
    m_state->initState();
    render();
}

void LatencyPage::showSetup(const QString& key) {
    LatencyPageState* state = m_state;
    // A return to the setup ends the session, so the next results are to be logged again.
    m_resultsLogged = false;
    views()->show<IdleView>(key, {state->selected(), [state](Variant variant) { state->toggleVariant(variant); },
                                  [state] { state->startSession(); }});
}

void LatencyPage::showRunning(const QString& key) {
    LatencyPageState* state = m_state;
    // Repeated here because a restart from the results goes straight to running without passing
    // the setup.
    m_resultsLogged = false;
    const int count = static_cast<int>(state->activeVariants().size());
    // Each variant's interstitial and its trials are views of their own within the run.
    if (state->runStage() == RunStage::interstitial) {
        views()->show<InterstitialView>(
            key + QStringLiteral("/interstitial"),
            {state->currentVariant(), state->variantIndex(), count, [state] { state->continueFromInterstitial(); }});
        return;
    }
    // The key stays the same from trial to trial, so phase and trial changes arrive as new props
    // for one view. The press is stamped inside the callback, before the state sees it.
    views()->show<RunningView>(
        key + QStringLiteral("/trials"),
        {state->currentVariant(), state->trialPhase(), state->trialIndex(), state->variantIndex(), count,
         state->lastReactionMs(),
         [this, state](const zembrix::Press& press) { state->onPointerPress(stampPress(press)); }, m_topInset,
         state->audioFailure()});
}

// Past lines are looked up by title, the same text that each history record carries as its
// subject. A variant for which the save has no index gets no entry in the map.
void LatencyPage::showResults(const QString& key) {
    LatencyPageState* state = m_state;
    std::map<Variant, QStringList> pastLines;
    const HistorySave& save = state->historySave();
    for (Variant variant : state->activeVariants()) {
        if (const auto index = save.indexOf(title(variant))) pastLines[variant] = save.linesFor(*index);
    }
    views()->show<ResultsView>(key, {state->results(), state->activeVariants(), [state] { state->reset(); },
                                     [this] { goBack(); }, std::move(pastLines)});
    // The results can be rendered more than once, and the flag keeps a repeated render from
    // printing them again.
    if (!m_resultsLogged) logResults();
    m_resultsLogged = true;
}

zembrix::KeyResult LatencyPage::onKey(const QKeyEvent& event) {
    // A key held down keeps sending repeats, which are no new reactions; they go to the base class
    // like other keys.
    if (!event.isAutoRepeat() && m_state->takesReactionKey(event.key())) {
        m_state->handleInput(stampPress(zembrix::pressOf(event, *this)));
        return zembrix::KeyResult::handled;
    }
    return TestScreen::onKey(event);
}

void LatencyPage::logReaction(const RecordedReaction& reaction) {
    // Which time the input was taken at: its arrival in the process, or the handler's own.
    const QString stamp =
        reaction.stamp == zembrix::StampSource::arrival ? QStringLiteral("arrival") : QStringLiteral("handler");
    // The trial number already counts from 1, because the state raises its index before reporting.
    // An elapsed time of 214600 us appears next to the rounded 215 ms.
    zembrix::printLine(QStringLiteral("Latency reaction: %1, trial %2/%3, %4 time: %5 ms (%6 us)")
                           .arg(title(reaction.variant))
                           .arg(reaction.trial)
                           .arg(kTrialsPerVariant)
                           .arg(stamp)
                           .arg(reaction.ms)
                           .arg(reaction.elapsedMicros));
}

void LatencyPage::logResults() {
    for (Variant variant : m_state->activeVariants()) {
        QStringList values;
        // at() throws for a missing key; the state creates an entry for each variant at
        // construction and empties lists without removing them.
        for (int reaction : m_state->results().at(variant)) values << QString::number(reaction);
        zembrix::printLine(QStringLiteral("Latency results: %1: %2 (average %3 ms)")
                               .arg(title(variant), values.join(QStringLiteral(", ")))
                               .arg(averageMs(m_state->results().at(variant))));
    }
}

}  // namespace quib
