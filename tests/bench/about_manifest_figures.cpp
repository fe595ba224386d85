// Prints, for update manifests that a hostile server may send within the 1 MiB body limit,
// how long the about screen takes from the manifest's last byte to its drawn outcome, how
// long Esc takes to leave the screen, and the process's memory. Each manifest is shown in a
// process of its own (this program started again with the manifest's name), so that each
// peak of memory is that manifest's alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <cstdio>
#include <functional>

#include "app/pages/about/about_page.h"
#include "app/pages/about/about_view.h"
#include "app/ui/buttons.h"
#include "app/ui/theme.h"
#include "tests/support/fake_app_services.h"
#include "tests/support/screen_harness.h"
#include "zembrix/navigator.h"
#include "zembrix/view_switcher.h"

namespace {

using quib::about::AboutPageState;

// Serves both as the size the generated manifests are padded to and as the ceiling showOne checks
// before it times anything.
constexpr qsizetype kBodyLimit = 1024 * 1024;

// The quotes are part of the result, so callers can paste it straight into the JSON as a key.
QByteArray platformKey() { return '"' + AboutPageState::platformEntryName().toLatin1() + '"'; }

QByteArray longVersion() {
    const QByteArray head = "{" + platformKey() + ": {\"version\": \"2.";
    const QByteArray tail = "\", \"url\": \"https://zarvo.example.com/dl\"}}";
    // The run of ones fills exactly what head and tail leave, so the body is kBodyLimit bytes long
    // and just passes the size check in showOne.
    return head + QByteArray(kBodyLimit - head.size() - tail.size(), '1') + tail;
}

// `count` history entries named 1.N in scrambled order, padded with a description to `size` bytes.
QByteArray manyEntries(int count, qsizetype size) {
    QByteArray body = "{\"changelog\": {";
    for (int i = 0; i < count; ++i) {
        // Multiplying by a prime that does not divide count visits each number below count once:
        // for 20,000 the order begins 0, 7919, 15838, 3757. The product is formed in 64 bits so
        // that a larger count cannot overflow int.
        const int n = static_cast<int>((static_cast<long long>(i) * 7919) % count);
        body += "\"1." + QByteArray::number(n) + "\":\"\",";
    }
    // Each generated entry ends in a comma, so the tail has to begin with one more entry to keep
    // the JSON valid.
    const QByteArray tail = "\"0.1\": \"\"}, " + platformKey() + ": {\"version\": \"0.1.2\"}}";
    const QByteArray padHead = "\"0.0\":\"";
    // The 2 stands for the quote and comma that close the padding. With 20,000 entries the names
    // take about 249,000 bytes and the padding the rest; when nothing is left, the body may exceed
    // size.
    const qsizetype padding = size - body.size() - tail.size() - padHead.size() - 2;
    if (padding > 0) body += padHead + QByteArray(padding, 'x') + "\",";
    return body + tail;
}

struct Manifest {
    const char* name;
    const char* what;
    // A function rather than the bytes, so that a process builds only the manifest it shows.
    std::function<QByteArray()> make;
};

const Manifest kManifests[] = {
    {"long-version", "a 1 MiB version string", longVersion},
    {"entries-70000", "70,000 history entries", [] { return manyEntries(70000, kBodyLimit); }},
    {"entries-20000", "20,000 history entries (1 MiB)", [] { return manyEntries(20000, kBodyLimit); }},
};

// Resident memory in MiB from /proc (Linux): the current and the peak value.
double procStatusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1.0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(field)) continue;
        // A line such as "VmRSS: 51200 kB" loses the field name and the unit, and 51200 / 1024
        // gives 50.0.
        return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

int showOne(const Manifest& manifest, int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.2"));
    quib::theme::apply(application);
    quib::testing::FakeAppServices fakes;
    quib::AppServices services = fakes.appServices();
    zembrix::Navigator navigator;
    navigator.addRoute(QStringLiteral("/"),
                       [](zembrix::Navigator& nav) { return new quib::testing::PlaceholderScreen(nav); });
    navigator.addRoute(QStringLiteral("/about"),
                       [&](zembrix::Navigator& nav) { return new quib::AboutPage(nav, services); });
    navigator.resize(1000, 800);
    navigator.show();
    navigator.push(QStringLiteral("/"));
    navigator.push(QStringLiteral("/about"));
    auto* page = qobject_cast<quib::AboutPage*>(navigator.top());
    page->switcher()->finishFade();
    // The click comes before respond() below, which then plays the server's answer.
    page->view()->checkButton()->click();

    const QByteArray body = manifest.make();
    if (body.size() > kBodyLimit) {
        std::fprintf(stderr, "%s: the manifest is over the body limit\n", manifest.name);
        return 1;
    }
    QApplication::processEvents();
    // Read after the body is built, so the manifest's own bytes already count in this figure.
    const double before = procStatusMiB("VmRSS:");

    QElapsedTimer timer;
    timer.start();
    fakes.http.respond(200, body);
    QApplication::processEvents();
    page->switcher()->finishFade();
    // grab() paints at once, so the drawing falls inside the measured time.
    navigator.grab();  // the outcome drawn
    const double outcomeMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // Copied before Esc is sent, because the page may be deleted below and must not be used after
    // that.
    const QString status = page->view()->statusLine()->text();

    timer.restart();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page, &esc);
    // processEvents() would leave deferred deletions waiting; delivering them here counts the cost
    // of freeing the screen.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    navigator.grab();
    const double leaveMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    std::printf("%-32s %8.1f ms to outcome, %6.1f ms to leave on Esc, RSS %6.1f MiB before, peak %6.1f MiB  (%s)\n",
                manifest.what, outcomeMs, leaveMs, before, procStatusMiB("VmHWM:"), qPrintable(status.left(60)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the application object reads it; the child processes inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1) {
        for (const Manifest& manifest : kManifests)
            if (qstrcmp(argv[1], manifest.name) == 0) return showOne(manifest, argc, argv);
        std::fprintf(stderr, "unknown manifest %s\n", argv[1]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    std::printf("About screen: from the manifest's last byte to the drawn outcome (one process per manifest)\n");
    // The children write to the same stdout, so a heading still in this process's buffer would
    // appear after their lines.
    std::fflush(stdout);
    for (const Manifest& manifest : kManifests) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(manifest.name)});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) return 1;
    }
    return 0;
}
