#pragma once

#include <QPointF>
#include <chrono>
#include <cstdint>

#include "app/pages/precision/precision_page_state.h"
#include "app/services/app_services.h"
#include "app/ui/test_screen.h"

namespace quib {

// The precision test (route "/precision"): setup, running and results views,
// cross-faded over 300 ms, with the test keys; Esc goes back also in the middle of a run.
class PrecisionPage final : public TestScreen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFade{300};

    PrecisionPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PrecisionPage)

    const precision::PrecisionPageState& state() const { return *m_state; }

protected:
    void showSetup(const QString& key) override;
    void showRunning(const QString& key) override;
    void showResults(const QString& key) override;

private:
    // A press on the surface of the run with this counter; a view still fading out reaches nothing.
    void onPress(std::int64_t runCounter, QPointF position, const zembrix::Press& press);

    precision::PrecisionPageState* m_state = nullptr;
};

}  // namespace quib
