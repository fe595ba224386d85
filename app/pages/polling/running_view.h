#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;

namespace quib::polling {

// What the running view shows of the run under way.
struct RunningViewProps {
    // The label of the run's source; may be empty. A run keeps the one it started with.
    QString sourceLabel;
    std::int64_t secondsLeft = 0;
    // The live rate; 0 before the first events.
    double liveHz = 0.0;
    std::size_t samples = 0;
    // What assistive technology reads for the live rate and the sample count: the
    // same figures, refreshed less often.
    double announcedHz = 0.0;
    std::size_t announcedSamples = 0;
    bool moving = false;
    // A pointer move with no button held anywhere over the view (the framework mode counts them).
    std::function<void()> onHover;
};

// The run in progress: countdown, the "MOVE YOUR MOUSE" prompt that fades while
// the mouse moves, the live rate and the sample count, redrawn on every 100 ms
// tick of the run.
class RunningView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPromptFadeMs = 200;
    static constexpr double kPromptMovingOpacity = 0.25;

    using Props = RunningViewProps;

    explicit RunningView(Props props, QWidget* parent = nullptr);
    ~RunningView() override;
    Q_DISABLE_COPY_MOVE(RunningView)

    // The run's new readout; a run keeps the source it started with.
    void setProps(Props props);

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
    Props m_props;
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
