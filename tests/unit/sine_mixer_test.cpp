#include "zembrix/sine_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/tone_analysis.h"
#include "zembrix/spsc_queue.h"

namespace zembrix {
namespace {

using Kind = SineMixer::Command::Kind;
using quib::testing::largestStep;
using quib::testing::peak;
using quib::testing::sineSlope;
using quib::testing::zeroCrossingFrequency;

constexpr int kRate = 48000;

class SineMixerTest : public ::testing::Test {
protected:
    // Renders stereo in blocks of the given size; answers the left channel and
    // checks that both channels carry the same mix.
    std::vector<float> render(int frames, int block = 256) {
        std::vector<float> mono;
        std::vector<float> buffer;
        for (int done = 0; done < frames; done += block) {
            const int count = std::min(block, frames - done);
            buffer.assign(static_cast<std::size_t>(count) * 2, -9.0f);
            m_mixer.render(buffer.data(), count, 2);
            for (int i = 0; i < count; ++i) {
                EXPECT_EQ(buffer[2 * i], buffer[2 * i + 1]);
                mono.push_back(buffer[2 * i]);
            }
        }
        return mono;
    }

    void beepSource(std::uint32_t source, double frequency = 440.0, double scale = 0.5) {
        ASSERT_TRUE(m_mixer.submit({Kind::createSource, source, 0, scale}));
        ASSERT_TRUE(m_mixer.submit({Kind::setFrequency, source, 0, frequency}));
    }

    SineMixer m_mixer{kRate};
};

TEST_F(SineMixerTest, PlaysA440HzSineAtScaleTimesVolume) {
    beepSource(1);
    m_mixer.submit({Kind::play, 1, 10, 1.0});
    const std::vector<float> tone = render(kRate / 2);
    EXPECT_NEAR(zeroCrossingFrequency(tone, kRate), 440.0, 0.05);
    EXPECT_NEAR(peak(tone), 0.5, 1e-3);
    EXPECT_EQ(tone.front(), 0.0f);  // starts at the zero of its first ramp

    m_mixer.reset(kRate);
    beepSource(2);
    m_mixer.submit({Kind::play, 2, 11, 0.01});
    EXPECT_NEAR(peak(render(kRate / 10)), 0.005, 1e-4);
}

TEST_F(SineMixerTest, PhaseCarriesOnAcrossBuffersOfAnySize) {
    beepSource(1);
    m_mixer.submit({Kind::play, 1, 10, 1.0});
    const std::vector<float> whole = render(4800, 4800);

    m_mixer.reset(kRate);
    beepSource(1);
    m_mixer.submit({Kind::play, 1, 10, 1.0});
    const std::vector<float> pieces = render(4800, 37);
    ASSERT_EQ(whole.size(), pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(whole[i], pieces[i], 1e-6f) << "frame " << i;
}

TEST_F(SineMixerTest, StartStopAndRetuningNeverJump) {
    beepSource(1);
    m_mixer.submit({Kind::play, 1, 10, 1.0});
    std::vector<float> all = render(1000, 100);
    m_mixer.submit({Kind::setFrequency, 1, 0, 880.0});
    const std::vector<float> retuned = render(2000, 100);
    all.insert(all.end(), retuned.begin(), retuned.end());
    m_mixer.submit({Kind::stop, 0, 10, 0.0});
    const std::vector<float> tail = render(1000, 100);
    all.insert(all.end(), tail.begin(), tail.end());

    // No step is steeper than the 880 Hz sine itself allows (a click would jump by up to 0.5).
    EXPECT_LE(largestStep(all), sineSlope(0.5, 880.0, kRate) * 1.01);
    EXPECT_NEAR(zeroCrossingFrequency({retuned.begin() + 200, retuned.end()}, kRate), 880.0, 0.5);
    // Silent once the fade-out is over, and the voice is free again.
    const auto fadeEnd = tail.begin() + m_mixer.rampFrames() + 1;
    EXPECT_GT(peak({tail.begin(), tail.begin() + 20}), 0.0f);
    EXPECT_TRUE(std::all_of(fadeEnd, tail.end(), [](float s) { return s == 0.0f; }));
    EXPECT_EQ(m_mixer.soundingVoices(), 0);
}

TEST_F(SineMixerTest, DisposingASourceFadesOnlyItsOwnVoices) {
    beepSource(1, 440.0);
    beepSource(2, 1000.0, 0.25);
    m_mixer.submit({Kind::play, 1, 10, 1.0});
    m_mixer.submit({Kind::play, 2, 11, 1.0});
    render(1000);
    m_mixer.submit({Kind::disposeSource, 1, 0, 0.0});
    render(m_mixer.rampFrames() + 10);
    EXPECT_EQ(m_mixer.soundingVoices(), 1);
    const std::vector<float> rest = render(4800);
    EXPECT_NEAR(zeroCrossingFrequency(rest, kRate), 1000.0, 0.5);
    EXPECT_NEAR(peak(rest), 0.25, 1e-3);
    // A play of the disposed source sounds nothing.
    m_mixer.submit({Kind::play, 1, 12, 1.0});
    render(10);
    EXPECT_EQ(m_mixer.soundingVoices(), 1);
}

TEST_F(SineMixerTest, AFullVoiceTableTakesOverOnlyVoicesThatAreFadingOut) {
    beepSource(1);
    for (std::uint32_t voice = 1; voice <= SineMixer::kVoiceSlots + 1; ++voice) {
        m_mixer.submit({Kind::play, 1, voice, 0.01});
    }
    render(10);
    EXPECT_EQ(m_mixer.soundingVoices(), SineMixer::kVoiceSlots);  // the extra play found no slot
    m_mixer.submit({Kind::stop, 0, 1, 0.0});
    m_mixer.submit({Kind::play, 1, 100, 0.01});
    render(1);
    EXPECT_EQ(m_mixer.soundingVoices(), SineMixer::kVoiceSlots);
    m_mixer.submit({Kind::stop, 0, 100, 0.0});  // the new voice took the fading slot and answers to its handle
    render(m_mixer.rampFrames() + 2);
    EXPECT_EQ(m_mixer.soundingVoices(), SineMixer::kVoiceSlots - 1);
}

// Whatever a caller hands it, the mixer writes only finite samples within full
// scale, and a sound voice beside the absurd one keeps its tone.
TEST_F(SineMixerTest, NaNAndInfinityNeverReachASample) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double scale;
        double frequency;
        double volume;
        double retuneTo;  // a later frequency change while it sounds
    };
    const Case cases[] = {
        {"NaN scale", kNaN, 440.0, 1.0, 440.0},
        {"infinite scale", kInf, 440.0, 1.0, 440.0},
        {"NaN frequency", 0.5, kNaN, 1.0, kNaN},
        {"infinite frequency", 0.5, kInf, 1.0, -kInf},
        {"NaN volume", 0.5, 440.0, kNaN, 440.0},
        {"infinite volume", 0.5, 440.0, kInf, 440.0},
        {"huge scale and volume", 1e308, 440.0, 1e308, 1e308},
        {"everything NaN", kNaN, kNaN, kNaN, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_mixer.reset(kRate);
        beepSource(1, 1000.0, 0.25);  // a sound voice beside it
        m_mixer.submit({Kind::play, 1, 10, 1.0});
        ASSERT_TRUE(m_mixer.submit({Kind::createSource, 2, 0, c.scale}));
        ASSERT_TRUE(m_mixer.submit({Kind::setFrequency, 2, 0, c.frequency}));
        m_mixer.submit({Kind::play, 2, 11, c.volume});
        std::vector<float> out = render(4800);
        m_mixer.submit({Kind::setFrequency, 2, 0, c.retuneTo});
        const std::vector<float> later = render(48000);
        out.insert(out.end(), later.begin(), later.end());
        const auto bad =
            std::find_if(out.begin(), out.end(), [](float s) { return !std::isfinite(s) || std::abs(s) > 1.0f; });
        ASSERT_EQ(bad, out.end()) << "sample " << (bad - out.begin()) << " is " << *bad;
        // The absurd voice sounds nothing, or a tone within full scale; the sound one goes on.
        EXPECT_GT(peak({later.begin(), later.end()}), 0.2f);
    }
}

TEST(SpscQueueTest, KeepsOrderAcrossWrapAroundAndRefusesWhenFull) {
    SpscQueue<int, 8> queue;
    EXPECT_EQ(queue.capacity(), 7u);
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 5; ++round) {
        while (queue.push(next)) ++next;
        EXPECT_EQ(next - expected, 7);  // full after seven
        for (int i = 0; i < 4; ++i) EXPECT_EQ(queue.pop(), expected++);
    }
    while (auto value = queue.pop()) EXPECT_EQ(*value, expected++);
    EXPECT_EQ(expected, next);
}

}  // namespace
}  // namespace zembrix
