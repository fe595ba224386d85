#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/services/raw_mouse/device_watch.h"
#include "app/services/raw_mouse/event_source.h"
#include "app/services/raw_mouse/raw_mouse_capability.h"

class QLabel;
class QPushButton;

namespace quib::ui {
class ChoiceChip;
}

namespace quib::polling {

struct SetupViewProps {
    int durationSeconds = 5;
    std::function<void(int)> onDurationSeconds;
    PollingMode mode = PollingMode::automatic;
    std::function<void(PollingMode)> onMode;
    // Absent while the probe is pending.
    std::optional<RawMouseCapability> capability;
    std::function<void()> onStart;
    // The devices that have reported; the choice is shown only for two or more.
    std::vector<RawMouseDevice> devices;
    // The chosen device; every device ("All devices") when empty.
    std::optional<std::int64_t> device;
    std::function<void(std::optional<std::int64_t>)> onDevice;
};

// The chip text of a mode: "Auto", "Raw", "Framework".
QString modeLabel(PollingMode mode);

// Run length, input mode and START. Shows the probe's reason when raw input is unavailable.
class SetupView final : public QWidget {
    Q_OBJECT

public:
    using Props = SetupViewProps;

    explicit SetupView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(SetupView)

    void setProps(Props props);

    ui::ChoiceChip* durationChip(int seconds) const;
    ui::ChoiceChip* modeChip(PollingMode mode) const;
    QPushButton* startButton() const { return m_start; }
    QLabel* reasonLine() const { return m_reason; }
    QLabel* detailLine() const { return m_detail; }
    // The device choice below START: hidden unless two or more devices reported.
    QWidget* deviceSection() const { return m_deviceSection; }
    // The chip for a device, or for "All devices" when device is empty; nullptr when absent.
    ui::ChoiceChip* deviceChip(std::optional<std::int64_t> device) const;
    // Says that Framework mode counts every device; shown only when that matters.
    QLabel* deviceNote() const { return m_deviceNote; }
    // Why no device can be chosen, in place of the choice, where the runner says so.
    QLabel* noDeviceChoiceLine() const { return m_noDeviceChoice; }

private:
    void showDevices();

    Props m_props;
    std::vector<std::pair<int, ui::ChoiceChip*>> m_durationChips;
    std::vector<std::pair<PollingMode, ui::ChoiceChip*>> m_modeChips;
    QLabel* m_reason = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_start = nullptr;
    QWidget* m_deviceSection = nullptr;
    QWidget* m_deviceChipRow = nullptr;
    std::vector<std::pair<std::optional<std::int64_t>, ui::ChoiceChip*>> m_deviceChips;
    std::vector<RawMouseDevice> m_shownDevices;
    QLabel* m_deviceNote = nullptr;
    QLabel* m_noDeviceChoice = nullptr;
};

}  // namespace quib::polling
