/*
 * Hosts a TestFlow in a screen with an optional title bar, the switching views and a footer.
 * Adopting the state wires its callbacks; from then on keys go to the state and its changes come
 * back through render, which calls the show method of the phase. The state must be adopted before
 * keys are handled or render is called, since both use it unchecked.
 */
#include "app/ui/test_screen.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/services/app_services.h"
#include "app/ui/app_footer.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/text.h"
#include "zembrix/press_events.h"
#include "zembrix/view_switcher.h"

namespace quib {

std::unique_ptr<zembrix::Random> makeRandom(const AppServices& services) {
    // An unset factory and one that answers null both fall back to the system's generator.
    std::unique_ptr<zembrix::Random> random = services.makeRandom ? services.makeRandom() : nullptr;
    if (!random) random = std::make_unique<zembrix::SystemRandom>();
    return random;
}

TestScreen::TestScreen(zembrix::Navigator& navigator, const AppServices& services, std::chrono::milliseconds fade,
                       const QString& topBarTitle, QWidget* parent)
    : Screen(navigator, parent),
      m_history(services.history),
      m_wallClockMs(services.wallClockMs),
      m_pressArrivals(services.pressArrivals),
      m_stopwatch(services.stopwatch),
      m_hasTopBar(!topBarTitle.isEmpty() && services.platform.isPhoneOrTablet()) {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_hasTopBar) {
        auto* bar = ui::makeText(topBarTitle, theme::text::kTopBar, body);
        bar->setFixedHeight(kTopBarHeight);
        bar->setContentsMargins(16, 0, 16, 0);
        column->addWidget(bar);
    }
    m_views = makeViewSwitcher(*this, fade, body);
    column->addWidget(m_views, 1);
    // frameTimings is dereferenced here, so the services must provide it.
    m_footer =
        addBodyWithFooter(*this, body, *services.frameTimings, m_hasTopBar ? ShortcutList{} : testScreenShortcuts(),
                          services.platform.isSmallPhone());
}

// The state's callbacks capture this screen, so they are cut before its members go. A call from a
// destructor reaches this class's dispose, not an override in a derived screen, whose part is
// already destroyed.
TestScreen::~TestScreen() { dispose(); }

zembrix::PressStamp TestScreen::stampPress(const zembrix::Press& press) const {
    return zembrix::stampPress(m_pressArrivals, *m_stopwatch, press);
}

// The state must not be null. The callbacks are set before the state is used, so its first change
// already renders and its first finished run finds the history.
void TestScreen::setFlow(std::unique_ptr<TestFlow> flow) {
    m_flow = std::move(flow);
    m_flow->setOnChanged([this] { render(); });
    // The state needs a plain yes or no, so only a handled result counts as having left.
    m_flow->setLeaveScreen([this] { return goBack() == zembrix::KeyResult::handled; });
    m_flow->setHistory(m_history, m_wallClockMs);
}

void TestScreen::dispose() {
    if (m_flow) m_flow->dispose();
}

zembrix::KeyResult TestScreen::onKey(const QKeyEvent& event) {
    return m_flow->onKey(event.key(), event.isAutoRepeat()) ? zembrix::KeyResult::handled : zembrix::KeyResult::ignored;
}

// Runs for changes within a phase too, such as a save's answer, so a show method can be called
// again with the key it had before.
void TestScreen::render() {
    const QString key = m_flow->viewKey();
    switch (m_flow->phase()) {
        case TestPhase::setup:
            showSetup(key);
            break;
        case TestPhase::running:
            showRunning(key);
            break;
        case TestPhase::results:
            showResults(key);
            break;
    }
}

}  // namespace quib
