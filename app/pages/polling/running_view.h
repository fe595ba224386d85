#pragma once

#include <QWidget>
#include <memory>

#include "app/pages/polling/running_view_state.h"

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace quib {
struct AppServices;
}

namespace quib::polling {

struct RunningViewProps {
    RunningViewConfig config;
    // The clock, scheduler and raw mouse service the run uses.
    const AppServices* services = nullptr;
};

// The run in progress: countdown, the "MOVE YOUR MOUSE" prompt that fades while
// the mouse moves, the live rate and the sample count, redrawn on every 100 ms
// tick. Pointer moves with no button held anywhere over the view are recorded
// unless a source delivers the events itself.
class RunningView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPromptFadeMs = 200;
    static constexpr double kPromptMovingOpacity = 0.25;

    using Props = RunningViewProps;

    explicit RunningView(Props props, QWidget* parent = nullptr);
    ~RunningView() override;
    Q_DISABLE_COPY_MOVE(RunningView)

    // A run keeps the settings it started with; a new run gets a new view.
    void setProps(Props) {}

    // Cancels the ticker and stops the source; the view only fades out after this.
    void dispose();

    const RunningViewState& state() const { return *m_state; }
    QLabel* banner() const { return m_banner; }
    QLabel* countdown() const { return m_countdown; }
    QLabel* prompt() const { return m_prompt; }
    QLabel* liveRate() const { return m_liveRate; }
    QLabel* samples() const { return m_samples; }
    QLabel* sourceLine() const { return m_source; }
    // The opacity the prompt is fading to (or stands at).
    double promptTargetOpacity() const { return m_promptTarget; }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void render();

    std::unique_ptr<RunningViewState> m_state;
    QLabel* m_banner = nullptr;
    QLabel* m_countdown = nullptr;
    QLabel* m_prompt = nullptr;
    QLabel* m_liveRate = nullptr;
    QLabel* m_samples = nullptr;
    QLabel* m_source = nullptr;
    QGraphicsOpacityEffect* m_promptOpacity = nullptr;
    QPropertyAnimation* m_promptFade = nullptr;
    double m_promptTarget = 1.0;
};

}  // namespace quib::polling
