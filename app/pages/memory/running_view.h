#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "app/pages/memory/memory_grid.h"
#include "app/pages/memory/memory_run.h"

class QLabel;
class QPushButton;

namespace quib::ui {
class ColumnSpacing;
}

namespace quib::memory {

// What the running view shows of the run under way, and where its input goes.
struct RunningViewProps {
    MemoryDifficulty difficulty = kDefaultDifficulty;
    std::int64_t level = 1;
    std::int64_t sequenceLength = 1;
    QString status;
    RoundStage stage = RoundStage::watching;
    std::array<CellLook, kCellCount> cells{};
    bool acceptingInput = false;
    // The lower pills' values: Clicks "7 / 9"; Reaction "312 ms", or an em dash before the first click.
    QString clicks;
    QString reaction;
    // A press on a cell: the cell, the position inside it and its size.
    MemoryGrid::PressCallback onCellPressed;
    // FINISH.
    std::function<void()> onFinish;
};

// RunningViewProps from the run under way and the callbacks that reach it.
RunningViewProps runningViewProps(const MemoryRun& run, MemoryGrid::PressCallback onCellPressed,
                                  std::function<void()> onFinish);

// One run in progress: the Difficulty, Level and Sequence pills, the status line,
// the stage badge, the grid, the Clicks and Reaction pills and FINISH, drawn from
// the values the page hands it.
class RunningView final : public QWidget {
    Q_OBJECT

public:
    using Props = RunningViewProps;

    explicit RunningView(Props props, QWidget* parent = nullptr);
    ~RunningView() override;
    Q_DISABLE_COPY_MOVE(RunningView)

    // Shows the run's new values; a run keeps the difficulty it started with.
    void setProps(Props props);

    MemoryGrid* grid() const { return m_grid; }
    QLabel* difficultyPill() const { return m_difficultyPill; }
    QLabel* levelPill() const { return m_levelPill; }
    QLabel* sequencePill() const { return m_sequencePill; }
    QLabel* statusLine() const { return m_status; }
    QLabel* stageBadge() const { return m_badge; }
    QLabel* clicksPill() const { return m_clicksPill; }
    QLabel* reactionPill() const { return m_reactionPill; }
    QPushButton* finishButton() const { return m_finish; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Fits the column to the view's size: closer spacing and a smaller grid in a short window.
    void fitTo(QSize room);

    Props m_props;
    ui::ColumnSpacing* m_spacing = nullptr;
    QLabel* m_difficultyPill = nullptr;
    QLabel* m_levelPill = nullptr;
    QLabel* m_sequencePill = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_badge = nullptr;
    MemoryGrid* m_grid = nullptr;
    QLabel* m_clicksPill = nullptr;
    QLabel* m_reactionPill = nullptr;
    QPushButton* m_finish = nullptr;
    RoundStage m_badgeStage = RoundStage::feedback;
};

}  // namespace quib::memory
