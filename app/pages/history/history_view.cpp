/*
 * Draws the history page from a props value and reports the user's actions through the callbacks
 * in it. The HistoryView constructor builds the fixed widgets once and ends in setProps; each
 * later setProps call stores the new props and derives visibility, enabled states and texts from
 * them. showFilter and showRows handle the parts whose number of entries varies, keeping combo box
 * entries and ResultRow widgets between calls. A click runs from a row or button to a callback in
 * the current props; the view changes no result itself and shows the outcome when new props
 * arrive.
 */
#include "app/pages/history/history_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/busy_indicator.h"
#include "app/ui/buttons.h"
#include "app/ui/checkable.h"
#include "app/ui/drop_down.h"
#include "app/ui/flow_layout.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::history {
namespace {

constexpr int kMaxContentWidth = 960;
constexpr int kFilterMaxWidth = 340;

QLabel* wrappedText(const theme::TextStyle& style, QWidget* parent) {
    QLabel* label = ui::makeText(QString(), style, parent);
    label->setWordWrap(true);
    return label;
}

ui::WrappedText* rowLabel(const char* name, const theme::TextStyle& style, QWidget* parent) {
    auto* label = new ui::WrappedText(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(theme::font(style));
    return label;
}

QPushButton* rowButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("listRowButton"));
    ui::setLiteralText(button, text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

}  // namespace

ResultRow::ResultRow(std::function<void(std::int64_t)> onDetails, std::function<void(std::int64_t)> onDelete,
                     QWidget* parent)
    : QFrame(parent), m_onDetails(std::move(onDetails)), m_onDelete(std::move(onDelete)) {
    setObjectName(QStringLiteral("listRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 12, 10, 12);
    row->setSpacing(8);
    m_lines = new QVBoxLayout;
    m_lines->setSpacing(4);
    m_title = rowLabel("listRowTitle", theme::text::kCardTitle, this);
    m_text = rowLabel("listRowText", theme::text::kNote, this);
    m_lines->addWidget(m_title);
    m_lines->addWidget(m_text);
    row->addLayout(m_lines, 1);
    m_detailsButton = rowButton(QStringLiteral("Details"), this);
    m_deleteButton = rowButton(QStringLiteral("Delete"), this);
    row->addWidget(m_detailsButton, 0, Qt::AlignTop);
    row->addWidget(m_deleteButton, 0, Qt::AlignTop);
    // The callbacks outlive a re-render, which only changes the props.
    connect(m_detailsButton, &QPushButton::clicked, this, [this] {
        // The id is read at click time, so a row that showRows has reused acts on the result it
        // shows now.
        if (auto onDetails = m_onDetails) onDetails(m_props.id);
    });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] {
        if (auto onDelete = m_onDelete) onDelete(m_props.id);
    });
}

void ResultRow::setProps(const Props& props, bool deleting) {
    m_props = props;
    m_title->setText(props.title);
    QStringList lines;
    if (!props.settings.isEmpty()) lines << props.settings;
    if (!props.figures.isEmpty()) lines << props.figures;
    m_text->setText(lines.join(u'\n'));
    m_text->setVisible(!lines.isEmpty());

    if (props.detailsOpen && !m_details) {
        m_details = rowLabel("listRowValues", theme::text::kFigureList, this);
        m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_lines->addWidget(m_details);
    }
    // Once made, the label is kept and only hidden on closing, so its text and look are updated
    // even while it is closed.
    if (m_details) {
        m_details->setVisible(props.detailsOpen);
        m_details->setText(props.details);
        const QString look =
            props.detailsIsProblem ? QStringLiteral("listRowProblem") : QStringLiteral("listRowValues");
        // A new name takes the other look of the list's sheet.
        if (m_details->objectName() != look) {
            m_details->setObjectName(look);
            // Qt matches object names against a style sheet when it polishes a widget, so the new
            // name alone would leave the old look.
            m_details->style()->unpolish(m_details);
            m_details->style()->polish(m_details);
        }
    }
    ui::setLiteralText(m_detailsButton, props.detailsOpen ? QStringLiteral("Hide details") : QStringLiteral("Details"));
    m_deleteButton->setEnabled(!deleting);

    QStringList name{props.title};
    name << lines;
    setAccessibleName(name.join(QStringLiteral(". ")));
    // The buttons say which result they act on.
    m_detailsButton->setAccessibleDescription(props.title);
    m_deleteButton->setAccessibleDescription(props.title);
}

HistoryView::HistoryView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kMaxContentWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // At 100 to 1 against the side stretches the column takes nearly the whole width. Once it
    // reaches 960 px, the two equal stretches share the rest and keep it centred.
    outer->addWidget(column, 100);
    outer->addStretch(1);

    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(ui::makeText(QStringLiteral("History"), theme::text::kScreenTitle, column));
    content->addSpacing(20);

    // Copies of the callbacks: each call re-renders this view, which replaces its props.
    auto* chips = new QWidget(column);
    auto* chipFlow = new ui::CenteredFlowLayout(10, chips, Qt::AlignLeft);
    for (const TestKind test : kAllTestKinds) {
        auto* chip = new ui::ChoiceChip(testKindTitle(test), theme::kAccentChip, chips);
        chip->setOnActivate([this, test] {
            if (auto onTest = m_props.onTest) onTest(test);
        });
        chipFlow->addWidget(chip);
        m_chips.emplace_back(test, chip);
    }
    content->addWidget(chips);
    content->addSpacing(16);

    m_tools = new QWidget(column);
    QWidget* tools = m_tools;
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(10);
    m_filter = new ui::DropDown(QStringLiteral("Filter"), tools);
    m_filter->setMinimumContentsLength(12);
    m_filter->setMaximumWidth(kFilterMaxWidth);
    toolRow->addWidget(m_filter, 1);
    toolRow->addStretch(1);
    m_export = ui::makeOutlinedButton(QStringLiteral("Export CSV\u2026"), tools);
    m_deleteAll = ui::makeOutlinedButton(QStringLiteral("Delete all"), tools);
    toolRow->addWidget(m_export);
    toolRow->addWidget(m_deleteAll);
    content->addWidget(tools);
    // This signal is emitted only for a choice by the user, so the setCurrentIndex call in
    // showFilter does not come back here as a new choice.
    connect(m_filter, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_filter->itemData(index);
        // Only the first entry is added without data, so an invalid QVariant means no filter. A
        // subject whose name equals that entry's label still counts as a subject.
        std::optional<QString> subject = data.isValid() ? std::optional(data.toString()) : std::nullopt;
        if (auto onSubject = m_props.onSubject) onSubject(std::move(subject));
    });
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (auto onExport = m_props.onExport) onExport();
    });
    connect(m_deleteAll, &QPushButton::clicked, this, [this] {
        if (auto onDeleteAll = m_props.onDeleteAll) onDeleteAll();
    });

    // Problems come from the store and may hold anything: plain text.
    m_problem = wrappedText(theme::text::kStatusLineError, column);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addSpacing(16);
    content->addWidget(m_problem);

    m_busy = new ui::BusyIndicator(column);
    content->addWidget(m_busy, 0, Qt::AlignHCenter);
    m_empty = ui::makeText(QStringLiteral("No results yet. Finish a test and it appears here."),
                           theme::text::kHintLarge, column, Qt::AlignCenter);
    m_empty->setWordWrap(true);
    content->addSpacing(8);
    content->addWidget(m_empty);

    m_chart = new ui::TrendChart({}, theme::kSeed, column);
    content->addWidget(m_chart);
    content->addSpacing(16);

    auto* list = new QWidget(column);
    list->setStyleSheet(theme::listSheet());
    m_rowColumn = new QVBoxLayout(list);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(8);
    content->addWidget(list);
    content->addSpacing(12);
    m_showMore = ui::makeOutlinedButton(QStringLiteral("Show more"), column);
    connect(m_showMore, &QPushButton::clicked, this, [this] {
        if (auto onShowMore = m_props.onShowMore) onShowMore();
    });
    content->addWidget(m_showMore, 0, Qt::AlignHCenter);
    content->addStretch(1);

    fillWithVerticalScrollArea(*this, page);
    // Comes last because setProps touches the widgets made above. The argument is built by moving
    // out of m_props and is then moved back in, so the first props take the same path as later
    // ones.
    setProps(std::move(m_props));
}

void HistoryView::setProps(Props props) {
    m_props = std::move(props);
    for (const auto& [test, chip] : m_chips) chip->setShownChecked(test == m_props.test);
    showFilter();

    const bool ready = !m_props.loading;
    // Without results there is nothing to filter, export or delete.
    m_tools->setVisible(m_props.loading || m_props.hasResults);
    // While loading, the bar stays visible with both buttons disabled. A running deletion blocks
    // "Delete all" but leaves the export available.
    m_export->setEnabled(ready && m_props.hasResults);
    m_deleteAll->setEnabled(ready && m_props.hasResults && !m_props.deleting);

    m_problem->setVisible(m_props.problem.has_value());
    m_problem->setText(m_props.problem.value_or(QString()));
    m_busy->setVisible(m_props.loading);
    // A problem suppresses the hint, so an error is not shown next to a claim that there are no
    // results.
    m_empty->setVisible(ready && !m_props.problem && !m_props.hasResults);

    const bool hasPoints = ready && !m_props.chart.points.empty();
    m_chart->setVisible(hasPoints);
    m_chart->setAccent(m_props.accent);
    // Empty data replaces the old points while the chart is hidden, so it does not hold on to
    // those of an earlier state.
    m_chart->setData(hasPoints ? m_props.chart : ui::TrendChartData{});
    showRows();
    m_showMore->setVisible(ready && m_props.moreCount > 0);
}

void HistoryView::showFilter() {
    const bool hasFilter = !m_props.allSubjects.isEmpty();
    m_filter->setVisible(hasFilter);
    // The entries and their remembered copies stay as they are, so they still match each other
    // when a test with a filter returns.
    if (!hasFilter) return;
    // The entries are made again only when they change, never when one is chosen.
    if (m_props.subjects != m_filterSubjects || m_props.allSubjects != m_filterAll) {
        m_filterSubjects = m_props.subjects;
        m_filterAll = m_props.allSubjects;
        m_filter->clear();
        m_filter->addItem(m_filterAll);
        // The subject is both label and data; the data is what findData looks up and what the
        // activated handler reports.
        for (const QString& subject : m_filterSubjects) m_filter->addItem(subject, subject);
    }
    // With subjects A and B, choosing B gives index 2, after the entry for all. A subject no
    // longer in the list gives -1, which the next line turns into 0, the first entry.
    const int index = m_props.subject ? m_filter->findData(*m_props.subject) : 0;
    m_filter->setCurrentIndex(std::max(index, 0));
    m_filter->setEnabled(!m_props.loading && !m_filterSubjects.empty());
}

void HistoryView::showRows() {
    // Loading counts as no rows, so results of the last state are hidden rather than shown as
    // current.
    const std::size_t count = m_props.loading ? 0 : m_props.rows.size();
    // Rows are kept and given new texts: a re-render builds only the rows it lacks.
    while (m_rows.size() < count) {
        // The callbacks look in m_props at click time, so a row made once calls the handlers of
        // the newest props. The local copy keeps the handler alive if the call replaces m_props.
        auto* row = new ResultRow(
            [this](std::int64_t id) {
                if (auto onDetails = m_props.onDetails) onDetails(id);
            },
            [this](std::int64_t id) {
                if (auto onDelete = m_props.onDelete) onDelete(id);
            },
            m_rowColumn->parentWidget());
        m_rowColumn->addWidget(row);
        m_rows.push_back(row);
    }
    // Rows beyond the count are hidden, not deleted: after 50 rows, a list of 20 leaves 30 hidden
    // and ready for reuse. Hidden rows keep their old props.
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool shown = i < count;
        if (shown) m_rows[i]->setProps(m_props.rows[i], m_props.deleting);
        m_rows[i]->setVisible(shown);
    }
}

ui::ChoiceChip* HistoryView::chip(TestKind test) const {
    for (const auto& [kind, chip] : m_chips)
        if (kind == test) return chip;
    return nullptr;
}

std::vector<ResultRow*> HistoryView::rows() const {
    std::vector<ResultRow*> shown;
    // isHidden tells whether the row itself was hidden, so the result holds even while the whole
    // view is not on screen; isVisible would then leave out every row.
    for (ResultRow* row : m_rows)
        if (!row->isHidden()) shown.push_back(row);
    return shown;
}

}  // namespace quib::history
