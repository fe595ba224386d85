#include "app/pages/settings/settings_page_state.h"

#include <gtest/gtest.h>

#include "tests/support/fake_settings_store.h"
#include "tests/support/qstring_printer.h"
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
        {"first change stored", [&] { store.completePending(); }, false},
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

// A stored setting the screen does not use as it is (a text that is no number, a lock
// another program holds past the busy timeout, a value that is none of the choices)
// shows its default, is named on the screen with what is used in its place, and a
// change of the other setting leaves it in the store as it was. Choosing a value for
// it, even the default it shows, stores that value.
TEST(SettingsPageState, ASettingNotUsedAsStoredIsLeftStoredWhenTheOtherOneChanges) {
    const QString locked = QStringLiteral("Settings database error: database is locked");
    const struct {
        const char* name;
        QString unreadKey;
        SettingValue stored;  // what the unread key holds
        std::optional<QString> readError;
        QString problem;  // the line the screen shows about it
    } cases[] = {
        {"buffer size holds text", kAudioBufferSizeKey, QStringLiteral("abc"), std::nullopt,
         QStringLiteral("Could not read the stored buffer size (left unchanged until you choose one): The stored value "
                        "\"abc\" of \"audio-buffer-size\" is not an integer")},
        {"buffer size locked", kAudioBufferSizeKey, std::int64_t{1024}, locked,
         QStringLiteral("Could not read the stored buffer size (left unchanged until you choose one): ") + locked},
        {"buffer size not offered", kAudioBufferSizeKey, std::int64_t{2048}, std::nullopt,
         QStringLiteral("The stored buffer size (2048 samples) is not one of the choices: audio uses 256 samples "
                        "until you choose one, and the stored value stays until then")},
        {"sample rate holds text", kAudioSampleRateKey, QStringLiteral("abc"), std::nullopt,
         QStringLiteral("Could not read the stored sample rate (left unchanged until you choose one): The stored value "
                        "\"abc\" of \"audio-sample-rate\" is not an integer")},
        {"sample rate locked", kAudioSampleRateKey, std::int64_t{22050}, locked,
         QStringLiteral("Could not read the stored sample rate (left unchanged until you choose one): ") + locked},
        {"sample rate not offered", kAudioSampleRateKey, std::int64_t{12345}, std::nullopt,
         QStringLiteral("The stored sample rate (12345 Hz) is not one of the choices: audio uses 48000 Hz until you "
                        "choose one, and the stored value stays until then")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeSettingsStore store;
        store.setImmediate(true);
        zembrix::testing::FakeAudioEngine audio;
        audio.setImmediate(true);
        store.put(kAudioSampleRateKey, std::int64_t{22050});
        store.put(kAudioBufferSizeKey, std::int64_t{1024});
        store.put(c.unreadKey, c.stored);
        if (c.readError) store.failReadsOf(c.unreadKey, *c.readError);
        const bool rateUnread = c.unreadKey == kAudioSampleRateKey;

        SettingsPageState state(store, audio, nullptr);
        state.loadSettings();
        ASSERT_FALSE(state.loading());
        EXPECT_EQ(state.sampleRate(), rateUnread ? 48000 : 22050);
        EXPECT_EQ(state.bufferSize(), rateUnread ? 1024 : 256);
        EXPECT_EQ(state.readProblem(), c.problem);
        EXPECT_FALSE(state.statusMessage().has_value());

        // The other setting changes: only it is written.
        const QString otherKey = rateUnread ? kAudioBufferSizeKey : kAudioSampleRateKey;
        const int otherValue = rateUnread ? 512 : 44100;
        if (rateUnread) {
            state.onBufferSizeChanged(otherValue);
        } else {
            state.onSampleRateChanged(otherValue);
        }
        using Writes = std::vector<std::pair<QString, SettingValue>>;
        EXPECT_EQ(store.writes(), (Writes{{otherKey, std::int64_t{otherValue}}}));
        EXPECT_EQ(store.values().at(c.unreadKey), c.stored);
        EXPECT_EQ(state.readProblem(), c.problem) << "the stored value is still not used";
        EXPECT_EQ(state.statusMessage(), SettingsPageState::reinitializedText(state.sampleRate(), state.bufferSize()));
        EXPECT_EQ(audio.sampleRate(), state.sampleRate()) << "the engine restarts with what is shown";
        EXPECT_EQ(audio.bufferFrames(), state.bufferSize());

        // Choosing the default the screen shows for that setting stores it.
        if (rateUnread) {
            state.onSampleRateChanged(48000);
        } else {
            state.onBufferSizeChanged(256);
        }
        EXPECT_EQ(store.writes().size(), 2u);
        EXPECT_EQ(store.values().at(c.unreadKey), SettingValue{std::int64_t{rateUnread ? 48000 : 256}});
        EXPECT_FALSE(state.readProblem().has_value());
    }
}

}  // namespace
}  // namespace quib
