#pragma once

#include <QDateTime>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/services/maker_links.h"
#include "zembrix/frame_timings.h"
#include "zembrix/platform_info.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/random.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace zembrix {
class AudioEngine;
class HttpClient;
class UrlLauncher;
}  // namespace zembrix

namespace quib {

class RawMouseService;
class ResultHistory;
class SettingsStore;

// The process-wide services the screens use, handed to them by the composition
// root (the app's entry point, or a test with fakes). Nothing here is owned.
struct AppServices {
    zembrix::Stopwatch* stopwatch = nullptr;
    // Where presses reached the process, on the stopwatch's time base; null where nothing notes them.
    zembrix::PressArrivals* pressArrivals = nullptr;
    zembrix::Scheduler* scheduler = nullptr;
    zembrix::FrameTimings* frameTimings = nullptr;
    std::function<std::unique_ptr<zembrix::Random>()> makeRandom;
    zembrix::PlatformInfo platform;
    zembrix::UrlLauncher* urlLauncher = nullptr;
    zembrix::HttpClient* http = nullptr;
    MakerLinks maker = MakerLinks::fromBuildSettings();
    zembrix::AudioEngine* audio = nullptr;
    SettingsStore* settings = nullptr;
    ResultHistory* history = nullptr;
    // The wall clock in UTC milliseconds since the epoch: when a result was finished.
    std::function<std::int64_t()> wallClockMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    RawMouseService* rawMouse = nullptr;
};

}  // namespace quib
