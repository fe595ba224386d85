#include "app/pages/latency/latency_page.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "app/pages/latency/idle_view.h"
#include "app/pages/latency/interstitial_view.h"
#include "app/pages/latency/results_view.h"
#include "app/pages/latency/running_view.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/text.h"
#include "zembrix/console.h"
#include "zembrix/view_switcher.h"

namespace quib {

using namespace latency;

namespace {

constexpr std::chrono::milliseconds kFade(300);

}  // namespace

LatencyPage::LatencyPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent) {
    std::unique_ptr<zembrix::Random> random = services.makeRandom ? services.makeRandom() : nullptr;
    if (!random) random = std::make_unique<zembrix::SystemRandom>();
    m_state = std::make_unique<LatencyPageState>(*services.stopwatch, *services.scheduler, std::move(random),
                                                 services.audio, services.settings);

    const bool phone = services.platform.isPhoneOrTablet();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (phone) {
        // Phones and tablets get a top bar in place of the footer's key hints.
        auto* bar = ui::makeText(QStringLiteral("Latency Test"), theme::text::kTopBar, body);
        bar->setFixedHeight(56);
        bar->setContentsMargins(16, 0, 16, 0);
        column->addWidget(bar);
        m_topInset = static_cast<int>(services.platform.safeAreaInsets.top()) + 56;
    }
    m_switcher = makeViewSwitcher(*this, kFade, body);
    column->addWidget(m_switcher, 1);
    m_footer = addBodyWithFooter(*this, body, *services.frameTimings, phone ? ShortcutList{} : testScreenShortcuts(),
                                 services.platform.isSmallPhone());

    m_state->setOnChanged([this] { render(); });
    m_state->setLeaveScreen([this] { return goBack() == zembrix::KeyResult::handled; });
    m_state->setOnReactionRecorded([this](const RecordedReaction& reaction) { logReaction(reaction); });
    m_state->initState();
    render();
}

LatencyPage::~LatencyPage() { m_state->dispose(); }

void LatencyPage::dispose() { m_state->dispose(); }

QString LatencyPage::viewKey(AppPhase phase) {
    switch (phase) {
        case AppPhase::idle:
            return QStringLiteral("idle");
        case AppPhase::interstitial:
            return QStringLiteral("interstitial");
        case AppPhase::running:
            return QStringLiteral("running");
        case AppPhase::results:
            return QStringLiteral("results");
    }
    return {};
}

zembrix::KeyResult LatencyPage::onKey(const QKeyEvent& event) {
    return m_state->onKey(event.key(), event.isAutoRepeat()) ? zembrix::KeyResult::handled
                                                             : zembrix::KeyResult::ignored;
}

void LatencyPage::render() {
    const LatencyPageState& state = *m_state;
    const AppPhase phase = state.phase();
    const QString key = viewKey(phase);
    const int count = static_cast<int>(state.activeVariants().size());
    LatencyPageState* pageState = m_state.get();

    switch (phase) {
        case AppPhase::idle:
            m_switcher->show<IdleView>(
                key, {state.selected(), [pageState](Variant variant) { pageState->toggleVariant(variant); },
                      [pageState] { pageState->startSession(); }});
            break;
        case AppPhase::interstitial:
            m_switcher->show<InterstitialView>(key, {state.currentVariant(), state.variantIndex(), count,
                                                     [pageState] { pageState->continueFromInterstitial(); }});
            break;
        case AppPhase::running:
            m_switcher->show<RunningView>(
                key, {state.currentVariant(), state.trialPhase(), state.trialIndex(), state.variantIndex(), count,
                      state.lastReactionMs(), [pageState] { pageState->onPointerPress(); }, m_topInset,
                      state.audioFailure()});
            break;
        case AppPhase::results:
            m_switcher->show<ResultsView>(key, {state.results(), state.activeVariants(),
                                                [pageState] { pageState->reset(); }, [this] { goBack(); }});
            if (m_renderedPhase != AppPhase::results) logResults();
            break;
    }
    m_renderedPhase = phase;
}

void LatencyPage::logReaction(const RecordedReaction& reaction) {
    zembrix::printLine(QStringLiteral("Latency reaction: %1, trial %2/%3: %4 ms (%5 us)")
                           .arg(title(reaction.variant))
                           .arg(reaction.trial)
                           .arg(kTrialsPerVariant)
                           .arg(reaction.ms)
                           .arg(reaction.elapsedMicros));
}

void LatencyPage::logResults() {
    for (Variant variant : m_state->activeVariants()) {
        QStringList values;
        for (int reaction : m_state->results().at(variant)) values << QString::number(reaction);
        zembrix::printLine(QStringLiteral("Latency results: %1: %2 (average %3 ms)")
                               .arg(title(variant), values.join(QStringLiteral(", ")))
                               .arg(averageMs(m_state->results().at(variant))));
    }
}

}  // namespace quib
