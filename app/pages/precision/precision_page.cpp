#include "app/pages/precision/precision_page.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/pages/precision/results_view.h"
#include "app/pages/precision/running_view.h"
#include "app/pages/precision/setup_view.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/text.h"
#include "zembrix/console.h"
#include "zembrix/numbers.h"
#include "zembrix/view_switcher.h"

namespace quib {

using precision::PrecisionPageState;
using precision::PrecisionPhase;

PrecisionPage::PrecisionPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent) {
    std::unique_ptr<zembrix::Random> random = services.makeRandom ? services.makeRandom() : nullptr;
    if (!random) random = std::make_unique<zembrix::SystemRandom>();
    m_state = std::make_unique<PrecisionPageState>(*services.stopwatch, *services.scheduler, std::move(random));

    const bool phone = services.platform.isPhoneOrTablet();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (phone) {
        // Phones and tablets get a top bar in place of the footer's key hints. Targets are
        // placed in the running view's own frame, which starts below the bar; only the
        // system's padding above it is kept clear.
        auto* bar = ui::makeText(QStringLiteral("Precision Test"), theme::text::kTopBar, body);
        bar->setFixedHeight(56);
        bar->setContentsMargins(16, 0, 16, 0);
        column->addWidget(bar);
        m_state->setTopInset(services.platform.safeAreaInsets.top());
    }
    m_views = makeViewSwitcher(*this, kFade, body);
    column->addWidget(m_views, 1);
    m_footer = addBodyWithFooter(*this, body, *services.frameTimings, phone ? ShortcutList{} : testScreenShortcuts(),
                                 services.platform.isSmallPhone());

    m_state->setOnChanged([this] { render(); });
    m_state->setOnRunChanged([this] { render(); });
    m_state->setLeaveScreen([this] { return goBack() == zembrix::KeyResult::handled; });
    render();
}

PrecisionPage::~PrecisionPage() { dispose(); }

void PrecisionPage::dispose() {
    // A run under way stops at once and reports nothing to a screen that is going away.
    m_state->setOnChanged({});
    m_state->setOnRunChanged({});
    if (auto* run = m_state->run()) run->dispose();
}

zembrix::KeyResult PrecisionPage::onKey(const QKeyEvent& event) {
    return m_state->onKey(event.key(), event.isAutoRepeat()) ? zembrix::KeyResult::handled
                                                             : zembrix::KeyResult::ignored;
}

void PrecisionPage::onPress(std::int64_t runCounter, QPointF position) {
    precision::RunningViewState* run = m_state->run();
    if (!run || m_state->runCounter() != runCounter) return;
    const std::size_t before = run->results().size();
    run->onPointerDown(position);
    if (run->results().size() == before) return;
    const precision::PrecisionResult& result = run->results().back();
    const auto clickMicros = result.clickMicros - result.spawnMicros;
    zembrix::printLine(QStringLiteral("Precision press: %1, click %2 ms (%3 us), move %4 ms, error %5 px")
                           .arg(result.isHit() ? QStringLiteral("hit") : QStringLiteral("miss"))
                           .arg(zembrix::roundHalfAwayFromZero(result.clickReactionMs()))
                           .arg(clickMicros)
                           .arg(zembrix::roundHalfAwayFromZero(result.moveReactionMs()))
                           .arg(zembrix::fixed2(result.errorPx())));
}

void PrecisionPage::render() {
    const PrecisionPageState& state = *m_state;
    PrecisionPageState* pageState = m_state.get();

    switch (state.phase()) {
        case PrecisionPhase::setup:
            m_views->show<precision::SetupView>(
                QStringLiteral("setup"),
                {state.durationSeconds(), [pageState](int seconds) { pageState->setDurationSeconds(seconds); },
                 [pageState] { pageState->startTest(); }});
            break;
        case PrecisionPhase::running: {
            // A new run gets a new view, also a restart during a run.
            const std::int64_t counter = state.runCounter();
            const precision::RunningViewState* run = state.run();
            m_views->show<precision::RunningView>(
                QStringLiteral("running:%1").arg(counter),
                {run && run->circleVisible(), run ? run->circleCenter() : QPointF(), run ? run->circleRadius() : 0.0,
                 [pageState, counter] {
                     if (pageState->runCounter() != counter) return;
                     if (auto* current = pageState->run()) current->onPointerMove();
                 },
                 [this, counter](QPointF position) { onPress(counter, position); },
                 [pageState](QSizeF size) { pageState->setAreaSize(size); }});
            break;
        }
        case PrecisionPhase::results:
            m_views->show<precision::ResultsView>(
                QStringLiteral("results"),
                {state.results(), [pageState] { pageState->reset(); }, [pageState] { pageState->back(); }});
            break;
    }
}

}  // namespace quib
