/*
 * Interface of the duration and start screen, whose owner hears of a new duration through a
 * callback and sets the one shown through setProps.
 */
#pragma once

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QPushButton;

namespace quib::ui {
class ChoiceChip;
}

namespace quib::precision {

struct SetupViewProps {
    int durationSeconds = 20;
    std::function<void(int)> onDurationChanged;
    std::function<void()> onStart;
};

// The test length (10s, 20s, 30s or 60s) and START.
class SetupView final : public QWidget {
    Q_OBJECT

public:
    using Props = SetupViewProps;

    explicit SetupView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(SetupView)

    void setProps(Props props);

    // Null when seconds is not one of the offered durations.
    ui::ChoiceChip* durationChip(int seconds) const;
    QPushButton* startButton() const { return m_start; }

private:
    Props m_props;
    // Filled in the constructor alone; the Qt widget tree owns the chips.
    std::vector<std::pair<int, ui::ChoiceChip*>> m_durationChips;
    QPushButton* m_start = nullptr;
};

}  // namespace quib::precision
