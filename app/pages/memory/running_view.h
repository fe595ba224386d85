#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/pages/memory/running_view_state.h"

class QLabel;
class QPushButton;

namespace quib {
struct AppServices;
}

namespace quib::ui {
class ColumnSpacing;
}

namespace quib::memory {

class MemoryGrid;

struct RunningViewProps {
    MemoryDifficulty difficulty = kDefaultDifficulty;
    std::function<void(const MemorySummary&)> onFinish;
    // Told when each lit cell has reached the screen (may be empty).
    std::function<void(const CellOnset&)> onCellShown;
    // The clock, scheduler and random generator the run uses.
    const AppServices* services = nullptr;
};

// One run in progress: the Difficulty, Level and Sequence pills, the status line,
// the stage badge, the grid, the Clicks and Reaction pills and FINISH. The view owns
// the run's state and redraws from it on every change.
class RunningView final : public QWidget {
    Q_OBJECT

public:
    using Props = RunningViewProps;

    explicit RunningView(Props props, QWidget* parent = nullptr);
    ~RunningView() override;
    Q_DISABLE_COPY_MOVE(RunningView)

    // A run keeps the difficulty it started with; a new run gets a new view.
    void setProps(Props) {}

    // Plays the first round: called once the view is fully shown, so that its first
    // cell does not light under the cross-fade.
    void start();
    // Cancels the run's timers; the view only fades out after this.
    void dispose();

    RunningViewState& state() const { return *m_state; }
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
    void render();
    // Fits the column to the view's size: closer spacing and a smaller grid in a short window.
    void fitTo(QSize room);

    std::unique_ptr<RunningViewState> m_state;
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
