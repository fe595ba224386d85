/*
 * Connects the settings state to what is on screen. The state calls render() on changes, and
 * render() hands the switcher a busy view while loading and the settings view with fresh values
 * afterwards. Choices go the other way: the view's callbacks reach the state, which queues the
 * change for the store and the engine and triggers another render.
 */
#include "app/pages/settings/settings_page.h"

#include "app/pages/settings/settings_view.h"
#include "app/ui/busy_indicator.h"
#include "app/ui/screen_scaffold.h"
#include "zembrix/view_switcher.h"

namespace quib {

SettingsPage::SettingsPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent) {
    m_state = std::make_unique<SettingsPageState>(*services.settings, *services.audio, this);
    m_views = makeViewSwitcher(*this, std::chrono::milliseconds(200));
    addBodyWithFooter(*this, m_views, *services.frameTimings, backOnlyShortcuts(), services.platform.isSmallPhone());
    // The listener and the first render come before loadSettings, so that the busy view is up
    // while the read runs and its outcome is drawn.
    m_state->setOnChanged([this] { render(); });
    render();
    m_state->loadSettings();
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::render() {
    const SettingsPageState& state = *m_state;
    if (state.loading()) {
        m_views->show<ui::BusyView>(QStringLiteral("loading"), {});
        return;
    }
    std::vector<QString> bufferLabels;
    // Labels are rebuilt on each ready render because the milliseconds depend on the sample rate:
    // 256 samples are 5.3 ms at 48000 Hz and 5.8 ms at 44100 Hz.
    for (int size : kBufferFrameChoices) bufferLabels.push_back(state.bufferLabel(size));
    SettingsPageState* pageState = m_state.get();
    m_views->show<settings::SettingsView>(
        QStringLiteral("ready"),
        {state.sampleRate(), state.bufferSize(), std::move(bufferLabels), state.statusMessage(), state.statusIsError(),
         state.readProblem(), [pageState](std::optional<int> rate) { pageState->onSampleRateChanged(rate); },
         [pageState](std::optional<int> size) { pageState->onBufferSizeChanged(size); }});
}

settings::SettingsView* SettingsPage::readyView() const {
    // The cast gives null while the busy view is current, and the accessors below pass that null
    // on.
    return qobject_cast<settings::SettingsView*>(m_views->currentView());
}

ui::DropDown* SettingsPage::sampleRateList() const {
    settings::SettingsView* view = readyView();
    return view ? view->sampleRateList() : nullptr;
}

ui::DropDown* SettingsPage::bufferSizeList() const {
    settings::SettingsView* view = readyView();
    return view ? view->bufferSizeList() : nullptr;
}

QLabel* SettingsPage::statusBox() const {
    settings::SettingsView* view = readyView();
    return view ? view->statusBox() : nullptr;
}

QLabel* SettingsPage::readProblemLine() const {
    settings::SettingsView* view = readyView();
    return view ? view->readProblemLine() : nullptr;
}

}  // namespace quib
