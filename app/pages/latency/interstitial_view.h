/*
 * Declares the announcement view and the props that drive it. The owner passes the variant, its
 * place in the run and a callback; the accessors expose the child widgets, which live as long as
 * the view.
 */
#pragma once

#include <QWidget>
#include <functional>

#include "app/pages/latency/variant.h"

class QLabel;
class QPushButton;

namespace quib::ui {
class GradientText;
}

namespace quib::latency {

class ProgressDots;

struct InterstitialViewProps {
    Variant variant = Variant::visualMouse;
    // Counts from 0 among the variants of this run, so the last one equals variantCount - 1.
    int variantIndex = 0;
    int variantCount = 1;
    // May be empty, in which case the button does nothing.
    std::function<void()> onContinue;
};

// Phase interstitial: announces the variant that runs next.
class InterstitialView final : public QWidget {
    Q_OBJECT

public:
    using Props = InterstitialViewProps;

    explicit InterstitialView(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    QLabel* heading() const { return m_heading; }
    ui::GradientText* titleText() const { return m_title; }
    QLabel* stimulusRow() const { return m_stimulus; }
    QLabel* inputRow() const { return m_input; }
    QLabel* trialsRow() const { return m_trials; }
    QLabel* infoLine() const { return m_info; }
    QPushButton* continueButton() const { return m_continue; }
    ProgressDots* dots() const { return m_dots; }

    static QString stimulusText(Variant variant);
    static QString infoText(Variant variant);

private:
    Props m_props;
    ProgressDots* m_dots = nullptr;
    QLabel* m_heading = nullptr;
    ui::GradientText* m_title = nullptr;
    // Both icon labels are redrawn by setProps(), as stimulus and input differ between variants.
    QLabel* m_stimulusIcon = nullptr;
    QLabel* m_inputIcon = nullptr;
    QLabel* m_stimulus = nullptr;
    QLabel* m_input = nullptr;
    // Written once in the constructor, unlike the two lines above it.
    QLabel* m_trials = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_continue = nullptr;
};

}  // namespace quib::latency
