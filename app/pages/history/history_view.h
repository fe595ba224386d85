#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QFrame>
#include "app/services/history/history_record.h"
#include "app/ui/text.h"
#include "app/ui/trend_chart.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quib::ui {
class BusyIndicator;
class ChoiceChip;
class DropDown;
}  // namespace quib::ui

namespace quib::history {

// One result in the list.
struct ResultRowProps {
    std::int64_t id = 0;
    QString title;     // when, subject and headline figure
    QString settings;  // may be empty
    QString figures;   // may be empty
    bool detailsOpen = false;
    QString details;  // the per-trial values, or why they are not shown
    bool detailsIsProblem = false;
};

// A result of the list: its lines, "Details" and "Delete". Its accessible name is its text,
// so that assistive technology reads the row as one entry. Its looks come from the list's
// sheet (theme::listSheet); the per-trial values get their label when first opened.
class ResultRow final : public QFrame {
    Q_OBJECT

public:
    using Props = ResultRowProps;

    ResultRow(std::function<void(std::int64_t)> onDetails, std::function<void(std::int64_t)> onDelete,
              QWidget* parent = nullptr);
    void setProps(const Props& props, bool deleting);

    std::int64_t resultId() const { return m_props.id; }
    QLabel* titleLine() const { return m_title; }
    // The settings and figures.
    QLabel* textLine() const { return m_text; }
    // The per-trial values; null until first opened.
    QLabel* detailsLine() const { return m_details; }
    QPushButton* detailsButton() const { return m_detailsButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }

private:
    Props m_props;
    std::function<void(std::int64_t)> m_onDetails;
    std::function<void(std::int64_t)> m_onDelete;
    QVBoxLayout* m_lines = nullptr;
    ui::WrappedText* m_title = nullptr;
    ui::WrappedText* m_text = nullptr;
    ui::WrappedText* m_details = nullptr;
    QPushButton* m_detailsButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
};

struct HistoryViewProps {
    TestKind test = TestKind::latency;
    bool loading = false;
    // What went wrong, readable; shown as plain text.
    std::optional<QString> problem;
    // The filter's first entry; empty: the test has no filter.
    QString allSubjects;
    std::vector<QString> subjects;
    std::optional<QString> subject;
    // The test has results (whatever the filter).
    bool hasResults = false;
    ui::TrendChartData chart;
    QColor accent;
    // The shown results, newest first, and how many more the list holds.
    std::vector<ResultRowProps> rows;
    int moreCount = 0;
    bool deleting = false;
    std::function<void(TestKind)> onTest;
    std::function<void(std::optional<QString>)> onSubject;
    std::function<void()> onExport;
    std::function<void()> onDeleteAll;
    std::function<void()> onShowMore;
    std::function<void(std::int64_t)> onDetails;
    std::function<void(std::int64_t)> onDelete;
};

// The history of one test: the choice of test, the filter, export and delete-all, the
// trend chart and the list of results (the newest page, and "Show more").
class HistoryView final : public QWidget {
    Q_OBJECT

public:
    using Props = HistoryViewProps;

    explicit HistoryView(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    ui::ChoiceChip* chip(TestKind test) const;
    ui::DropDown* filter() const { return m_filter; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* deleteAllButton() const { return m_deleteAll; }
    QPushButton* showMoreButton() const { return m_showMore; }
    QLabel* problemLine() const { return m_problem; }
    QLabel* emptyLine() const { return m_empty; }
    ui::TrendChart* chart() const { return m_chart; }
    // The rows shown now, newest first.
    std::vector<ResultRow*> rows() const;

private:
    void showFilter();
    void showRows();

    Props m_props;
    std::vector<std::pair<TestKind, ui::ChoiceChip*>> m_chips;
    QWidget* m_tools = nullptr;
    ui::DropDown* m_filter = nullptr;
    std::vector<QString> m_filterSubjects;
    QString m_filterAll;
    QPushButton* m_export = nullptr;
    QPushButton* m_deleteAll = nullptr;
    QLabel* m_problem = nullptr;
    ui::BusyIndicator* m_busy = nullptr;
    QLabel* m_empty = nullptr;
    ui::TrendChart* m_chart = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    std::vector<ResultRow*> m_rows;
    QPushButton* m_showMore = nullptr;
};

}  // namespace quib::history
