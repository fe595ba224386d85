#pragma once

#include <chrono>

#include "app/pages/memory/memory_page_state.h"
#include "app/services/app_services.h"
#include "app/ui/test_screen.h"

namespace quib {

namespace memory {
struct CellOnset;
}  // namespace memory

// The memory test (route "/memory"): setup, running and results views, cross-faded
// over 250 ms, with the test keys. A run's playback starts once its view has faded
// in. Each lit cell of a playback is logged with how late it reached the screen.
class MemoryPage final : public TestScreen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFade{250};

    MemoryPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(MemoryPage)

    const memory::MemoryPageState& state() const { return *m_state; }

protected:
    void showSetup(const QString& key) override;
    void showRunning(const QString& key) override;
    void showResults(const QString& key) override;

private:
    static void logCellShown(const memory::CellOnset& onset);

    memory::MemoryPageState* m_state = nullptr;
};

}  // namespace quib
