#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/pages/precision/precision_result.h"

class QPushButton;
class QVBoxLayout;

namespace quib::ui {
class ColumnSpacing;
class PastResultsLine;
class StatCard;
}  // namespace quib::ui

namespace quib::precision {

struct ResultsViewProps {
    std::vector<PrecisionResult> results;
    std::function<void()> onRetry;
    // Leaves the screen.
    std::function<void()> onBack;
    // How the result stands against the past (HistorySave::linesFor); none without a history.
    QStringList pastLines;
};

// The run's figures: seven metric cards and RETRY; "No data recorded." and Back
// when nothing was pressed.
class ResultsView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCardWidth = 150;

    using Props = ResultsViewProps;

    explicit ResultsView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultsView)

    // The results are fixed once shown; the actions and the lines about the past are replaced.
    void setProps(Props props);

    // The metric cards in the order shown; none when nothing was recorded.
    const std::vector<ui::StatCard*>& cards() const { return m_cards; }
    // RETRY, or Back when nothing was recorded.
    QPushButton* actionButton() const { return m_action; }
    // Null when nothing was recorded.
    ui::PastResultsLine* pastLine() const { return m_past; }

private:
    void buildCards(QWidget* content, QVBoxLayout* column, ui::ColumnSpacing& spacing);
    void buildNoData(QWidget* content, QVBoxLayout* column);

    Props m_props;
    std::vector<ui::StatCard*> m_cards;
    QPushButton* m_action = nullptr;
    ui::PastResultsLine* m_past = nullptr;
};

}  // namespace quib::precision
