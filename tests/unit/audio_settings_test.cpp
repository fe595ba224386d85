/*
 * Checks how readAudioSettings turns two stored integers into usable settings: a value on the list
 * of choices is taken as it is, while another one gives way to the default, 48000 for the rate and
 * 256 for the buffer size. The tests fill a FakeSettingsStore, read it through readFrom and
 * inspect the CheckedSetting of both keys. What was turned down is kept in standIn, as the stored
 * number or as the read error, so a missing key can be told from a bad one.
 */
#include "app/services/audio_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/fake_settings_store.h"
#include "tests/support/qstring_printer.h"

namespace quib {
namespace {

// The store has to answer before readAudioSettings returns, which is why both tests call
// setImmediate(true): the callback writes into a local. Without an answer the check fails, and
// default-built settings are returned so that the caller can still go on.
StoredAudioSettings readFrom(testing::FakeSettingsStore& store) {
    std::optional<StoredAudioSettings> result;
    readAudioSettings(store, nullptr, [&result](const StoredAudioSettings& stored) { result = stored; });
    EXPECT_TRUE(result.has_value()) << "the reads did not finish";
    return result.value_or(StoredAudioSettings{});
}

// One stored value of one key; the other key is not stored and reads as its default.
TEST(AudioSettings, AStoredValueIsUsedOnlyWhenItIsOneOfTheChoices) {
    const QString rateKey = kAudioSampleRateKey;
    const QString sizeKey = kAudioBufferSizeKey;
    struct Case {
        std::string name;
        QString key;
        SettingValue stored;  // std::monostate: the key is not stored
        int used;
        bool standsIn;  // the default stands in for what is stored
    };
    std::vector<Case> cases = {
        {"rate absent", rateKey, std::monostate{}, 48000, false},
        {"size absent", sizeKey, std::monostate{}, 256, false},
        {"rate off the list", rateKey, std::int64_t{12345}, 48000, true},
        {"rate near a choice", rateKey, std::int64_t{44101}, 48000, true},
        {"size off the list", sizeKey, std::int64_t{2048}, 256, true},
        {"rate zero", rateKey, std::int64_t{0}, 48000, true},
        {"size zero", sizeKey, std::int64_t{0}, 256, true},
        {"rate negative", rateKey, std::int64_t{-44100}, 48000, true},
        {"size negative", sizeKey, std::int64_t{-512}, 256, true},
        // 2^32 above a choice: cut to 32 bits it would be that choice.
        {"rate wrapping onto 22050", rateKey, std::int64_t{4'294'989'346}, 48000, true},
        {"size wrapping onto 1024", sizeKey, std::int64_t{4'294'968'320}, 256, true},
        {"rate huge", rateKey, std::numeric_limits<std::int64_t>::max(), 48000, true},
        {"size huge negative", sizeKey, std::numeric_limits<std::int64_t>::min(), 256, true},
        {"rate not a number", rateKey, QStringLiteral("abc"), 48000, true},
        {"size not a number", sizeKey, QStringLiteral("12 ms"), 256, true},
    };
    // Here the value used is the value stored and nothing stands in. The defaults 48000 and 256
    // are among these choices, so storing one of them must not be reported as a replacement.
    for (int rate : {22050, 44100, 48000}) {
        cases.push_back({"rate " + std::to_string(rate), rateKey, std::int64_t{rate}, rate, false});
    }
    for (int size : {64, 128, 256, 512, 1024}) {
        cases.push_back({"size " + std::to_string(size), sizeKey, std::int64_t{size}, size, false});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeSettingsStore store;
        store.setImmediate(true);
        if (!std::holds_alternative<std::monostate>(c.stored)) store.put(c.key, c.stored);
        const StoredAudioSettings stored = readFrom(store);
        // Both keys are read once, the rate first, whichever of them the case stores.
        EXPECT_EQ(store.reads(), (std::vector<QString>{rateKey, sizeKey}));

        const bool isRate = c.key == rateKey;
        const CheckedSetting& checked = isRate ? stored.sampleRate : stored.bufferFrames;
        const CheckedSetting& other = isRate ? stored.bufferFrames : stored.sampleRate;
        EXPECT_EQ(checked.value, c.used);
        EXPECT_EQ(other.value, isRate ? 256 : 48000);
        EXPECT_FALSE(other.standIn.has_value());
        const AudioSettings expected = isRate ? AudioSettings{c.used, 256} : AudioSettings{48000, c.used};
        EXPECT_TRUE(stored.values() == expected);

        ASSERT_EQ(checked.standIn.has_value(), c.standsIn);
        if (const auto* text = std::get_if<QString>(&c.stored)) {
            // Today's message of the store, as it is.
            const QString error =
                QStringLiteral("The stored value \"%1\" of \"%2\" is not an integer").arg(*text, c.key);
            EXPECT_EQ(checked.standIn->readError, error);
            EXPECT_EQ(stored.readError(), error);
        } else {
            EXPECT_FALSE(stored.readError().has_value());
            if (c.standsIn) {
                EXPECT_FALSE(checked.standIn->readError.has_value());
                // Only reached with standsIn set, which the absent cases never have, so the
                // variant holds an integer and std::get cannot throw.
                EXPECT_EQ(checked.standIn->stored, std::get<std::int64_t>(c.stored));
            }
        }
    }
}

// The buffer size is read also when the sample rate cannot be, and a value it holds
// that is no choice still gives way; the first failure is the one told.
TEST(AudioSettings, BothKeysAreReadAndTheSampleRatesFailureComesFirst) {
    testing::FakeSettingsStore store;
    store.setImmediate(true);
    store.put(kAudioBufferSizeKey, std::int64_t{4096});
    store.failReadsOf(kAudioSampleRateKey, QStringLiteral("database is locked"));
    StoredAudioSettings stored = readFrom(store);
    EXPECT_EQ(stored.readError(), QStringLiteral("database is locked"));
    // 4096 is a readable integer but no choice, so it is kept as the stored number and 256 is
    // used, independently of the rate's failure.
    ASSERT_TRUE(stored.bufferFrames.standIn.has_value());
    EXPECT_EQ(stored.bufferFrames.standIn->stored, 4096);
    EXPECT_EQ(stored.bufferFrames.value, 256);

    // The failure set for the rate is still in force, so now both reads fail and the rate's
    // message is told, not the newer one.
    store.failReadsOf(kAudioBufferSizeKey, QStringLiteral("disk I/O error"));
    EXPECT_EQ(readFrom(store).readError(), QStringLiteral("database is locked"));
}

}  // namespace
}  // namespace quib
