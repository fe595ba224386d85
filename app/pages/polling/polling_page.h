#pragma once

#include <QPointer>
#include <memory>

#include "app/pages/polling/polling_page_state.h"
#include "app/services/app_services.h"
#include "zembrix/screen.h"

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

class AppFooter;

namespace polling {
class RunningView;
}  // namespace polling

// The polling-rate test (route "/polling"): setup, running and results views,
// cross-faded over 300 ms. R starts a new run and S returns to setup, both only
// outside the setup view; Esc goes back.
class PollingPage final : public zembrix::Screen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFade{300};

    PollingPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~PollingPage() override;
    Q_DISABLE_COPY_MOVE(PollingPage)

    void dispose() override;

    const polling::PollingPageState& state() const { return *m_state; }
    zembrix::ViewSwitcher* views() const { return m_views; }
    AppFooter* footer() const { return m_footer; }

protected:
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    void render();
    // Asks where to save the last run's reports and writes them; a failure is shown.
    void exportCsv();

    const AppServices& m_services;
    std::unique_ptr<polling::PollingPageState> m_state;
    zembrix::ViewSwitcher* m_views = nullptr;
    AppFooter* m_footer = nullptr;
    QPointer<polling::RunningView> m_running;
};

}  // namespace quib
