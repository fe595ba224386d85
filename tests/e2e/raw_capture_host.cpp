// Hosts the runner's real main window (ZembrixWindow with its raw mouse capture
// and its handling of termination signals) and plays the app's part on the
// message bus, so that the end-to-end tests can drive a capture without the
// polling page. Prints what it receives, one line each, on standard output:
//   supported true | supported false <reason> | <detail>
//   capturing
//   counts <n> <n> ...
//   cpu_ms <user+system milliseconds of the whole run>   (at exit)
// Usage: raw_capture_host [--seconds S]   (without --seconds it runs until a signal)

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>
#include <sys/resource.h>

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

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    quib::runner::quitOnTerminationRequests();
    const QStringList arguments = QApplication::arguments();
    const qsizetype secondsAt = arguments.indexOf(QStringLiteral("--seconds"));
    const double seconds = secondsAt > 0 && secondsAt + 1 < arguments.size() ? arguments[secondsAt + 1].toDouble() : 0;

    int exitCode = 0;
    {
        quib::runner::ZembrixWindow window;
        zembrix::BinaryMessenger& app = window.engine().messageBus().appSide();
        zembrix::MethodChannel methods(app, QString::fromLatin1(protocol::kMethodChannel));
        zembrix::EventChannel events(app, QString::fromLatin1(protocol::kEventChannel));
        std::unique_ptr<zembrix::EventChannel::Subscription> subscription;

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
