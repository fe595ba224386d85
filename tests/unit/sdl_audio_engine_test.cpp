/*
 * Runs the audio engine on SDL's real drivers without needing a sound card: the disk driver writes
 * to a file or to /dev/null, and a private PulseAudio server plays the part of a device that
 * vanishes. initialize and play answer through callbacks, so the fixture's helpers run the Qt
 * event loop until the answer is in and hand it back as a return value. The driver is chosen
 * through environment variables, which belong to the whole process, so each test sets what it
 * needs before it opens a device.
 */
#include "zembrix/sdl_audio_engine.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "tests/support/private_sound_server.h"
#include "tests/support/qt_wait.h"
#include "tests/support/tone_analysis.h"
#include "zembrix/sdl_library.h"

namespace zembrix {
namespace {

using quib::testing::ensureQtApplication;
using quib::testing::largestStep;
using quib::testing::peak;
using quib::testing::PrivateSoundServer;
using quib::testing::processEventsFor;
using quib::testing::processEventsUntil;
using quib::testing::sineSlope;
using quib::testing::zeroCrossingFrequency;

// Holds blocking versions of the engine's asynchronous calls. The temporary directory is a member
// and the engines are locals of the test bodies, so an engine closes its output file before the
// directory is removed.
class SdlAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApplication();
        // A fatal failure in SetUp keeps the test body from running.
        ASSERT_TRUE(m_temp.isValid());
    }

    // Writes the device's output to a file instead of a sound card.
    void useDiskDriver(const QString& file) {
        // SDL reads these variables while it starts the driver and opens the device, so this call
        // has to come before initialize.
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", file.toLocal8Bit());
    }

    // Counts the buffers the engine hands to the device.
    static void countBuffers(void* user, const float*, int, int) { static_cast<std::atomic<int>*>(user)->fetch_add(1); }

    // The outer optional tells whether the callback has run, the inner one whether it brought an
    // error, so an empty inner value means success. If the wait runs out, the test fails and the
    // caller gets code -999, which cannot be mistaken for a device that opened.
    static std::optional<AudioError> initialize(SdlAudioEngine& engine, int rate, int frames, int channels = 2) {
        std::optional<std::optional<AudioError>> result;
        engine.initialize(rate, frames, channels, nullptr, [&](std::optional<AudioError> error) { result = error; });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }, 10000));
        return result.value_or(AudioError{-999, QStringLiteral("no answer")});
    }

    // Starts a voice and waits for its handle. The check between the call and the wait holds the
    // engine to answering from the event loop, so callers can rely on the callback not running
    // inside play().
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
    // Atomic because the tap may count on SDL's audio thread while this thread reads. It is
    // declared outside the block so that it outlives the engine that holds its address.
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
        // Volume 1.0 leaves the waveform's scale of 0.5 as the peak measured below.
        const PlayResult played = play(engine, *source, 1.0);
        ASSERT_EQ(played.outcome, PlayResult::Outcome::ok);
        ASSERT_TRUE(played.voice.has_value());
        processEventsFor(120);
        engine.stop(*played.voice);
        const int stoppedAt = buffers;
        // The stop lands in the next buffer; two more carry nothing but silence.
        ASSERT_TRUE(processEventsUntil([&] { return buffers >= stoppedAt + 3; }));
    }  // closing the device finishes the file

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A frame is two interleaved floats, 8 bytes with 4-byte floats. A remainder would mean a torn
    // frame or another sample format.
    ASSERT_EQ(bytes.size() % (2 * sizeof(float)), 0);
    std::vector<float> left;
    for (qsizetype offset = 0; offset < bytes.size(); offset += 2 * sizeof(float)) {
        float frame[2];
        // Copied instead of cast, because a byte buffer does not promise the alignment of a float.
        std::memcpy(frame, bytes.constData() + offset, sizeof(frame));
        // The tone goes to both channels alike, so exact equality is expected and keeping the left
        // one is enough.
        ASSERT_EQ(frame[0], frame[1]);
        left.push_back(frame[0]);
    }
    const auto first = std::find_if(left.begin(), left.end(), [](float s) { return s != 0.0f; });
    ASSERT_NE(first, left.end()) << "no tone was written";
    // base() of the reverse iterator points one past the last sample that is not zero, so first
    // and last enclose the tone without the silence around it. Zeros inside the tone do no harm,
    // as both searches start from the outer ends.
    const auto last = std::find_if(left.rbegin(), left.rend(), [](float s) { return s != 0.0f; }).base();
    // 48000 / 50 = 960 frames, or 20 ms, which holds nearly nine periods of 440 Hz.
    ASSERT_GT(last - first, 48000 / 50) << "too short a tone to measure";

    const std::vector<float> tone(first, last);
    EXPECT_NEAR(zeroCrossingFrequency(tone, 48000), 440.0, 0.5);
    EXPECT_NEAR(peak(tone), 0.5, 1e-3);
    // A sine of amplitude 0.5 at 440 Hz changes by at most 0.5 * 2 * pi * 440 / 48000, about
    // 0.0288, from one sample to the next, and 2 % is allowed on top. The whole recording is
    // measured, not the trimmed tone, so that a jump out of or into silence counts too.
    EXPECT_LE(largestStep(left), sineSlope(0.5, 440.0, 48000) * 1.02) << "a click at the start or the end";
    // 256 frames are one whole device buffer.
    EXPECT_GE(left.end() - last, 256) << "silence follows the tone";
}

// Takes one engine through its life: no device yet, every voice slot in use, shut down, and
// started again.
TEST_F(SdlAudioEngineTest, ShutdownReleasesSourcesAndAFullVoiceTableIsNotAFailure) {
    useDiskDriver(QStringLiteral("/dev/null"));
    SdlAudioEngine engine;
    AudioError refused;
    // Without an open device no source can be made, and the reason arrives through the last
    // argument.
    EXPECT_FALSE(engine.createWaveformSource(Waveform::sine, false, 0.5, 0.0, &refused));
    EXPECT_FALSE(refused.text().isEmpty());

    ASSERT_FALSE(initialize(engine, 44100, 512).has_value());
    const auto source = engine.createWaveformSource(Waveform::sine, false, 0.5, 0.0);
    ASSERT_TRUE(source);
    std::vector<AudioVoiceHandle> voices;
    // The voices go on sounding until they are stopped, so each round takes one more slot and the
    // loop fills the table exactly.
    for (int i = 0; i < SdlAudioEngine::kMaxActiveVoices; ++i) {
        const PlayResult result = play(engine, *source, 0.01);
        ASSERT_EQ(result.outcome, PlayResult::Outcome::ok);
        voices.push_back(*result.voice);
    }
    const PlayResult full = play(engine, *source, 0.01);
    // A full table has an outcome of its own: succeeded() is true, yet there is no voice. Callers
    // have to check voice before they use it, even after a success.
    EXPECT_EQ(full.outcome, PlayResult::Outcome::maxActiveVoices);
    EXPECT_TRUE(full.succeeded());
    EXPECT_FALSE(full.voice.has_value());
    // Stopping one voice frees its slot, so the next play gets through.
    engine.stop(voices.front());
    EXPECT_EQ(play(engine, *source, 0.01).outcome, PlayResult::Outcome::ok);

    engine.shutdown();
    EXPECT_FALSE(engine.isInitialized());
    EXPECT_EQ(engine.activeVoices(), 0);
    // The engine runs again here, so the failure below can only come from the old source handle
    // and not from a missing device.
    ASSERT_FALSE(initialize(engine, 48000, 256).has_value());
    const PlayResult stale = play(engine, *source, 1.0);
    EXPECT_EQ(stale.outcome, PlayResult::Outcome::failed) << "sources do not outlive a shutdown";
    EXPECT_FALSE(stale.error.text().isEmpty());
}

// SDL is loaded by the first device that opens, not by creating an engine, and once for
// every engine of the process.
TEST_F(SdlAudioEngineTest, TheLibraryIsLoadedByTheFirstOpenAndSharedByEveryEngine) {
    useDiskDriver(QStringLiteral("/dev/null"));
    // An earlier test in the same process may have loaded the library already, so the state is
    // compared with this value and not with false.
    const bool loadedBefore = sdlAudioFunctionsLoaded();
    SdlAudioEngine first;
    SdlAudioEngine second;
    EXPECT_EQ(sdlAudioFunctionsLoaded(), loadedBefore) << "creating an engine loads nothing";

    ASSERT_FALSE(initialize(first, 48000, 256).has_value());
    EXPECT_TRUE(sdlAudioFunctionsLoaded());
    const SdlAudioFunctions* functions = sdlAudioFunctions();
    ASSERT_NE(functions, nullptr);
    // The first engine closes its device before the second opens one. The same pointer afterwards
    // shows that the functions stay loaded while no device is open.
    first.shutdown();
    ASSERT_FALSE(initialize(second, 44100, 512).has_value());
    EXPECT_EQ(sdlAudioFunctions(), functions);
    EXPECT_TRUE(second.createWaveformSource(Waveform::sine, false, 0.5, 0.0).has_value());
}

// Without a reachable device the error names what failed and carries SDL's own text and code.
TEST_F(SdlAudioEngineTest, NoUsableDeviceFailsWithAReadableError) {
    // Points the PulseAudio client at a socket that does not exist, so it cannot reach a server of
    // the machine.
    qputenv("PULSE_SERVER", "unix:/nonexistent/quib-test/pulse.sock");
    struct Case {
        const char* driver;  // null: SDL's default choice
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
        // With no driver named, SDL tries the ones it has and may find a working device, which
        // leaves no failure to look at. With pulseaudio named, an opened device is a test failure.
        if (!c.driver && !error) GTEST_SKIP() << "this machine has a real output device";
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(engine.isInitialized());
        EXPECT_TRUE(error->text().contains(QStringLiteral("(SDL error -1)"))) << error->text().toStdString();
        EXPECT_FALSE(error->text().contains(QStringLiteral("unknown SDL error"))) << error->text().toStdString();
        EXPECT_EQ(error->code, -1);
        std::printf("%s: %s\n", c.driver ? c.driver : "default", error->text().toUtf8().constData());
    }
}

// Absurd requests never crash the engine and never reach the device: each is
// refused with a text that names the value, and a running engine keeps running.
TEST_F(SdlAudioEngineTest, AbsurdParametersAreRefusedWithAReadableError) {
    useDiskDriver(QStringLiteral("/dev/null"));
    SdlAudioEngine engine;
    struct DeviceCase {
        int rate;
        int frames;
        int channels;
        const char* text;
    };
    // Only the beginning of each text is compared, so the offered values are spelled out in just
    // one row for rates and one for buffer sizes. The row with three INT_MIN values fixes the
    // order of the checks, as the rate is reported first. 44101 must not be rounded to 44100, and
    // 2048 shows that being a power of two is not enough.
    const DeviceCase devices[] = {
        {0, 256, 2, "Unsupported sample rate 0 Hz (offered: 22050, 44100, 48000 Hz)"},
        {-48000, 256, 2, "Unsupported sample rate -48000 Hz"},
        {96000, 256, 2, "Unsupported sample rate 96000 Hz"},
        {44101, 256, 2, "Unsupported sample rate 44101 Hz"},
        {INT_MAX, 256, 2, "Unsupported sample rate 2147483647 Hz"},
        {INT_MIN, INT_MIN, INT_MIN, "Unsupported sample rate -2147483648 Hz"},
        {48000, 0, 2, "Unsupported buffer size 0 frames (offered: 64, 128, 256, 512, 1024)"},
        {48000, -256, 2, "Unsupported buffer size -256 frames"},
        {48000, 255, 2, "Unsupported buffer size 255 frames"},
        {48000, 2048, 2, "Unsupported buffer size 2048 frames"},
        {48000, 65536, 2, "Unsupported buffer size 65536 frames"},
        {48000, 256, 0, "Unsupported channel count 0 (1 to 8)"},
        {48000, 256, -2, "Unsupported channel count -2"},
        {48000, 256, 255, "Unsupported channel count 255"},
    };
    // The pass with the engine down has to come first: the second pass starts the engine and
    // leaves it running for the checks after the loop.
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "engine running" : "engine down");
        if (running) {
            ASSERT_FALSE(initialize(engine, 44100, 512).has_value());
        }
        for (const DeviceCase& c : devices) {
            SCOPED_TRACE(c.text);
            const auto error = initialize(engine, c.rate, c.frames, c.channels);
            ASSERT_TRUE(error.has_value());
            EXPECT_TRUE(error->text().startsWith(QString::fromLatin1(c.text))) << error->text().toStdString();
            EXPECT_EQ(engine.isInitialized(), running);
        }
        if (running) {
            // Several refused requests asked for 48000 Hz, so a rate of 44100 shows that the open
            // device was left alone.
            EXPECT_EQ(engine.deviceInfo()->sampleRate, 44100);
        }
    }

    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const auto good = engine.createWaveformSource(Waveform::sine, false, 0.5, 0.0);
    ASSERT_TRUE(good.has_value());
    for (const double level : {kNaN, kInf, -kInf, -0.5, 1.5, 1e308}) {
        SCOPED_TRACE(level);
        AudioError refused;
        // The fourth argument is NaN as well, but the message still has to name the scale.
        EXPECT_FALSE(engine.createWaveformSource(Waveform::sine, false, level, kNaN, &refused));
        EXPECT_TRUE(refused.text().startsWith(QStringLiteral("Unusable waveform scale")))
            << refused.text().toStdString();
        // The same values serve as volumes, this time with a valid source, so that the volume is
        // the only thing to refuse.
        const PlayResult played = play(engine, *good, level);
        EXPECT_EQ(played.outcome, PlayResult::Outcome::failed);
        EXPECT_TRUE(played.error.text().startsWith(QStringLiteral("Unusable volume")))
            << played.error.text().toStdString();
    }
    // Calls with no error channel take absurd values without harm.
    for (const double frequency : {kNaN, kInf, -kInf, -440.0, 1e308}) engine.setWaveformFrequency(*good, frequency);
    // Stopping or disposing of handles that match nothing must be a no-op. The play below shows
    // that the valid source survived this and the absurd frequencies.
    engine.stop(0);
    engine.stop(12345);
    engine.disposeSource(0);
    engine.disposeSource(12345);
    EXPECT_EQ(play(engine, *good, 1.0).outcome, PlayResult::Outcome::ok);
    EXPECT_TRUE(engine.isInitialized());
}

// SDL tells of a device that went away with an event from its own threads; the
// engine then stops, tells its listeners, and plays fail with the reason.
TEST_F(SdlAudioEngineTest, ARemovedDeviceIsNoticedAndReported) {
    useDiskDriver(QStringLiteral("/dev/null"));
    SdlAudioEngine engine;
    std::vector<QString> heard;
    // This listener's context is deleted before the loss, so its callback must not run. If it did,
    // heard would hold a second text.
    auto* gone = new QObject;
    engine.onDeviceLost(nullptr, [&](const AudioError& error) { heard.push_back(error.text()); });
    engine.onDeviceLost(gone, [&](const AudioError&) { heard.push_back(QStringLiteral("from a gone context")); });
    delete gone;
    ASSERT_FALSE(initialize(engine, 48000, 256).has_value());
    const auto source = engine.createWaveformSource(Waveform::sine, false, 0.5, 0.0);
    ASSERT_TRUE(source);

    // Sends the event SDL uses for a removed device, with iscapture 0 for an output. SDL_PushEvent
    // copies the event into its queue, and the join keeps the local one alive until that is done.
    auto removal = [](std::uint32_t device) {
        SDL_Event event{};
        event.type = SDL_AUDIODEVICEREMOVED;
        event.adevice.which = device;
        event.adevice.iscapture = 0;
        std::thread pusher([&event] { SDL_PushEvent(&event); });  // as SDL's device thread does
        pusher.join();
    };
    removal(engine.deviceInfo()->deviceId + 1000);  // another device: nothing happens
    // When nothing is meant to happen there is no condition to wait for, so the loop simply runs
    // for a while to give a wrong reaction time to show.
    processEventsFor(50);
    EXPECT_TRUE(engine.isInitialized());
    EXPECT_TRUE(heard.empty());

    removal(engine.deviceInfo()->deviceId);
    ASSERT_TRUE(processEventsUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard, std::vector<QString>{QStringLiteral("The audio output device was disconnected")});
    EXPECT_FALSE(engine.isInitialized());
    // The engine keeps the reason after telling its listeners, so later plays can fail with the
    // same text.
    ASSERT_TRUE(engine.deviceLoss().has_value());
    const PlayResult played = play(engine, *source, 1.0);
    EXPECT_EQ(played.outcome, PlayResult::Outcome::failed);
    EXPECT_EQ(played.error.text(), QStringLiteral("The audio output device was disconnected"));

    // Starting again clears the loss.
    ASSERT_FALSE(initialize(engine, 48000, 256).has_value());
    EXPECT_FALSE(engine.deviceLoss().has_value());
    // Still one entry: the loss was told once, and the new start told the listeners nothing.
    EXPECT_EQ(heard.size(), 1u);
}

// A real loss: the sound server the device plays through goes away.
TEST_F(SdlAudioEngineTest, ASoundServerThatGoesAwayIsNoticed) {
    PrivateSoundServer server(m_temp.path());
    const QString failure = server.start();
    // A machine that cannot run the server cannot show this loss, so the test is skipped with the
    // reason instead of failing.
    if (!failure.isEmpty()) GTEST_SKIP() << "no private PulseAudio server: " << failure.toStdString();
    qputenv("SDL_AUDIODRIVER", "pulseaudio");
    for (const auto& [name, value] : server.clientEnvironment()) {
        // A pair without a value removes the variable, so that a setting inherited from the user's
        // session does not reach the client.
        if (value.isEmpty()) {
            qunsetenv(name.constData());
        } else {
            qputenv(name.constData(), value);
        }
    }
    SdlAudioEngine engine;
    std::optional<AudioError> heard;
    // Registered before the device opens, so that a loss at any later moment is heard.
    engine.onDeviceLost(nullptr, [&](const AudioError& error) { heard = error; });
    const auto error = initialize(engine, 48000, 256);
    ASSERT_FALSE(error.has_value()) << error->text().toStdString();

    // No event is pushed by hand here. The loss has to travel from the broken connection through
    // SDL to the engine, hence the longer wait.
    server.kill();
    EXPECT_TRUE(processEventsUntil([&] { return heard.has_value(); }, 10000)) << "the loss went unnoticed";
    EXPECT_FALSE(engine.isInitialized());
}

}  // namespace
}  // namespace zembrix
