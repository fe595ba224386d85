#pragma once

#include <memory>

#include "app/pages/about/about_page_state.h"
#include "app/services/app_services.h"
#include "zembrix/screen.h"

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

class AppFooter;

namespace about {
class AboutView;
}

// The screen of route "/about": what QUIB is and who makes it, the maker's links, the
// update check and the version history from the update manifest.
class AboutPage final : public zembrix::Screen {
    Q_OBJECT

public:
    AboutPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~AboutPage() override;

    void dispose() override;

    about::AboutPageState& state() { return *m_state; }
    about::AboutView* view() const;
    zembrix::ViewSwitcher* switcher() const { return m_switcher; }
    AppFooter* footer() const { return m_footer; }

protected:
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    void render();

    MakerLinks m_maker;
    std::unique_ptr<about::AboutPageState> m_state;
    zembrix::ViewSwitcher* m_switcher = nullptr;
    AppFooter* m_footer = nullptr;
};

}  // namespace quib
