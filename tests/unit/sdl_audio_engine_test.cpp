#include "zembrix/sdl_audio_engine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstring>

#include "tests/support/qt_wait.h"
#include "tests/support/tone_analysis.h"

namespace zembrix {
namespace {

using quib::testing::ensureQtApplication;
using quib::testing::largestStep;
using quib::testing::peak;
using quib::testing::processEventsFor;
using quib::testing::processEventsUntil;
using quib::testing::sineSlope;
using quib::testing::zeroCrossingFrequency;

class SdlAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        ASSERT_TRUE(m_temp.isValid());
    }

    // Writes the device's output to a file instead of a sound card.
    void useDiskDriver(const QString& file) {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", file.toLocal8Bit());
    }

    // Counts the buffers the engine hands to the device.
    static void countBuffers(void* user, const float*, int, int) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

    static std::optional<AudioError> initialize(SdlAudioEngine& engine, int rate, int frames) {
        std::optional<std::optional<AudioError>> result;
        engine.initialize(rate, frames, 2, nullptr, [&](std::optional<AudioError> error) { result = error; });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(AudioError{-999, QStringLiteral("no answer")});
    }

    static PlayResult play(SdlAudioEngine& engine, AudioSourceHandle source, double volume) {
        std::optional<PlayResult> result;
        engine.play(source, volume, nullptr, [&](PlayResult r) { result = r; });
        EXPECT_FALSE(result.has_value()) << "the voice handle comes back later, not inside play()";
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(PlayResult{});
    }

    QTemporaryDir m_temp;
};

TEST_F(SdlAudioEngineTest, ABeepThroughTheDiskDriverIsA440HzToneOfHalfAmplitudeThenSilence) {
    const QString output = m_temp.filePath(QStringLiteral("out.raw"));
    useDiskDriver(output);
    std::atomic<int> buffers{0};
    {
        SdlAudioEngine engine;
        engine.setOutputTap(&countBuffers, &buffers);
        const auto error = initialize(engine, 48000, 256);
        ASSERT_FALSE(error.has_value()) << error->text().toStdString();
        ASSERT_TRUE(engine.isInitialized());
        EXPECT_EQ(engine.deviceInfo()->driver, QStringLiteral("disk"));
        EXPECT_EQ(engine.deviceInfo()->sampleRate, 48000);

        AudioError refused;
        const auto source = engine.createWaveformSource(Waveform::sine, false, 0.5, 0.0, &refused);
        ASSERT_TRUE(source.has_value()) << refused.text().toStdString();
        engine.setWaveformFrequency(*source, 440.0);
        const PlayResult played = play(engine, *source, 1.0);
        ASSERT_EQ(played.outcome, PlayResult::Outcome::ok);
        ASSERT_TRUE(played.voice.has_value());
        processEventsFor(120);
        engine.stop(*played.voice);
        const int stoppedAt = buffers;
        // The stop lands in the next buffer; two more carry nothing but silence.
        ASSERT_TRUE(processEventsUntil([&] { return buffers >= stoppedAt + 3; }));
    }   // closing the device finishes the file

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size() % (2 * sizeof(float)), 0);
    std::vector<float> left;
    for (qsizetype offset = 0; offset < bytes.size(); offset += 2 * sizeof(float)) {
        float frame[2];
        std::memcpy(frame, bytes.constData() + offset, sizeof(frame));
        ASSERT_EQ(frame[0], frame[1]);
        left.push_back(frame[0]);
    }
    const auto first = std::find_if(left.begin(), left.end(), [](float s) { return s != 0.0f; });
    ASSERT_NE(first, left.end()) << "no tone was written";
    const auto last = std::find_if(left.rbegin(), left.rend(), [](float s) { return s != 0.0f; }).base();
    ASSERT_GT(last - first, 48000 / 50) << "too short a tone to measure";

    const std::vector<float> tone(first, last);
    EXPECT_NEAR(zeroCrossingFrequency(tone, 48000), 440.0, 0.5);
    EXPECT_NEAR(peak(tone), 0.5, 1e-3);
    EXPECT_LE(largestStep(left), sineSlope(0.5, 440.0, 48000) * 1.02) << "a click at the start or the end";
    EXPECT_GE(left.end() - last, 256) << "silence follows the tone";
}

TEST_F(SdlAudioEngineTest, ShutdownReleasesSourcesAndAFullVoiceTableIsNotAFailure) {
    useDiskDriver(QStringLiteral("/dev/null"));
    SdlAudioEngine engine;
    AudioError refused;
    EXPECT_FALSE(engine.createWaveformSource(Waveform::sine, false, 0.5, 0.0, &refused));
    EXPECT_FALSE(refused.text().isEmpty());

    ASSERT_FALSE(initialize(engine, 44100, 512).has_value());
    const auto source = engine.createWaveformSource(Waveform::sine, false, 0.5, 0.0);
    ASSERT_TRUE(source);
    std::vector<AudioVoiceHandle> voices;
    for (int i = 0; i < SdlAudioEngine::kMaxActiveVoices; ++i) {
        const PlayResult result = play(engine, *source, 0.01);
        ASSERT_EQ(result.outcome, PlayResult::Outcome::ok);
        voices.push_back(*result.voice);
    }
    const PlayResult full = play(engine, *source, 0.01);
    EXPECT_EQ(full.outcome, PlayResult::Outcome::maxActiveVoices);
    EXPECT_TRUE(full.succeeded());
    EXPECT_FALSE(full.voice.has_value());
    engine.stop(voices.front());
    EXPECT_EQ(play(engine, *source, 0.01).outcome, PlayResult::Outcome::ok);

    engine.shutdown();
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_EQ(engine.activeVoices(), 0);
    ASSERT_FALSE(initialize(engine, 48000, 256).has_value());
    const PlayResult stale = play(engine, *source, 1.0);
    EXPECT_EQ(stale.outcome, PlayResult::Outcome::failed) << "sources do not outlive a shutdown";
    EXPECT_FALSE(stale.error.text().isEmpty());
}

// Without a reachable device the error names what failed and carries SDL's own text and code.
TEST_F(SdlAudioEngineTest, NoUsableDeviceFailsWithAReadableError) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/quib-test/pulse.sock");
    struct Case {
        const char* driver;   // null: SDL's default choice
    };
    for (const Case c : {Case{"pulseaudio"}, Case{nullptr}}) {
        SCOPED_TRACE(c.driver ? c.driver : "default driver");
        if (c.driver) {
            qputenv("SDL_AUDIODRIVER", c.driver);
        } else {
            qunsetenv("SDL_AUDIODRIVER");
        }
        SdlAudioEngine engine;
        const auto error = initialize(engine, 48000, 256);
        if (!c.driver && !error) GTEST_SKIP() << "this machine has a real output device";
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(engine.isInitialized());
        EXPECT_TRUE(error->text().contains(QStringLiteral("(SDL error -1)"))) << error->text().toStdString();
        EXPECT_FALSE(error->text().contains(QStringLiteral("unknown SDL error"))) << error->text().toStdString();
        EXPECT_EQ(error->code, -1);
        std::printf("%s: %s\n", c.driver ? c.driver : "default", error->text().toUtf8().constData());
    }
}

}  // namespace
}  // namespace zembrix
