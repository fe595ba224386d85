#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "app/pages/latency/variant.h"
#include "app/ui/cards.h"
#include "app/ui/past_results_line.h"

class QLabel;
class QPushButton;

namespace quib::latency {

struct ResultsViewProps {
    std::map<Variant, std::vector<int>> reactions;
    std::vector<Variant> variants;
    std::function<void()> onReset;
    std::function<void()> onHome;
    // How each variant's result stands against its past (HistorySave::linesFor); none without a history.
    std::map<Variant, QStringList> pastLines;
};

// Mean of the reactions rounded to a whole millisecond (an exact half rounds up); 0 when empty.
int averageMs(const std::vector<int>& reactions);
// The rounded average less the fixed 5.33 ms buffer, rounded the same way.
int compensatedMs(int roundedAverage);

inline const QString kBufferLine = QStringLiteral("Audio buffer: 256 samples @ 48000 Hz = 5.33 ms latency");

// One variant's reactions and their average.
class ResultCard final : public ui::Card {
    Q_OBJECT

public:
    ResultCard(Variant variant, const std::vector<int>& reactions, QWidget* parent = nullptr);
    Variant variant() const { return m_variant; }
    QLabel* reactionsLine() const { return m_reactions; }
    QLabel* averageLine() const { return m_average; }
    QLabel* compensationLine() const { return m_compensation; }
    ui::PastResultsLine* pastLine() const { return m_past; }

private:
    Variant m_variant;
    ui::PastResultsLine* m_past = nullptr;
    QLabel* m_reactions = nullptr;
    QLabel* m_average = nullptr;
    QLabel* m_compensation = nullptr;
};

// Phase results: the average per variant, visual and audio sections, RESET and Back to Home.
class ResultsView final : public QWidget {
    Q_OBJECT

public:
    using Props = ResultsViewProps;

    explicit ResultsView(Props props, QWidget* parent = nullptr);
    // The results are fixed once shown; the actions and the lines about the past are replaced.
    void setProps(Props props);

    std::vector<ResultCard*> cards() const;
    QLabel* bufferLine() const { return m_bufferLine; }
    QWidget* visualSection() const { return m_visualSection; }
    QWidget* audioSection() const { return m_audioSection; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* homeButton() const { return m_home; }

private:
    void showPastLines();

    Props m_props;
    QLabel* m_bufferLine = nullptr;
    QWidget* m_visualSection = nullptr;
    QWidget* m_audioSection = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_home = nullptr;
};

}  // namespace quib::latency
