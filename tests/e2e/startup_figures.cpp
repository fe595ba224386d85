// Prints how long quib takes from process start to its first drawn frame, and its
// resident memory on the home screen. Needs an X display (DISPLAY).
//   startup_figures [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/e2e/quib_session.h"

namespace {

long residentKilobytes(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!quib::e2e::QuibSession::displayAvailable()) {
        std::fprintf(stderr, "startup_figures: no X display\n");
        return 1;
    }
    std::vector<double> startMs;
    std::vector<long> rssKb;
    for (int run = 0; run < runs; ++run) {
        quib::e2e::QuibSession session;
        QElapsedTimer timer;
        timer.start();
        if (!session.start() || !session.waitForWindow()) return 1;
        // The first frame has been drawn once the app's background is on screen.
        const QRgb background = 0xFF0D0D1A;
        if (!session.waitUntil([&] { return session.pixelAt(QPoint(5, 400)) == background; },
                               std::chrono::seconds(10))) {
            return 1;
        }
        startMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QThread::msleep(2000);   // settle on the home screen
        rssKb.push_back(residentKilobytes(session.processId()));
        session.requestClose();
        session.waitForExit();
    }
    std::sort(startMs.begin(), startMs.end());
    std::sort(rssKb.begin(), rssKb.end());
    std::printf("start-up to first drawn frame over %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n", runs,
                startMs[startMs.size() / 2], startMs.front(), startMs.back());
    std::printf("resident memory on the home screen: median %.1f MiB (min %.1f, max %.1f)\n",
                rssKb[rssKb.size() / 2] / 1024.0, rssKb.front() / 1024.0, rssKb.back() / 1024.0);
    return 0;
}
