#pragma once

#include <memory>

#include "app/pages/history/history_page_state.h"
#include "app/services/app_services.h"
#include "app/ui/file_export.h"
#include "zembrix/screen.h"

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

namespace ui {
class ConfirmOverlay;
}
namespace history {
class HistoryView;
}

// The history screen (route "/history"): per test, the trend of its headline figure and
// the list of its results, with a filter by subject, the details of a result, deleting
// (with a confirmation) and the export as CSV.
class HistoryPage final : public zembrix::Screen {
    Q_OBJECT

public:
    HistoryPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~HistoryPage() override;

    HistoryPageState& state() { return *m_state; }
    zembrix::ViewSwitcher* views() const { return m_views; }
    history::HistoryView* view() const;
    ui::ConfirmOverlay* confirmation() const { return m_confirmation; }
    // The export of the test's history (tests answer its dialog).
    ui::FileExport& fileExport() { return m_export; }

    void dispose() override;

protected:
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    void render();
    void exportCsv();
    QDate today() const;

    const AppServices& m_services;
    std::unique_ptr<HistoryPageState> m_state;
    zembrix::ViewSwitcher* m_views = nullptr;
    ui::ConfirmOverlay* m_confirmation = nullptr;
    ui::FileExport m_export;
};

}  // namespace quib
