#pragma once

#include <memory>

#include "app/pages/settings/settings_page_state.h"
#include "app/services/app_services.h"
#include "zembrix/screen.h"

class QLabel;

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

namespace ui {
class DropDown;
}
namespace settings {
class SettingsView;
}

// The settings screen: sample rate and buffer size of the audio engine. A choice
// is stored and the engine restarted at once; a status box tells the outcome.
class SettingsPage final : public zembrix::Screen {
    Q_OBJECT

public:
    SettingsPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    ~SettingsPage() override;

    const SettingsPageState& state() const { return *m_state; }
    zembrix::ViewSwitcher* views() const { return m_views; }
    // The view once loaded and its controls; null while loading.
    settings::SettingsView* readyView() const;
    ui::DropDown* sampleRateList() const;
    ui::DropDown* bufferSizeList() const;
    QLabel* statusBox() const;
    QLabel* readProblemLine() const;

private:
    void render();

    std::unique_ptr<SettingsPageState> m_state;
    zembrix::ViewSwitcher* m_views = nullptr;
};

}  // namespace quib
