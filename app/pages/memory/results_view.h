#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/pages/memory/memory_summary.h"

class QLabel;
class QPushButton;

namespace quib::ui {
class PastResultsLine;
class StatCard;
}  // namespace quib::ui

namespace quib::memory {

struct ResultsViewProps {
    std::optional<MemorySummary> summary;
    std::function<void()> onRetry;
    std::function<void()> onBack;
    // How the result stands against the past (HistorySave::linesFor); none without a history.
    QStringList pastLines;
};

// RESULTS with the run's ten metric cards, RETRY and BACK TO SETUP; without a
// summary only a Back button.
class ResultsView final : public QWidget {
    Q_OBJECT

public:
    using Props = ResultsViewProps;

    explicit ResultsView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ResultsView)

    // The summary a view shows is fixed; the actions and the lines about the past are taken over.
    void setProps(Props props);

    const std::vector<ui::StatCard*>& cards() const { return m_cards; }
    // The card with this caption, or null.
    ui::StatCard* card(const QString& caption) const;
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* backButton() const { return m_back; }
    // Null without a summary.
    ui::PastResultsLine* pastLine() const { return m_past; }

private:
    Props m_props;
    std::vector<ui::StatCard*> m_cards;
    QPushButton* m_retry = nullptr;
    QPushButton* m_back = nullptr;
    ui::PastResultsLine* m_past = nullptr;
};

}  // namespace quib::memory
