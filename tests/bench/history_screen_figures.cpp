// Prints how long the history screen takes over 10,000 results of a test, from opening
// it to its chart drawn, and from choosing a filter entry to the chart drawn again. The
// history answers at once (an in-memory history), so the figures are the screen's own
// work: building the view and its rows, the chart's reduction and the paint. Each
// figure is the time until the whole window has been drawn into a picture.
// With --store DIR the history is quib.db in DIR (made by history_figures), read on the
// store's worker as in the app: the figure then includes the read.
// With --screenshots DIR it saves the screen's states as PNGs instead: a populated
// history with its chart, filtered, a result's details, both confirmations, polling,
// an empty test and the smallest window.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QVBoxLayout>
#include <cstdio>
#include <random>
#include <vector>

#include "app/pages/history/history_page.h"
#include "app/pages/history/history_view.h"
#include "app/services/sqlite_data_service/base.h"
#include "app/ui/checkable.h"
#include "app/ui/theme.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/sample_spread.h"
#include "zembrix/navigator.h"
#include "zembrix/view_switcher.h"

namespace {

using quib::HistoryPage;
using quib::HistoryRecord;
using quib::TestKind;
using quib::testing::Spread;
using quib::testing::spreadOf;

constexpr std::int64_t kHourMs = 3600 * 1000;
const QString kRoute = QStringLiteral("/history");

class Blank final : public zembrix::Screen {
public:
    using Screen::Screen;
};

const std::vector<QString> kVariants{QStringLiteral("Audio + Keyboard"), QStringLiteral("Visual + Keyboard"),
                                     QStringLiteral("Visual + Mouse")};
const std::vector<QString> kDevices{QStringLiteral("All devices"), QStringLiteral("Logitech G Pro X Superlight"),
                                    QStringLiteral("Razer Viper V2 Pro")};

// Latency sessions, oldest first, an hour or more apart, getting a little quicker.
std::vector<HistoryRecord> latencyResults(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 14.0);
    std::uniform_int_distribution<int> gapHours(1, 40);
    std::vector<HistoryRecord> records;
    std::int64_t at =
        quib::testing::FakeAppServices::kWallClockStartMs - static_cast<std::int64_t>(count) * 20 * kHourMs;
    for (int i = 0; i < count; ++i) {
        at += gapHours(random) * kHourMs;
        HistoryRecord record;
        record.test = TestKind::latency;
        record.finishedAtMs = at;
        record.subject = kVariants[static_cast<std::size_t>(i) % kVariants.size()];
        const double base = record.subject.startsWith(QStringLiteral("Audio")) ? 175.0 : 235.0;
        record.headline = std::round(base - 25.0 * i / count + noise(random));
        record.settings = {{QStringLiteral("Variants"), kVariants[0] + QStringLiteral(", ") + kVariants[2]}};
        record.figures = {{QStringLiteral("Best"), record.headline - 21},
                          {QStringLiteral("Worst"), record.headline + 34},
                          {QStringLiteral("Trials"), 5}};
        record.itemColumns = {QStringLiteral("Reaction (ms)")};
        for (const double offset : {-21.0, 12.0, -4.0, 34.0, -21.0}) record.items.push_back({record.headline + offset});
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<HistoryRecord> pollingResults(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 20.0);
    std::vector<HistoryRecord> records;
    std::int64_t at =
        quib::testing::FakeAppServices::kWallClockStartMs - static_cast<std::int64_t>(count) * 30 * kHourMs;
    for (int i = 0; i < count; ++i) {
        at += 30 * kHourMs;
        HistoryRecord record;
        record.test = TestKind::polling;
        record.finishedAtMs = at;
        record.subject = kDevices[static_cast<std::size_t>(i) % kDevices.size()];
        const double rate = record.subject.contains(QStringLiteral("Razer")) ? 4000 : 1000;
        record.headline = std::round(rate + noise(random));
        record.settings = {{QStringLiteral("Duration"), QStringLiteral("5 s")},
                           {QStringLiteral("Mode"), QStringLiteral("Raw")}};
        record.figures = {{QStringLiteral("Reports"), rate * 5}, {QStringLiteral("Jitter (\u00b5s)"), 41.5}};
        records.push_back(std::move(record));
    }
    return records;
}

// A window with a navigator over the fakes, as the app has it.
class Harness : public quib::testing::FakeAppServices {
public:
    // The in-memory history, or the one in quib.db when a store is given.
    explicit Harness(QSize size, quib::ResultHistory* store = nullptr) : m_services(appServices()) {
        history.setImmediate(true);
        if (store) m_services.history = store;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new zembrix::Navigator(&window);
        layout->addWidget(navigator);
        navigator->addRoute(QStringLiteral("/"), [](zembrix::Navigator& nav) { return new Blank(nav); });
        navigator->addRoute(kRoute, [this](zembrix::Navigator& nav) { return new HistoryPage(nav, m_services); });
        navigator->push(QStringLiteral("/"));
        window.resize(size);
        window.show();
        QApplication::processEvents();
    }

    // Opens the screen and waits for its history (at once for the in-memory one).
    HistoryPage* open() {
        navigator->push(kRoute);
        while (page()->state().loading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return page();
    }
    void close() {
        navigator->pop();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    HistoryPage* page() const { return qobject_cast<HistoryPage*>(navigator->top()); }
    quib::history::HistoryView* view() const {
        page()->views()->finishFade();
        return page()->view();
    }
    // Lets the layouts settle and draws the whole window, as a frame does.
    QPixmap draw() {
        page()->views()->finishFade();
        QApplication::sendPostedEvents();
        return window.grab();
    }

    QWidget window;
    zembrix::Navigator* navigator = nullptr;

private:
    quib::AppServices m_services;
};

double millisSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

// The latency results in quib.db, opened (and read) as the screen opens.
void measureStore(const QString& directory) {
    constexpr int kRepeats = 15;
    quib::SQLiteDataProvider store({[directory] { return directory; }, {}});
    Harness harness({1280, 800}, &store);
    std::vector<double> opening;
    std::size_t count = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        HistoryPage* page = harness.open();
        harness.draw();
        opening.push_back(millisSince(timer));
        count = page->state().allResults().size();
        harness.close();
    }
    const Spread spread = spreadOf(opening);
    std::printf("history screen over the %zu latency results in %s (1280 x 800, whole window drawn):\n", count,
                qPrintable(QDir::toNativeSeparators(directory)));
    std::printf("  open, read from quib.db, to chart drawn: median %.1f ms, min %.1f ms, max %.1f ms over %d runs\n",
                spread.median, spread.min, spread.max, kRepeats);
}

void measure() {
    constexpr int kResults = 10'000;
    constexpr int kRepeats = 15;
    Harness harness({1280, 800});
    for (HistoryRecord& record : latencyResults(kResults, 1)) harness.history.put(std::move(record));

    // The in-memory history's own share of opening: copying and sorting its records.
    std::vector<double> reading;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        std::size_t count = 0;
        harness.history.readHistory({TestKind::latency, std::nullopt, false}, nullptr,
                                    [&count](quib::HistoryRead read) { count = read.records.size(); });
        reading.push_back(millisSince(timer));
    }

    std::vector<double> opening;
    std::vector<double> filtering;
    std::vector<double> unfiltering;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        HistoryPage* page = harness.open();
        harness.draw();
        opening.push_back(millisSince(timer));

        timer.restart();
        page->state().chooseSubject(kVariants[2]);
        harness.draw();
        filtering.push_back(millisSince(timer));

        timer.restart();
        page->state().chooseSubject(std::nullopt);
        harness.draw();
        unfiltering.push_back(millisSince(timer));
        harness.close();
    }
    const auto print = [](const char* what, const std::vector<double>& millis) {
        const Spread spread = spreadOf(millis);
        std::printf("%s: median %.1f ms, min %.1f ms, max %.1f ms over %zu runs\n", what, spread.median, spread.min,
                    spread.max, millis.size());
    };
    std::printf("history screen over %d latency results (1280 x 800, whole window drawn):\n", kResults);
    print("  the in-memory history's read alone", reading);
    print("  open to chart drawn", opening);
    print("  filter \"Visual + Mouse\" (3,334 results) to chart drawn", filtering);
    print("  filter back to all to chart drawn", unfiltering);
}

void save(const QPixmap& picture, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    std::printf("%s %s\n", picture.save(path) ? "saved" : "could not save", qPrintable(path));
}

void screenshots(const QString& folder) {
    QDir().mkpath(folder);
    Harness harness({1280, 800});
    for (HistoryRecord& record : latencyResults(60, 7)) harness.history.put(std::move(record));
    for (HistoryRecord& record : pollingResults(24, 3)) harness.history.put(std::move(record));
    HistoryPage* page = harness.open();
    save(harness.draw(), folder, QStringLiteral("history-latency"));

    page->state().chooseSubject(kVariants[2]);
    save(harness.draw(), folder, QStringLiteral("history-latency-filtered"));

    page->state().chooseSubject(std::nullopt);
    page->state().toggleDetails(page->state().results().front()->id);
    save(harness.draw(), folder, QStringLiteral("history-details"));

    page->state().askDeleteResult(page->state().results().front()->id);
    save(harness.draw(), folder, QStringLiteral("history-confirm-delete"));
    page->state().cancelDelete();
    page->state().askDeleteAll();
    save(harness.draw(), folder, QStringLiteral("history-confirm-delete-all"));
    page->state().cancelDelete();

    page->state().chooseTest(TestKind::polling);
    save(harness.draw(), folder, QStringLiteral("history-polling"));
    page->state().chooseTest(TestKind::memory);
    save(harness.draw(), folder, QStringLiteral("history-empty"));
    harness.close();

    Harness narrow({600, 500});
    for (HistoryRecord& record : latencyResults(30, 11)) narrow.history.put(std::move(record));
    narrow.open();
    save(narrow.draw(), folder, QStringLiteral("history-narrow"));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quib::theme::apply(application);

    QString folder;
    QString store;
    for (int i = 1; i + 1 < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--screenshots"))
            folder = QString::fromLocal8Bit(argv[i + 1]);
        if (QString::fromLocal8Bit(argv[i]) == QStringLiteral("--store")) store = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (!folder.isEmpty()) {
        screenshots(folder);
    } else if (!store.isEmpty()) {
        measureStore(store);
    } else {
        measure();
    }
    return 0;
}
