#include "app/pages/polling/polling_page.h"

#include <QKeyEvent>

#include "app/pages/polling/results_view.h"
#include "app/pages/polling/running_view.h"
#include "app/pages/polling/setup_view.h"
#include "app/ui/screen_scaffold.h"
#include "zembrix/view_switcher.h"

namespace quib {

using polling::Phase;

PollingPage::PollingPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent), m_services(services) {
    m_state = std::make_unique<polling::PollingPageState>(*services.rawMouse, [this] { render(); });
    m_views = new zembrix::ViewSwitcher(kFade);
    m_footer = addBodyWithFooter(*this, m_views, *services.frameTimings, testScreenShortcuts(),
                                 services.platform.isSmallPhone());
    render();
    m_state->checkCapability();
}

PollingPage::~PollingPage() { dispose(); }

void PollingPage::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (m_running) m_running->dispose();
}

zembrix::KeyResult PollingPage::onKey(const QKeyEvent& event) {
    const bool outsideSetup = m_state->phase() != Phase::setup;
    switch (event.key()) {
        case Qt::Key_R:
            if (!outsideSetup) return zembrix::KeyResult::ignored;
            m_state->startTest();
            return zembrix::KeyResult::handled;
        case Qt::Key_S:
            if (!outsideSetup) return zembrix::KeyResult::ignored;
            m_state->reset();
            return zembrix::KeyResult::handled;
        default:
            return Screen::onKey(event);
    }
}

void PollingPage::render() {
    if (m_disposed) return;
    const polling::PollingPageState& state = *m_state;
    auto* pageState = m_state.get();

    QString key;
    switch (state.phase()) {
        case Phase::setup: key = QStringLiteral("setup"); break;
        case Phase::running: key = QStringLiteral("running:%1").arg(state.runCounter()); break;
        case Phase::results: key = QStringLiteral("results"); break;
    }

    // A running view that is being replaced stops at once, not at the end of its fade.
    if (m_running && key != m_views->currentKey()) {
        m_running->dispose();
        m_running = nullptr;
    }

    switch (state.phase()) {
        case Phase::setup: {
            polling::SetupViewModel model{
                state.durationSeconds(),
                [pageState](int seconds) { pageState->setDurationSeconds(seconds); },
                state.mode(),
                [pageState](PollingMode mode) { pageState->setMode(mode); },
                state.capability(),
                [pageState] { pageState->startTest(); },
            };
            QWidget* view = m_views->show(key, [&model] { return new polling::SetupView(model); });
            static_cast<polling::SetupView*>(view)->update(std::move(model));
            break;
        }
        case Phase::running: {
            m_views->show(key, [this, &state, pageState] {
                polling::RunningViewConfig config{
                    state.durationSeconds(), state.mode(), state.sourceLabel(),
                    [pageState](std::vector<std::int64_t> timestamps) { pageState->finishTest(std::move(timestamps)); }};
                m_running = new polling::RunningView(std::move(config), m_services);
                return m_running.data();
            });
            break;
        }
        case Phase::results:
            m_views->show(key, [&state, pageState] {
                return new polling::ResultsView({state.timestamps(), state.sourceLabel(), [pageState] { pageState->startTest(); }});
            });
            break;
    }
}

}  // namespace quib
