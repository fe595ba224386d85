#pragma once

#include <chrono>

#include "app/pages/polling/polling_page_state.h"
#include "app/services/app_services.h"
#include "app/ui/file_export.h"
#include "app/ui/test_screen.h"

namespace quib {

// The polling-rate test (route "/polling"): setup, running and results views,
// cross-faded over 300 ms, with the test keys.
class PollingPage final : public TestScreen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFade{300};

    PollingPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PollingPage)

    const polling::PollingPageState& state() const { return *m_state; }
    // The export of the results (tests answer its dialog).
    ui::FileExport& fileExport() { return m_export; }

protected:
    void showSetup(const QString& key) override;
    void showRunning(const QString& key) override;
    void showResults(const QString& key) override;

private:
    // Asks where to save the last run's reports and writes them; a failure is shown.
    void exportCsv();

    polling::PollingPageState* m_state = nullptr;
    ui::FileExport m_export;
};

}  // namespace quib
