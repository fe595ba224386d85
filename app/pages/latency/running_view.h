#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/pages/latency/latency_page_state.h"
#include "app/pages/latency/variant.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/press_tracker.h"

class QLabel;

namespace quib::latency {

class ProgressDots;

struct RunningViewProps {
    Variant variant = Variant::visualMouse;
    TrialPhase trialPhase = TrialPhase::waiting;
    int trialIndex = 0;
    int variantIndex = 0;
    int variantCount = 1;
    int lastReactionMs = 0;
    // A press of a mouse button in the view, as the engine describes it.
    std::function<void(const zembrix::Press&)> onInput;
    int topInset = 0;
    // Why the audio trial under way halted without sound; shown above the panel.
    std::optional<QString> audioFailure;
};

// What the stimulus panel shows for a trial phase.
struct PanelLook {
    QString text;
    QColor textColor;
    QColor panelColor;
};
PanelLook panelLook(Variant variant, TrialPhase phase, int lastReactionMs);
// "Trial {k} / 5": k counts the trial under way, or the one just recorded.
QString trialCounterText(TrialPhase phase, int trialIndex);

// The coloured stimulus panel with its one centred word.
class StimulusPanel final : public QWidget {
    Q_OBJECT

public:
    explicit StimulusPanel(QWidget* parent = nullptr);
    void setLook(const PanelLook& look);
    const PanelLook& look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PanelLook m_look;
};

// Phase running: header, stimulus panel and progress strip. The whole view is one
// pointer area: while the variant uses the mouse, every press of any button is
// reported at once (the release only tells a double click from a new press).
class RunningView final : public QWidget {
    Q_OBJECT

public:
    using Props = RunningViewProps;

    explicit RunningView(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    QLabel* titlePill() const { return m_pill; }
    QLabel* trialCounter() const { return m_counter; }
    QLabel* inputHintLabel() const { return m_hint; }
    // The audio failure line; hidden while there is none.
    QLabel* audioFailureBanner() const { return m_audioFailure; }
    StimulusPanel* panel() const { return m_panel; }
    ProgressDots* dots() const { return m_dots; }

protected:
    bool event(QEvent* event) override;

private:
    Props m_props;
    zembrix::PressTracker m_presses;
    QWidget* m_header = nullptr;
    QLabel* m_pill = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_inputIcon = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_audioFailure = nullptr;
    StimulusPanel* m_panel = nullptr;
    ProgressDots* m_dots = nullptr;
};

}  // namespace quib::latency
