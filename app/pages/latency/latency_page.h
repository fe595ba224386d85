#pragma once

#include "app/pages/latency/latency_page_state.h"
#include "app/services/app_services.h"
#include "app/ui/test_screen.h"

namespace quib {

// The screen of route "/latency": the variants to test, then for each variant an
// interstitial and its trials, then the results, cross-faded over 300 ms, with the
// test keys; reaction keys go to the trial.
class LatencyPage final : public TestScreen {
    Q_OBJECT

public:
    LatencyPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(LatencyPage)

    latency::LatencyPageState& state() { return *m_state; }

protected:
    void showSetup(const QString& key) override;
    void showRunning(const QString& key) override;
    void showResults(const QString& key) override;
    // Reaction keys are stamped where they reached the process, like mouse presses.
    zembrix::KeyResult onKey(const QKeyEvent& event) override;

private:
    void logReaction(const latency::RecordedReaction& reaction);
    void logResults();

    latency::LatencyPageState* m_state = nullptr;
    int m_topInset = 0;
    bool m_resultsLogged = false;
};

}  // namespace quib
