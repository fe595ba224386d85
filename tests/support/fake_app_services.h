#pragma once

#include <memory>

#include "app/services/app_services.h"
#include "tests/support/fake_http_client.h"
#include "tests/support/fake_result_history.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/fake_url_launcher.h"
#include "zembrix/frame_timings.h"
#include "zembrix/testing/fake_audio_engine.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/testing/scripted_random.h"

namespace quib::testing {

// The app's services on fakes, for screen tests: the fake clock as stopwatch and
// scheduler, frame timings fed by hand, an in-memory settings store, a recording
// audio engine, and an HTTP client and URL launcher answered by hand. A test
// fixture derives from it to steer them by name.
struct FakeAppServices {
    static constexpr std::int64_t kWallClockStartMs = 1772323200000;

    zembrix::testing::FakeClock clock;
    zembrix::FrameTimings frames;
    FakeSettingsStore settings;
    FakeResultHistory history;
    zembrix::testing::FakeAudioEngine audio;
    FakeHttpClient http;
    FakeUrlLauncher launcher;

    // Services over the fakes; generators hand out scripted values, the raw mouse service is left unset.
    AppServices appServices() {
        AppServices services;
        services.stopwatch = &clock;
        services.scheduler = &clock;
        services.frameTimings = &frames;
        services.makeRandom = [] { return std::make_unique<zembrix::testing::ScriptedRandom>(); };
        services.settings = &settings;
        services.history = &history;
        // 2026-03-01 00:00 UTC plus the fake clock's time.
        services.wallClockMs = [this] { return kWallClockStartMs + clock.elapsedMicros() / 1000; };
        services.audio = &audio;
        services.http = &http;
        services.urlLauncher = &launcher;
        return services;
    }
};

}  // namespace quib::testing
