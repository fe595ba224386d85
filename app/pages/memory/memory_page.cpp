#include "app/pages/memory/memory_page.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/pages/memory/results_view.h"
#include "app/pages/memory/running_view.h"
#include "app/pages/memory/setup_view.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/text.h"
#include "zembrix/console.h"
#include "zembrix/view_switcher.h"

namespace quib {

using memory::MemoryPhase;

MemoryPage::MemoryPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent), m_services(services), m_state(std::make_unique<memory::MemoryPageState>()) {
    const bool phone = services.platform.isPhoneOrTablet();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (phone) {
        // Phones and tablets get a top bar in place of the footer's key hints.
        auto* bar = ui::makeText(QStringLiteral("Simple Memory Test"), theme::text::kTopBar, body);
        bar->setFixedHeight(56);
        bar->setContentsMargins(16, 0, 16, 0);
        column->addWidget(bar);
    }
    m_views = makeViewSwitcher(*this, kFade, body);
    column->addWidget(m_views, 1);
    m_footer = addBodyWithFooter(*this, body, *services.frameTimings, phone ? ShortcutList{} : testScreenShortcuts(),
                                 services.platform.isSmallPhone());

    // A run's playback starts once its view has faded in completely: a cell lit under
    // the cross-fade could pass unseen.
    connect(m_views, &zembrix::ViewSwitcher::viewShown, this, [](QWidget* view) {
        if (auto* running = qobject_cast<memory::RunningView*>(view)) running->start();
    });
    m_state->setOnChanged([this] { render(); });
    m_state->setLeaveScreen([this] { return goBack() == zembrix::KeyResult::handled; });
    render();
}

MemoryPage::~MemoryPage() { dispose(); }

void MemoryPage::dispose() {
    m_state->setOnChanged({});
    if (m_running) m_running->dispose();
}

zembrix::KeyResult MemoryPage::onKey(const QKeyEvent& event) {
    return m_state->onKey(event.key(), event.isAutoRepeat()) ? zembrix::KeyResult::handled
                                                             : zembrix::KeyResult::ignored;
}

void MemoryPage::render() {
    const memory::MemoryPageState& state = *m_state;
    memory::MemoryPageState* pageState = m_state.get();

    QString key;
    switch (state.phase()) {
        case MemoryPhase::setup:
            key = QStringLiteral("setup");
            break;
        case MemoryPhase::running:
            key = QStringLiteral("running:%1").arg(state.runCounter());
            break;
        case MemoryPhase::results:
            key = QStringLiteral("results");
            break;
    }

    // A run that is being replaced stops at once, not at the end of its fade.
    if (m_running && key != m_views->currentKey()) {
        m_running->dispose();
        m_running = nullptr;
    }

    switch (state.phase()) {
        case MemoryPhase::setup:
            m_views->show<memory::SetupView>(
                key, {state.difficulty(),
                      [pageState](memory::MemoryDifficulty difficulty) { pageState->setDifficulty(difficulty); },
                      [pageState] { pageState->startTest(); }});
            break;
        case MemoryPhase::running:
            m_running = m_views->show<memory::RunningView>(
                key, {state.difficulty(),
                      [pageState](const memory::MemorySummary& summary) { pageState->finishTest(summary); },
                      &MemoryPage::logCellShown, &m_services});
            break;
        case MemoryPhase::results:
            m_views->show<memory::ResultsView>(
                key, {state.summary(), [pageState] { pageState->startTest(); }, [pageState] { pageState->reset(); }});
            break;
    }
}

void MemoryPage::logCellShown(const memory::CellOnset& onset) {
    const auto ms = [](std::int64_t micros) { return QString::number(static_cast<double>(micros) / 1000.0, 'f', 3); };
    zembrix::printLine(QStringLiteral("Memory cell shown: cell %1, due %2 ms, timer %3 ms late, screen %4 ms late")
                           .arg(onset.cell)
                           .arg(ms(onset.dueMicros), ms(onset.firedMicros - onset.dueMicros),
                                ms(onset.shownMicros - onset.dueMicros)));
}

}  // namespace quib
