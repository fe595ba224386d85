/*
 * Exercises the history screen against a fake result store: listing, filtering, deleting, paging,
 * details, CSV export, errors and accessibility. The tests put records in the store, mount the
 * page with open() and read it back through helpers that ask the current view afresh at each call.
 * Records go in before open() or before a click on a test's chip, because that is when the page
 * reads them. The store answers at once unless a test turns this off and releases the answers with
 * completePending(). The last test covers the chart's reduction of points without a page.
 */
#include "app/pages/history/history_page.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "app/pages/history/history_view.h"
#include "app/ui/checkable.h"
#include "app/ui/confirm_overlay.h"
#include "app/ui/drop_down.h"
#include "app/ui/trend_chart.h"
#include "tests/support/qt_wait.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

using history::HistoryView;
using history::ResultRow;

// 86,400,000, which still fits an int; the 64-bit type makes the multiplication by a day number in
// result() a 64-bit one.
constexpr std::int64_t kDayMs = 24 * 3600 * 1000;
// 2026-03-01 00:00 UTC.
constexpr std::int64_t kMarchFirstMs = 1772323200000;

// Fills in what most checks look at and leaves the id to put(), which returns it. A higher day is
// a newer result: day 1 finishes at 1772323200000 + 86400000, which is 2026-03-02 00:00 UTC, the
// time the export test expects.
HistoryRecord result(TestKind test, int day, const QString& subject, double headline) {
    HistoryRecord record;
    record.test = test;
    record.finishedAtMs = kMarchFirstMs + day * kDayMs;
    record.subject = subject;
    record.headline = headline;
    return record;
}

class HistoryPageTest : public ::testing::Test, protected testing::ScreenHarness {
protected:
    // With immediate answers a test can check the screen straight after a click. Tests about
    // pending answers switch this off before open().
    HistoryPageTest() { history.setImmediate(true); }

    HistoryPage* open() {
        HistoryPage* page = openScreen<HistoryPage>(
            QStringLiteral("/history"), [this](zembrix::Navigator& nav) { return new HistoryPage(nav, services); });
        // The helpers below start from this pointer, so open() has to come before them.
        m_page = page;
        return page;
    }

    HistoryView* view() { return testing::currentView<HistoryView>(m_page); }

    ResultRow* rowOf(std::int64_t id) {
        for (ResultRow* row : view()->rows())
            if (row->resultId() == id) return row;
        // No row on screen has this id, because it was deleted, filtered out or lies beyond the
        // page shown.
        return nullptr;
    }

    // Keeps the order of the rows, so comparing with a list checks the sorting as well as the
    // content.
    std::vector<std::int64_t> shownIds() {
        std::vector<std::int64_t> ids;
        for (ResultRow* row : view()->rows()) ids.push_back(row->resultId());
        return ids;
    }

    std::vector<double> chartValues() {
        std::vector<double> values;
        const ui::TrendChart* chart = view()->chart();
        // A hidden chart counts as having no values, whatever data it still holds. Visibility is
        // asked relative to the view, so the answer does not depend on the window being shown.
        if (!chart->isVisibleTo(view())) return values;
        for (const ui::TrendPoint& point : chart->data().points) values.push_back(point.value);
        return values;
    }

    // Picks an entry the way a user does: opens the list and clicks the entry.
    static void choose(ui::DropDown* list, const QString& text) {
        // Gives the first match when a text occurs twice, which the filter test relies on.
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        // The popup is opened before the entry is measured, and the click goes to the viewport
        // because visualRect() answers in viewport coordinates.
        list->showPopup();
        QAbstractItemView* entries = list->view();
        const QRect entry = entries->visualRect(entries->model()->index(index, 0));
        QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entry.center());
    }

    static QStringList entries(const QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
        return texts;
    }

    // Null until open(), and not cleared when the page is popped, so view() may not be used after
    // a pop.
    HistoryPage* m_page = nullptr;
};

TEST_F(HistoryPageTest, DeletingOneResultAsksFirstAndTheListAndChartFollow) {
    const std::int64_t oldest = history.put(result(TestKind::latency, 0, QStringLiteral("Visual + Mouse"), 250));
    const std::int64_t middle = history.put(result(TestKind::latency, 1, QStringLiteral("Visual + Mouse"), 240));
    const std::int64_t newest = history.put(result(TestKind::latency, 2, QStringLiteral("Visual + Mouse"), 230));
    HistoryPage* page = open();
    ui::ConfirmOverlay* confirm = page->confirmation();
    // Days 2, 1 and 0 from the top: the list runs from new to old, and the chart below runs the
    // other way over the same records.
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{newest, middle, oldest}));
    EXPECT_EQ(chartValues(), (std::vector<double>{250, 240, 230}));  // oldest first

    // Cancel, by the button and by Esc, keeps it and stays on the screen.
    for (const bool byEsc : {false, true}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel");
        rowOf(middle)->deleteButton()->click();
        ASSERT_TRUE(confirm->isAsking());
        EXPECT_TRUE(confirm->isVisible());
        EXPECT_EQ(confirm->question()->text(), QStringLiteral("Delete this result?"));
        EXPECT_EQ(confirm->confirmButton()->text(), QStringLiteral("Delete"));
        EXPECT_EQ(confirm->cancelButton()->text(), QStringLiteral("Cancel"));
        EXPECT_FALSE(view()->isEnabled()) << "the screen behind the question stays out of reach";
        if (byEsc) {
            // Esc goes to the widget with the focus, as a real key press would, so there has to be
            // one.
            ASSERT_TRUE(QApplication::focusWidget());
            testing::sendKey(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            confirm->cancelButton()->click();
        }
        EXPECT_FALSE(confirm->isAsking());
        EXPECT_TRUE(view()->isEnabled());
        // Esc also leaves a screen for the one beneath it, so the question must use up the key
        // before the page sees it.
        EXPECT_EQ(navigator->top(), page);
        EXPECT_EQ(history.records().size(), 3u);
        EXPECT_EQ(shownIds().size(), 3u);
    }

    rowOf(middle)->deleteButton()->click();
    confirm->confirmButton()->click();
    EXPECT_FALSE(confirm->isAsking());
    // Store and screen are both checked: a row could vanish while its record stays, or the other
    // way round.
    EXPECT_EQ(history.records().size(), 2u);
    EXPECT_EQ(shownIds(), (std::vector<std::int64_t>{newest, oldest}));
    EXPECT_EQ(chartValues(), (std::vector<double>{250, 230}));
}

TEST_F(HistoryPageTest, DeleteAllNamesTheCountAndTestAndKeepsOtherTests) {
    history.put(result(TestKind::polling, 0, QStringLiteral("All devices"), 1000));
    history.put(result(TestKind::polling, 1, QStringLiteral("G Pro"), 8000));
    // The result that must survive; its id tells it apart from the polling results afterwards.
    const std::int64_t latency = history.put(result(TestKind::latency, 1, QStringLiteral("Visual + Mouse"), 230));
    HistoryPage* page = open();
    view()->chip(TestKind::polling)->click();
    ASSERT_EQ(shownIds().size(), 2u);

    view()->deleteAllButton()->click();
    ASSERT_TRUE(page->confirmation()->isAsking());
    // The count covers the chosen test: two polling results, although the store holds three
    // records.
    EXPECT_EQ(page->confirmation()->question()->text(),
              QStringLiteral("Delete all 2 results of the Polling Rate test?"));
    page->confirmation()->confirmButton()->click();

    ASSERT_EQ(history.records().size(), 1u);
    EXPECT_EQ(history.records().front().id, latency);
    // The chosen test is now empty, so the empty line appears and the chart and the button for
    // deleting make way, even though the store still holds a latency result.
    EXPECT_TRUE(shownIds().empty());
    EXPECT_TRUE(view()->emptyLine()->isVisibleTo(view()));
    EXPECT_FALSE(view()->chart()->isVisibleTo(view()));
    EXPECT_FALSE(view()->deleteAllButton()->isVisibleTo(view())) << "nothing left to delete";
}

TEST_F(HistoryPageTest, TheFilterShowsOnlyThatSubjectInTheListAndTheChart) {
    struct Case {
        TestKind test;
        QString all;
        QString chosen;
        QString other;
    };
    // In the second case the other subject has the same text as the entry for everything, so the
    // list holds "All devices" twice: first as no filter, then as a subject. The chosen name
    // contains markup, which must come through unchanged in the entry and in the row titles.
    const Case cases[] = {
        {TestKind::latency, QStringLiteral("All variants"), QStringLiteral("Audio + Mouse"),
         QStringLiteral("Visual + Mouse")},
        {TestKind::polling, QStringLiteral("All devices"), QStringLiteral("Razer <b>Viper</b>"),
         QStringLiteral("All devices")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all.toStdString());
        std::set<std::int64_t> chosenIds;
        for (int day = 0; day < 6; ++day) {
            // Days 0, 2 and 4 go to the chosen subject with headlines 100, 102 and 104; days 1, 3
            // and 5 go to the other one.
            const bool chosen = day % 2 == 0;
            const std::int64_t id = history.put(result(c.test, day, chosen ? c.chosen : c.other, 100 + day));
            if (chosen) chosenIds.insert(id);
        }
        // The second case keeps the screen of the first; the click on the chip makes the page read
        // the records added since.
        if (!m_page) open();
        view()->chip(c.test)->click();
        ui::DropDown* filter = view()->filter();
        ASSERT_TRUE(filter->isVisibleTo(view()));
        QStringList expected{c.all, c.chosen, c.other};
        // The entry for everything keeps its first place and the subjects after it are sorted. For
        // polling this gives "All devices", "All devices", "Razer <b>Viper</b>".
        std::sort(expected.begin() + 1, expected.end());
        EXPECT_EQ(entries(filter), expected);

        choose(filter, c.chosen);
        EXPECT_EQ(m_page->state().subject(), c.chosen);
        const auto ids = shownIds();
        // Compared as sets, since this check is about which results remain and not about their
        // order.
        EXPECT_EQ(std::set<std::int64_t>(ids.begin(), ids.end()), chosenIds);
        EXPECT_EQ(chartValues(), (std::vector<double>{100, 102, 104}));
        for (ResultRow* row : view()->rows()) EXPECT_TRUE(row->titleLine()->text().contains(c.chosen));

        // For polling two entries have this text; choose() takes the first, which means
        // everything, so six results return. The entry for the subject would leave three.
        choose(filter, c.all);
        EXPECT_EQ(shownIds().size(), 6u);
        EXPECT_EQ(chartValues().size(), 6u);
    }
    // Precision results have no subject: no filter.
    history.put(result(TestKind::precision, 0, QString(), 87.5));
    view()->chip(TestKind::precision)->click();
    EXPECT_FALSE(view()->filter()->isVisibleTo(view()));
    EXPECT_EQ(shownIds().size(), 1u);
}

TEST_F(HistoryPageTest, ChipsSwitchTheTestAndItsFormat) {
    history.put(result(TestKind::latency, 0, QStringLiteral("Visual + Mouse"), 231));
    history.put(result(TestKind::memory, 1, QStringLiteral("Hard"), 7));
    history.put(result(TestKind::memory, 2, QStringLiteral("Easy"), 9));
    open();
    // Latency is the test chosen on opening, although the newest results in the store are memory
    // ones.
    EXPECT_TRUE(view()->chip(TestKind::latency)->isChecked());
    ASSERT_EQ(view()->rows().size(), 1u);
    EXPECT_TRUE(view()->rows()[0]->titleLine()->text().contains(QStringLiteral("231 ms")));

    view()->chip(TestKind::memory)->click();
    EXPECT_TRUE(view()->chip(TestKind::memory)->isChecked());
    EXPECT_FALSE(view()->chip(TestKind::latency)->isChecked());
    ASSERT_EQ(view()->rows().size(), 2u);
    // Easy finished a day after Hard, so it is the first row, and its headline of 9 is worded as a
    // level instead of milliseconds.
    EXPECT_TRUE(view()->rows()[0]->titleLine()->text().contains(QStringLiteral("Easy")));
    EXPECT_TRUE(view()->rows()[0]->titleLine()->text().contains(QStringLiteral("Level 9")));
    // Entry 0 is the one for everything, whose wording changes with the test.
    EXPECT_EQ(view()->filter()->itemText(0), QStringLiteral("All difficulties"));
    EXPECT_EQ(view()->chart()->data().title, headlineOf(TestKind::memory).name);
    EXPECT_TRUE(view()->chart()->accessibleDescription().contains(QStringLiteral("Level 9")));

    view()->chip(TestKind::polling)->click();
    EXPECT_TRUE(view()->rows().empty());
    EXPECT_TRUE(view()->emptyLine()->isVisibleTo(view()));
    EXPECT_EQ(view()->emptyLine()->text(), QStringLiteral("No results yet. Finish a test and it appears here."));
}

TEST_F(HistoryPageTest, ProblemsOfTheStoreShowAsPlainText) {
    // The tags make the difference visible: shown as rich text they would vanish from the message
    // and turn into formatting.
    const QString hostile = QStringLiteral("<b>disk</b> I/O error");
    // Set before open(), so the very first read fails.
    history.failReadsWith(hostile);
    open();
    QLabel* problem = view()->problemLine();
    ASSERT_TRUE(problem->isVisibleTo(view()));
    EXPECT_EQ(problem->textFormat(), Qt::PlainText);
    EXPECT_TRUE(problem->text().contains(hostile));
    // A store that cannot be read is not an empty one, so the screen may not claim that there are
    // no results yet.
    EXPECT_FALSE(view()->emptyLine()->isVisibleTo(view()));

    // Read again once the store answers; a failed deletion keeps the list.
    history.failReadsWith(std::nullopt);
    history.put(result(TestKind::latency, 0, QStringLiteral("Visual + Mouse"), 231));
    // The click makes the page read again, and the successful answer takes the problem line away.
    view()->chip(TestKind::latency)->click();
    EXPECT_FALSE(problem->isVisibleTo(view()));
    ASSERT_EQ(view()->rows().size(), 1u);

    // Reads still work from here on and writes fail, so the deletion is confirmed by the user and
    // then refused by the store.
    history.failWritesWith(hostile);
    view()->rows()[0]->deleteButton()->click();
    m_page->confirmation()->confirmButton()->click();
    EXPECT_TRUE(problem->isVisibleTo(view()));
    EXPECT_TRUE(problem->text().contains(hostile));
    EXPECT_EQ(view()->rows().size(), 1u);
}

TEST_F(HistoryPageTest, DetailsReadTheResultsPerTrialValuesOnDemand) {
    HistoryRecord record = result(TestKind::latency, 0, QStringLiteral("Visual + Mouse"), 238);
    record.settings = {{QStringLiteral("Variants"), QStringLiteral("Visual + Mouse")}};
    record.figures = {{QStringLiteral("Best"), 231}, {QStringLiteral("Trials"), 2}};
    record.itemColumns = {QStringLiteral("Reaction (ms)")};
    // One inner list for each trial, with one value for each entry of itemColumns: here two trials
    // of one value, later shown as "231, 245.5".
    record.items = {{231}, {245.5}};
    const std::int64_t id = history.put(record);
    // From here on answers wait for completePending(), which is needed once for the list and once
    // more for the details.
    history.setImmediate(false);
    open();
    history.completePending();
    ResultRow* row = rowOf(id);
    ASSERT_NE(row, nullptr);
    // Settings form the first line and figures the second; a whole number such as 231 shows no
    // decimals.
    EXPECT_EQ(row->textLine()->text(), QStringLiteral("Variants: Visual + Mouse\nBest: 231 \u00b7 Trials: 2"));
    // The details label does not exist before the first request, so this is a null pointer and not
    // a hidden label.
    EXPECT_EQ(row->detailsLine(), nullptr);

    row->detailsButton()->click();
    EXPECT_EQ(history.pendingCount(), 1u) << "the values are read when asked for";
    history.completePending();
    ASSERT_TRUE(row->detailsLine()->isVisibleTo(row));
    EXPECT_EQ(row->detailsLine()->text(), QStringLiteral("Reaction (ms): 231, 245.5"));
    EXPECT_EQ(row->detailsButton()->text(), QStringLiteral("Hide details"));

    row->detailsButton()->click();
    // Hiding keeps the label, so the pointer is still there to ask, unlike before the first
    // request.
    EXPECT_FALSE(row->detailsLine()->isVisibleTo(row));
}

TEST_F(HistoryPageTest, TheListShowsTheNewestPageAndMoreOnRequest) {
    constexpr int kPage = history::kPageSize;
    // Two full pages and seven more, so the list grows from kPage to 2 * kPage and then by a last,
    // partial page, after which there is nothing more to show.
    const int total = 2 * kPage + 7;
    for (int i = 0; i < total; ++i)
        history.put(result(TestKind::latency, i, QStringLiteral("Visual + Mouse"), 200 + i));
    open();
    EXPECT_EQ(view()->rows().size(), std::size_t{kPage});
    // The headline grows with the day, so the newest result, with i = total - 1, is the one
    // reading 200 + total - 1.
    EXPECT_TRUE(view()->rows()[0]->titleLine()->text().contains(QStringLiteral("%1 ms").arg(200 + total - 1)))
        << "newest first";
    EXPECT_EQ(chartValues().size(), std::size_t(total)) << "the chart shows them all";
    view()->showMoreButton()->click();
    EXPECT_EQ(view()->rows().size(), std::size_t{2 * kPage});
    view()->showMoreButton()->click();
    EXPECT_EQ(view()->rows().size(), std::size_t(total));
    EXPECT_FALSE(view()->showMoreButton()->isVisibleTo(view()));
}

TEST_F(HistoryPageTest, AnswersAfterTheScreenHasGoneAreDropped) {
    history.put(result(TestKind::latency, 0, QStringLiteral("Visual + Mouse"), 231));
    // The read started by open() stays unanswered until after the page is gone.
    history.setImmediate(false);
    open();
    navigator->pop();
    // Destroys the popped page now. Without this the answer below could still find a living page,
    // and the test would prove nothing.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One answer was still due, and delivering it must not touch the deleted page.
    EXPECT_EQ(history.completePending(), 1);
}

TEST_F(HistoryPageTest, ExportWritesTheTestsHistoryAsCsv) {
    // The two records carry different figures, Hits here and Misses below, so the table needs the
    // columns of both and leaves a cell empty where a record lacks the value.
    HistoryRecord first = result(TestKind::precision, 0, QString(), 87.5);
    first.settings = {{QStringLiteral("Duration"), QStringLiteral("30 s")}};
    first.figures = {{QStringLiteral("Hits"), 7}};
    first.itemColumns = {QStringLiteral("Click (ms)"), QStringLiteral("Hit")};
    first.items = {{412, 1}, {380.25, 0}};
    HistoryRecord second = result(TestKind::precision, 1, QString(), 90);
    // The comma and the quotes force CSV quoting: the field is wrapped in quotes and each quote
    // inside it is doubled.
    second.settings = {{QStringLiteral("Duration"), QStringLiteral("60 s, \"long\"")}};
    second.figures = {{QStringLiteral("Misses"), 1}};
    history.put(first);
    history.put(second);
    // A result of another test, which must not turn up in the file.
    history.put(result(TestKind::latency, 0, QStringLiteral("Visual + Mouse"), 231));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("history.csv"));
    HistoryPage* page = open();
    QString suggested;
    // Answers in place of a save dialog: it notes the proposed name and returns the path in the
    // temporary folder.
    page->fileExport().setAskPath([&](QWidget*, const QString& proposal) {
        suggested = proposal;
        return path;
    });
    QStringList failures;
    page->fileExport().setShowFailure([&](QWidget*, const QString& message) { failures << message; });
    view()->chip(TestKind::precision)->click();
    view()->exportButton()->click();

    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    // The proposed file name carries the local date, while the times inside the file are UTC, so
    // the expected day is converted with the machine's own time zone.
    const QDate today = QDateTime::fromMSecsSinceEpoch(kWallClockStartMs).toLocalTime().date();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/quib-history-precision-%1.csv").arg(today.toString(Qt::ISODate))))
        << suggested.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Rows run from new to old, and Misses comes before Hits because the newer record brings it in
    // first. In the last column a slash separates the values of one item and a semicolon separates
    // items, so {412, 1} and {380.25, 0} become "412 / 1; 380.25 / 0".
    EXPECT_EQ(file.readAll().toStdString(),
              "time,subject,Accuracy (%),Duration,Misses,Hits,values: Click (ms) / Hit\n"
              "2026-03-02T00:00:00Z,,90,\"60 s, \"\"long\"\"\",1,,\n"
              "2026-03-01T00:00:00Z,,87.5,30 s,,7,412 / 1; 380.25 / 0\n");

    // A failed read is shown, and nothing is written.
    history.failReadsWith(QStringLiteral("database is locked"));
    // Removes the file of the first export; otherwise its presence would hide whether the failed
    // one wrote anything.
    QFile::remove(path);
    view()->exportButton()->click();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(QStringLiteral("database is locked")));
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(HistoryPageTest, AssistiveTechnologyReadsTheRowsAndReachesTheirButtons) {
    HistoryRecord record = result(TestKind::latency, 0, QStringLiteral("Audio + Mouse"), 231);
    record.settings = {{QStringLiteral("Variants"), QStringLiteral("Audio + Mouse")}};
    history.put(record);
    HistoryPage* page = open();
    ASSERT_EQ(view()->rows().size(), 1u);
    ResultRow* row = view()->rows()[0];

    QAccessibleInterface* rowAccessible = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(rowAccessible, nullptr);
    // The row's accessible name joins its title and its text line, so one stop on the row reads
    // out both.
    const QString rowName = rowAccessible->text(QAccessible::Name);
    EXPECT_TRUE(rowName.startsWith(row->titleLine()->text()));
    EXPECT_TRUE(rowName.contains(QStringLiteral("Variants: Audio + Mouse")));
    EXPECT_EQ(row->textLine()->textFormat(), Qt::PlainText);

    // The row's buttons are among its accessible children, named by their text.
    QStringList childNames;
    for (int i = 0; i < rowAccessible->childCount(); ++i) {
        QAccessibleInterface* child = rowAccessible->child(i);
        // Other children, such as text labels, are passed over; the check concerns the buttons and
        // their order.
        if (child->role() != QAccessible::Button) continue;
        childNames << child->text(QAccessible::Name);
        EXPECT_TRUE(child->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    EXPECT_EQ(childNames, (QStringList{QStringLiteral("Details"), QStringLiteral("Delete")}));

    // Pressing Delete through the accessibility interface asks, and the question is read.
    // The toolkit releases a button pressed this way after a short animation of its own.
    QAccessible::queryAccessibleInterface(row->deleteButton())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(testing::processEventsUntil([page] { return page->confirmation()->isAsking(); }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(page->confirmation()->question())->text(QAccessible::Name),
              QStringLiteral("Delete this result?"));
    for (QPushButton* button : {page->confirmation()->confirmButton(), page->confirmation()->cancelButton()})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), button->text());
    // Focus starts on Cancel, so a Space pressed straight away keeps the result.
    EXPECT_EQ(QApplication::focusWidget(), page->confirmation()->cancelButton());

    const QString chartDescription =
        QAccessible::queryAccessibleInterface(view()->chart())->text(QAccessible::Description);
    EXPECT_TRUE(chartDescription.contains(QStringLiteral("1 results"))) << chartDescription.toStdString();
    EXPECT_TRUE(chartDescription.contains(QStringLiteral("231 ms")));
}

TEST_F(HistoryPageTest, SurvivesResizingWithTheListInPlace) {
    for (int i = 0; i < 5; ++i) history.put(result(TestKind::latency, i, QStringLiteral("Visual + Mouse"), 220 + i));
    open();
    // Small, large and small again, so the layout has to grow as well as shrink.
    for (const QSize size : {QSize(600, 500), QSize(1280, 800), QSize(700, 520)}) {
        window.resize(size);
        // Delivers posted events, layout requests among them, so the widths below belong to the
        // new size.
        QApplication::sendPostedEvents();
        EXPECT_EQ(view()->rows().size(), 5u);
        EXPECT_GT(view()->chart()->width(), 0);
        EXPECT_LE(view()->chart()->width(), size.width());
    }
}

// The chart draws at most a few points per pixel column and keeps each column's extremes.
TEST(TrendChart, ManyPointsAreReducedToThePixelColumnsKeepingPeaks) {
    ui::TrendChartData data;
    // The values repeat between 200 and 206, so the two changed below stand out clearly. Over 600
    // columns, 10,000 points make about 17 for each column.
    for (int i = 0; i < 10'000; ++i) data.points.push_back({i * 1000LL, 200.0 + (i % 7)});
    data.points[4321].value = 900;  // one slow session
    data.points[7000].value = 50;   // and the best one
    data.lowerIsBetter = true;
    ui::TrendChart chart(data);
    // Returns indexes into the points and not coordinates, which is why the peaks can be looked up
    // by position.
    const std::vector<std::size_t> drawn = chart.drawnPoints(600);
    // At most four points for each column: 2,400 of the 10,000.
    EXPECT_LE(drawn.size(), 4u * 600u);
    EXPECT_TRUE(std::is_sorted(drawn.begin(), drawn.end()));
    // The first and last points are kept, so the line still spans the whole period.
    EXPECT_EQ(drawn.front(), 0u);
    EXPECT_EQ(drawn.back(), 9999u);
    for (const std::size_t peak : {4321u, 7000u}) EXPECT_NE(std::find(drawn.begin(), drawn.end(), peak), drawn.end());
    // With lower values counting as better, the 50 at index 7000 wins; the 900 would win the other
    // way round.
    EXPECT_EQ(chart.bestIndex(), 7000u);
    // Few points are drawn as they are.
    data.points.resize(30);
    chart.setData(data);
    // 30 points are far below what 600 columns can take, so none is dropped.
    EXPECT_EQ(chart.drawnPoints(600).size(), 30u);
}

}  // namespace
}  // namespace quib
