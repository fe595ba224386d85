#pragma once

#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "app/pages/memory/memory_difficulty.h"
#include "app/ui/buttons.h"

class QLabel;
class QPushButton;

namespace quib::ui {
class ChoiceChip;
}

namespace quib::memory {

struct SetupViewProps {
    MemoryDifficulty difficulty = kDefaultDifficulty;
    std::function<void(MemoryDifficulty)> onDifficulty;
    std::function<void()> onStart;
};

// Title, the difficulty chips (the selected one in its difficulty's colour), the
// information box with the description and the wait after the sequence, and START.
class SetupView final : public QWidget {
    Q_OBJECT

public:
    using Props = SetupViewProps;

    explicit SetupView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(SetupView)

    void setProps(Props props);

    ui::ChoiceChip* chip(MemoryDifficulty difficulty) const;
    QLabel* title() const { return m_title; }
    QLabel* descriptionLine() const { return m_description; }
    QLabel* waitLine() const { return m_wait; }
    ui::Button* startButton() const { return m_start; }

private:
    Props m_props;
    std::vector<std::pair<MemoryDifficulty, ui::ChoiceChip*>> m_chips;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_wait = nullptr;
    ui::Button* m_start = nullptr;
};

}  // namespace quib::memory
