#pragma once

#include <QPointer>
#include <chrono>
#include <memory>

#include "app/pages/memory/memory_page_state.h"
#include "app/services/app_services.h"
#include "zembrix/screen.h"

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

class AppFooter;

namespace memory {
class RunningView;
struct CellOnset;
}  // namespace memory

// The memory test (route "/memory"): setup, running and results views, cross-faded
// over 250 ms. R starts a new run and S returns to setup, both only outside the setup
// view; Esc goes back. Each lit cell of a playback is logged with how late it reached
// the screen.
class MemoryPage final : public zembrix::Screen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFade{250};

    MemoryPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~MemoryPage() override;
    Q_DISABLE_COPY_MOVE(MemoryPage)

    void dispose() override;

    const memory::MemoryPageState& state() const { return *m_state; }
    zembrix::ViewSwitcher* views() const { return m_views; }
    AppFooter* footer() const { return m_footer; }

protected:
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    void render();
    static void logCellShown(const memory::CellOnset& onset);

    const AppServices& m_services;
    std::unique_ptr<memory::MemoryPageState> m_state;
    zembrix::ViewSwitcher* m_views = nullptr;
    AppFooter* m_footer = nullptr;
    QPointer<memory::RunningView> m_running;
};

}  // namespace quib
