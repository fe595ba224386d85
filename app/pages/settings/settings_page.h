#pragma once

#include <memory>

#include "app/services/app_services.h"
#include "app/pages/settings/settings_page_state.h"
#include "zembrix/screen.h"

class QLabel;

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

namespace settings {
class DropDown;
}

// The settings screen: sample rate and buffer size of the audio engine. A choice
// is stored and the engine restarted at once; a status box tells the outcome.
class SettingsPage final : public zembrix::Screen {
    Q_OBJECT

public:
    SettingsPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~SettingsPage() override;

    const SettingsPageState& state() const { return *m_state; }
    // The controls of the ready view; null while loading.
    settings::DropDown* sampleRateList() const { return m_sampleRate; }
    settings::DropDown* bufferSizeList() const { return m_bufferSize; }
    QLabel* statusBox() const { return m_status; }
    zembrix::ViewSwitcher* views() const { return m_views; }

private:
    void render();
    QWidget* buildReadyView();

    std::unique_ptr<SettingsPageState> m_state;
    zembrix::ViewSwitcher* m_views = nullptr;
    settings::DropDown* m_sampleRate = nullptr;
    settings::DropDown* m_bufferSize = nullptr;
    QWidget* m_statusRow = nullptr;
    QLabel* m_status = nullptr;
};

}  // namespace quib
