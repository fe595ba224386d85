#pragma once

#include <memory>

#include "app/pages/latency/latency_page_state.h"
#include "app/services/app_services.h"
#include "zembrix/screen.h"

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

class AppFooter;

// The screen of route "/latency": the session state and the view of its phase
// ("idle", "interstitial", "running", "results"), cross-faded over 300 ms.
class LatencyPage final : public zembrix::Screen {
    Q_OBJECT

public:
    LatencyPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~LatencyPage() override;

    void dispose() override;

    latency::LatencyPageState& state() { return *m_state; }
    zembrix::ViewSwitcher* switcher() const { return m_switcher; }
    AppFooter* footer() const { return m_footer; }

    static QString viewKey(latency::AppPhase phase);

protected:
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    void render();
    void logReaction(const latency::RecordedReaction& reaction);
    void logResults();

    std::unique_ptr<latency::LatencyPageState> m_state;
    zembrix::ViewSwitcher* m_switcher = nullptr;
    AppFooter* m_footer = nullptr;
    int m_topInset = 0;
    latency::AppPhase m_renderedPhase = latency::AppPhase::idle;
};

}  // namespace quib
