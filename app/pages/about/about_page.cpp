/*
 * Connects the about screen's state object to its view. User actions go from the view's callbacks
 * into AboutPageState, which reports changes through onChanged, and render then hands the view a
 * new set of values.
 */
#include "app/pages/about/about_page.h"

#include <QKeyEvent>

#include "app/pages/about/about_view.h"
#include "app/ui/screen_scaffold.h"
#include "zembrix/platform_services.h"
#include "zembrix/view_switcher.h"

namespace quib {

AboutPage::AboutPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent), m_maker(services.maker) {
    // The client and the launcher are dereferenced here, so both pointers must be set in the
    // services.
    m_state = std::make_unique<about::AboutPageState>(*services.http, m_maker.updateManifestUrl,
                                                      zembrix::applicationVersion(), *services.urlLauncher);
    m_switcher = makeViewSwitcher(*this, std::chrono::milliseconds(200));
    m_footer = addBodyWithFooter(*this, m_switcher, *services.frameTimings, backOnlyShortcuts(),
                                 services.platform.isSmallPhone());
    // render uses both m_state and m_switcher, so it is connected and first called after both
    // exist.
    m_state->setOnChanged([this] { render(); });
    m_state->setLeaveScreen([this] { return goBack() == zembrix::KeyResult::handled; });
    render();
}

AboutPage::~AboutPage() = default;

void AboutPage::dispose() {
    // A check under way reports to nobody once the screen has left.
    m_state->setOnChanged({});
}

zembrix::KeyResult AboutPage::onKey(const QKeyEvent& event) {
    return m_state->onKey(event.key(), event.isAutoRepeat()) ? zembrix::KeyResult::handled
                                                             : zembrix::KeyResult::ignored;
}

// Null when the switcher's current view is not an AboutView.
about::AboutView* AboutPage::view() const { return qobject_cast<about::AboutView*>(m_switcher->currentView()); }

void AboutPage::render() {
    const about::AboutPageState& state = *m_state;
    // The callbacks below keep this plain pointer; it stays the same for the page's life because
    // m_state is set once, in the constructor.
    about::AboutPageState* pageState = m_state.get();
    m_switcher->show<about::AboutView>(
        QStringLiteral("about"),
        {m_maker.feedbackEmail, m_maker.feedbackUrl(), m_maker.productsText(), m_maker.productsUrl(), state.checking(),
         state.statusMessage(), state.statusIsError(), state.updateUrl(), state.linkNote(), state.historyToShow(),
         [pageState] { pageState->checkForUpdates(); },
         [pageState](const QString& link) { pageState->openUrl(link); }});
}

}  // namespace quib
