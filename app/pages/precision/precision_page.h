#pragma once

#include <QPointF>
#include <chrono>
#include <memory>

#include "app/pages/precision/precision_page_state.h"
#include "app/services/app_services.h"
#include "zembrix/screen.h"

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

class AppFooter;

// The precision test (route "/precision"): setup, running and results views,
// cross-faded over 300 ms. R starts a new run and S returns to setup, both only
// outside the setup view; Esc goes back, also in the middle of a run.
class PrecisionPage final : public zembrix::Screen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFade{300};

    PrecisionPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~PrecisionPage() override;
    Q_DISABLE_COPY_MOVE(PrecisionPage)

    void dispose() override;

    const precision::PrecisionPageState& state() const { return *m_state; }
    zembrix::ViewSwitcher* views() const { return m_views; }
    AppFooter* footer() const { return m_footer; }

protected:
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    void render();
    // A press on the surface of the run with this counter; a view still fading out reaches nothing.
    void onPress(std::int64_t runCounter, QPointF position);

    std::unique_ptr<precision::PrecisionPageState> m_state;
    zembrix::ViewSwitcher* m_views = nullptr;
    AppFooter* m_footer = nullptr;
};

}  // namespace quib
