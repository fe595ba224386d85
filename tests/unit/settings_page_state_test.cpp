#include "app/pages/settings/settings_page_state.h"

#include <gtest/gtest.h>

#include "tests/support/fake_settings_store.h"
#include "zembrix/testing/fake_audio_engine.h"

namespace quib {
namespace {

// Each user action, and each outcome that arrives later, redraws the screen once.
TEST(SettingsPageState, EveryActionAndEveryOutcomeNotifiesOnce) {
    testing::FakeSettingsStore store;
    zembrix::testing::FakeAudioEngine audio;
    SettingsPageState state(store, audio, nullptr);
    int notifications = 0;
    state.setOnChanged([&notifications] { ++notifications; });

    const struct {
        const char* step;
        std::function<void()> act;
        bool statusShown;
    } steps[] = {
        {"load", [&] { state.loadSettings(); }, false},
        {"reads answered", [&] { store.completePending(); }, false},
        {"sample rate chosen", [&] { state.onSampleRateChanged(44100); }, false},
        {"buffer size chosen while applying", [&] { state.onBufferSizeChanged(512); }, false},
        {"both stores done", [&] { store.completePending(); }, false},
        {"first engine start done, second change starts",
         [&] {
             audio.completePending();
             store.completePending();
         },
         false},
        {"second engine start done", [&] { audio.completePending(); }, true},
    };
    const int expected[] = {0, 1, 1, 1, 0, 0, 1};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].step);
        notifications = 0;
        steps[i].act();
        EXPECT_EQ(notifications, expected[i]);
        EXPECT_EQ(state.statusMessage().has_value(), steps[i].statusShown);
    }
    EXPECT_EQ(state.statusMessage(), SettingsPageState::reinitializedText(44100, 512));
    state.onSampleRateChanged(44100);  // already chosen: nothing happens
    EXPECT_EQ(notifications, 1);
}

}  // namespace
}  // namespace quib
