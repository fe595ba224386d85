// Hosts the runner's real main window (ZembrixWindow with its raw mouse capture
// and its handling of termination signals) and plays the app's part on the
// message bus, so that the end-to-end tests can drive a capture without the
// polling page. Prints what it receives, one line each, on standard output:
//   supported true | supported false <reason> | <detail>
//   capturing
//   counts <n> <n> ...
//   cpu_ms <user+system milliseconds of the whole run>   (at exit)
// With --show the window is shown and its pointer events are counted; it prints
//   shown                                  (once the window is on screen)
// and takes commands on standard input, one a line:
//   pointer  prints "pointer moves <n> presses <n>": the window's pointer moves and
//            presses so far
//   stop     stops the capture and prints "stopped"
//   start    starts it again and prints "capturing"
// Usage: raw_capture_host [--seconds S] [--show]   (without --seconds it runs until a signal)

#include <QApplication>
#include <QByteArray>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "protocol/raw_mouse_protocol.h"
#include "runner/termination_signals.h"
#include "runner/zembrix_window.h"
#include "zembrix/engine.h"
#include "zembrix/event_channel.h"
#include "zembrix/method_channel.h"

namespace {

namespace protocol = quib::raw_mouse_protocol;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string text(const zembrix::EncodableMap& map, const char* key) {
    const auto found = map.find(key);
    return found != map.end() && found->second.is<std::string>() ? *found->second.getIf<std::string>() : "";
}

long cpuMillis() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
}

// Counts the pointer events that reach the window through Qt, and says when the
// window is first on screen.
class PointerEventCounter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseMove:
                ++moves;
                break;
            case QEvent::MouseButtonPress:
                ++presses;
                break;
            case QEvent::Expose:
                if (!m_shown && static_cast<QWindow*>(watched)->isExposed()) {
                    m_shown = true;
                    say("shown");
                }
                break;
            default:
                break;
        }
        return false;
    }

    int moves = 0;
    int presses = 0;

private:
    bool m_shown = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quib::runner::quitOnTerminationRequests();
    const QStringList arguments = QApplication::arguments();
    const qsizetype secondsAt = arguments.indexOf(QStringLiteral("--seconds"));
    const double seconds = secondsAt > 0 && secondsAt + 1 < arguments.size() ? arguments[secondsAt + 1].toDouble() : 0;
    const bool show = arguments.contains(QStringLiteral("--show"));

    int exitCode = 0;
    {
        quib::runner::ZembrixWindow window;
        zembrix::BinaryMessenger& app = window.engine().messageBus().appSide();
        zembrix::MethodChannel methods(app, QString::fromLatin1(protocol::kMethodChannel));
        zembrix::EventChannel events(app, QString::fromLatin1(protocol::kEventChannel));
        std::unique_ptr<zembrix::EventChannel::Subscription> subscription;

        PointerEventCounter counter;
        QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
        commands.setEnabled(show);
        if (show) {
            window.setGeometry(0, 0, 400, 300);
            window.winId();
            window.windowHandle()->installEventFilter(&counter);
            window.show();
        }
        QObject::connect(&commands, &QSocketNotifier::activated, &window, [&] {
            char buffer[256];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof(buffer));
            if (got <= 0) {
                commands.setEnabled(false);
                return;
            }
            for (const QByteArray& command : QByteArray(buffer, got).split('\n')) {
                if (command == "pointer") {
                    say("pointer moves " + std::to_string(counter.moves) + " presses " +
                        std::to_string(counter.presses));
                } else if (command == "stop") {
                    methods.invokeMethod(protocol::kStopCapture, {}, &window,
                                         [](const zembrix::MethodResponse&) { say("stopped"); });
                } else if (command == "start") {
                    methods.invokeMethod(protocol::kStartCapture, {}, &window,
                                         [](const zembrix::MethodResponse&) { say("capturing"); });
                }
            }
        });

        methods.invokeMethod(protocol::kIsSupported, {}, &window, [&](const zembrix::MethodResponse& response) {
            const auto* map = response.value.getIf<zembrix::EncodableMap>();
            const bool supported = map && map->count(protocol::kSupported) &&
                                   map->at(protocol::kSupported) == zembrix::EncodableValue(true);
            if (!supported) {
                say("supported false " + (map ? text(*map, protocol::kReason) + " | " + text(*map, protocol::kDetail)
                                              : response.error.message));
                QApplication::exit(2);
                return;
            }
            say("supported true");
            // As the app's raw source does: start, then listen at once without waiting.
            methods.invokeMethod(protocol::kStartCapture, {}, &window,
                                 [](const zembrix::MethodResponse&) { say("capturing"); });
            subscription = events.listen(&window, [](const zembrix::EncodableValue& event) {
                std::string line = "counts";
                for (const auto& count : *event.getIf<zembrix::EncodableList>()) {
                    line += " " + std::to_string(*count.getIf<std::int32_t>());
                }
                say(line);
            });
            if (seconds > 0) {
                QTimer::singleShot(static_cast<int>(seconds * 1000), &window, [&] {
                    subscription->cancel();
                    methods.invokeMethod(protocol::kStopCapture, {}, &window,
                                         [](const zembrix::MethodResponse&) { QApplication::exit(0); });
                });
            }
        });
        exitCode = QApplication::exec();
    }
    say("cpu_ms " + std::to_string(cpuMillis()));
    return exitCode;
}
