#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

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

private:
    Props m_props;
    std::vector<std::pair<int, ui::ChoiceChip*>> m_durationChips;
    std::vector<std::pair<PollingMode, ui::ChoiceChip*>> m_modeChips;
    QLabel* m_reason = nullptr;
    QLabel* m_detail = nullptr;
    QPushButton* m_start = nullptr;
};

}  // namespace quib::polling
