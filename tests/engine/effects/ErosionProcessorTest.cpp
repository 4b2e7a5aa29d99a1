/*
 * Checks the erosion stage from the outside. At amount zero it must be an exact delay of the
 * latency it reports. With amount, it moves only its read position, by band-passed noise centred
 * on the chosen frequency and in proportion to the amount. Other tests cover the seed, stability
 * near the rate's limit, absurd and invalid settings, reset, feedback echoes, allocation, and a
 * return to the fresh state after silence. The helpers map knob positions to depth and Q, feed any
 * processor a buffer in blocks, and measure a signal's power over a band.
 */
#include "engine/effects/ErosionProcessor.h"
#include "engine/effects/NoiseProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** "Noise - Amount" (0..100) as the erosion depth. */
float depthFor (float amount) { return amount * 0.2f / 200.0f; }

/** "Noise - Width" (0.1..2.5) as the band-pass Q. */
float qFor (float noiseWidth) { return 20.0f - (noiseWidth - 0.1f) * 19.7f / 2.4f; }

// The last block is shorter (48000 in blocks of 512 ends with 384); a mono buffer passes nullptr
// for the second pointer with a channel count of 1.
void run (juce::VDQProcessorBase& stage, juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    for (int offset = 0; offset < buffer.getNumSamples(); offset += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - offset);
        float* pointers[] { buffer.getWritePointer (0, offset), buffer.getNumChannels() > 1 ? buffer.getWritePointer (1, offset) : nullptr };
        stage.processBlock (pointers, pointers, n, buffer.getNumChannels(), buffer.getNumChannels());
    }
}

/** The stage as the engine leaves it, with the knobs at the given positions. */
void configure (halvorand::ErosionProcessor& erosion, float amount, float hertz, float noiseWidth, juce::int64 seed = 1)
{
    // Amount 100 gives depth 0.1 and 50 gives 0.05; width 0.1 gives Q 20, 2.1 about 3.58 and 2.5
    // gives 0.3.
    erosion.setDepth (depthFor (amount));
    erosion.setFrequency (hertz);
    erosion.setQ (qFor (noiseWidth));
    erosion.updateFilter();
    erosion.setNoiseSeed (seed);
}

/** Mean energy per sample of a signal over a band of frequencies (Goertzel at 16 points). */
double bandPower (const std::vector<double>& x, double fromHertz, double toHertz, double sampleRate)
{
    // Goertzel at 16 evenly spaced frequencies with both ends included; each bin's squared
    // magnitude is divided by the sample count, and the 16 are averaged.
    double total = 0.0;
    constexpr int points = 16;

    for (int p = 0; p < points; ++p)
    {
        const auto hertz = fromHertz + (toHertz - fromHertz) * p / (points - 1);
        const auto coefficient = 2.0 * std::cos (juce::MathConstants<double>::twoPi * hertz / sampleRate);
        double s1 = 0.0, s2 = 0.0;

        for (const auto value : x)
        {
            const auto s = value + coefficient * s1 - s2;
            s2 = s1;
            s1 = s;
        }

        total += (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / (double) x.size();
    }

    return total / points;
}

struct RateCase
{
    const char* name;
    double sampleRate;
    // Five milliseconds in whole samples plus one: 240 + 1 = 241 at 48 kHz.
    int latency;
};

std::ostream& operator<< (std::ostream& out, const RateCase& c) { return out << c.name; }

class ErosionDelay : public ::testing::TestWithParam<RateCase>
{};
} // namespace

TEST_P (ErosionDelay, AtAmountZeroIsAnExactDelayOfFiveMillisecondsAndOneSample)
{
    const auto& c = GetParam();
    EXPECT_EQ (halvorand::ErosionProcessor::latencySamplesFor (c.sampleRate), c.latency);

    halvorand::NoiseProcessor noise;
    configure (noise.getErosion(), 0.0f, 2200.0f, 2.1f);
    noise.prepare (juce::dsp::ProcessSpec { c.sampleRate, 512, 2 });
    // The wrapping NoiseProcessor reports the erosion stage's latency unchanged.
    EXPECT_EQ (noise.getLatencySamples(), c.latency);

    const auto loop = brolk::test::stereoLoop (c.sampleRate, 1.0);
    auto buffer = loop;
    // Blocks of 333, so block edges do not line up with the delay.
    run (noise, buffer, 333);

    for (int ch = 0; ch < 2; ++ch)
    {
        for (int i = 0; i < c.latency; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << i;

        // Every later sample must equal the input shifted by the latency exactly, not within a
        // tolerance.
        for (int i = c.latency; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), loop.getSample (ch, i - c.latency)) << i;
    }
}

// Whole samples at every rate: 44.1 kHz is not read halfway between two samples.
INSTANTIATE_TEST_SUITE_P (Rates, ErosionDelay,
                          ::testing::Values (RateCase { "At44k1", 44100.0, 221 }, RateCase { "At48k", 48000.0, 241 },
                                             RateCase { "At96k", 96000.0, 481 }, RateCase { "At32k", 32000.0, 161 }),
                          [] (const ::testing::TestParamInfo<RateCase>& row) { return std::string (row.param.name); });

TEST (ErosionProcessor, SilenceInGivesSilenceOutAtFullAmount)
{
    halvorand::ErosionProcessor erosion;
    configure (erosion, 100.0f, 2200.0f, 2.5f);
    erosion.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 2 });

    auto buffer = brolk::test::dc (2, 48000, 0.0f);
    // The modulation only chooses where to read in a history of zeros, so only zeros come out.
    run (erosion, buffer);
    EXPECT_EQ (buffer.getMagnitude (0, 48000), 0.0f);
}

TEST (ErosionProcessor, MovesOnlyTheReadPositionSoAConstantStaysConstant)
{
    // No noise reaches the output itself: a steady input comes out steady once the delay is full.
    halvorand::ErosionProcessor erosion;
    configure (erosion, 100.0f, 5000.0f, 2.5f);
    erosion.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 2 });

    auto buffer = brolk::test::dc (2, 24000, 0.25f);
    run (erosion, buffer);

    // Starting at 1000 clears the 241-sample delay and its movement; between two equal neighbours
    // the interpolation can differ from 0.25 only by rounding.
    for (int i = 1000; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (0, i), 0.25f, 1.0e-7f) << i;
}

TEST (ErosionProcessor, TheSameSeedGivesTheSameOutputAndAnotherSeedAnother)
{
    const auto the808 = brolk::test::the808 (48000.0);

    auto eroded = [&the808] (juce::int64 seed) {
        halvorand::ErosionProcessor erosion;
        erosion.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 2 });
        // Configured after prepare here, so a seed set on a prepared stage must take effect.
        configure (erosion, 100.0f, 2200.0f, 2.1f, seed);

        auto buffer = the808;
        run (erosion, buffer);
        return buffer;
    };

    const auto first = eroded (42), again = eroded (42), other = eroded (43);

    for (int i = 0; i < first.getNumSamples(); ++i)
        ASSERT_EQ (first.getSample (0, i), again.getSample (0, i)) << i;

    float difference = 0.0f;
    for (int i = 0; i < first.getNumSamples(); ++i)
        difference = juce::jmax (difference, std::abs (first.getSample (0, i) - other.getSample (0, i)));

    EXPECT_GT (difference, 1.0e-3f);
}

namespace
{
struct CentreCase
{
    const char* name;
    float hertz;
};

std::ostream& operator<< (std::ostream& out, const CentreCase& c) { return out << c.name; }

class ErosionModulation : public ::testing::TestWithParam<CentreCase>
{};
} // namespace

TEST_P (ErosionModulation, WandersAroundTheFixedDelayWithNoiseAtTheChosenFrequency)
{
    // A ramp read back tells where the read position was: position = value / slope.
    constexpr double rate = 48000.0;
    constexpr float slope = 1.0e-4f;
    constexpr int samples = 40000;
    const auto centre = GetParam().hertz;

    auto readDelays = [=] (float amount) {
        halvorand::ErosionProcessor erosion;
        erosion.prepare (juce::dsp::ProcessSpec { rate, 512, 1 });
        configure (erosion, amount, centre, 0.1f, 7); // the narrowest band (Q 20)

        juce::AudioBuffer<float> buffer (1, samples);
        for (int i = 0; i < samples; ++i)
            buffer.setSample (0, i, (float) i * slope);

        run (erosion, buffer);

        std::vector<double> delays;
        // Frame i reads input i - 241 - m, whose value is (i - 241 - m) x slope; solving gives m,
        // the movement around the fixed delay, skipping the first 4000 frames.
        for (int i = 4000; i < samples; ++i)
            delays.push_back ((double) i - (double) buffer.getSample (0, i) / slope - 241.0);

        return delays;
    };

    const auto full = readDelays (100.0f);
    const auto half = readDelays (50.0f);

    // At full amount a noise value of 1 moves the read position by 0.3 ms (14.4 samples).
    double sum = 0.0, largest = 0.0;
    for (const auto d : full)
    {
        sum += d;
        largest = std::max (largest, std::abs (d));
    }

    EXPECT_NEAR (sum / (double) full.size(), 0.0, 0.2);
    EXPECT_GT (largest, 0.5);
    // 14.4 is 0.003 x 0.1 x 48000, the movement a noise value of 1 would give at full amount.
    EXPECT_LT (largest, 14.4);

    // The movement is the band-passed noise: strongest at its centre ...
    const auto band = [&full] (double from, double to) { return bandPower (full, from, to, rate); };
    const auto atCentre = band (0.98 * centre, 1.02 * centre);
    // The 2% band around the centre must hold over 20 times the power of bands near a third and
    // near three times the centre.
    EXPECT_GT (atCentre, 20.0 * band (0.3 * centre, 0.36 * centre));
    EXPECT_GT (atCentre, 20.0 * band (2.8 * centre, 3.2 * centre));

    // ... and in proportion to the amount.
    for (size_t i = 0; i < full.size(); i += 101)
        ASSERT_NEAR (half[i], 0.5 * full[i], 0.02) << i;
}

INSTANTIATE_TEST_SUITE_P (Centres, ErosionModulation,
                          ::testing::Values (CentreCase { "At700Hz", 700.0f }, CentreCase { "At2200Hz", 2200.0f },
                                             CentreCase { "At6000Hz", 6000.0f }),
                          [] (const ::testing::TestParamInfo<CentreCase>& row) { return std::string (row.param.name); });

TEST (ErosionProcessor, StaysFiniteAt32kHzWithTheFrequencyAt18kHz)
{
    // Above 0.45 x the rate the band-pass would no longer be stable: its centre is held there.
    EXPECT_EQ (halvorand::ErosionProcessor::bandPassCentreFor (18000.0, 32000.0), 14400.0);
    // 0.45 x 48000 = 21600, so 18 kHz stays as it is at 48 kHz.
    EXPECT_EQ (halvorand::ErosionProcessor::bandPassCentreFor (18000.0, 48000.0), 18000.0);

    for (const auto noiseWidth : { 0.1f, 2.1f, 2.5f })
    {
        halvorand::ErosionProcessor erosion;
        erosion.prepare (juce::dsp::ProcessSpec { 32000.0, 512, 2 });
        configure (erosion, 100.0f, 18000.0f, noiseWidth);

        const auto sweep = brolk::test::sweep (2, 32000 * 3, 20.0, 15000.0, 32000.0, 0.5f);
        auto buffer = sweep;
        run (erosion, buffer);

        ASSERT_TRUE (brolk::test::allFinite (buffer)) << noiseWidth;

        // The output is read between input samples, so it never exceeds the input's peak.
        EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 0.5f * (1.0f + 1.0e-6f)) << noiseWidth;
        EXPECT_GT (brolk::test::rms (buffer, 0), 0.3f) << noiseWidth;

        // Read back from a ramp, the position stays near the fixed delay: a noise value of 1
        // moves it by 0.3 ms, and the widest band's noise stays well inside 1 ms (32 samples).
        juce::AudioBuffer<float> ramp (1, 32000);
        for (int i = 0; i < ramp.getNumSamples(); ++i)
            ramp.setSample (0, i, (float) i * 1.0e-4f);

        // The same stage goes on with the ramp, so its delay first holds the sweep's tail; the
        // check starts at 500, past that.
        run (erosion, ramp);

        for (int i = 500; i < ramp.getNumSamples(); ++i)
            ASSERT_LT (std::abs ((double) i - (double) ramp.getSample (0, i) / 1.0e-4 - 161.0), 32.0) << noiseWidth << " at " << i;
    }
}

TEST (ErosionProcessor, AnAbsurdDepthKeepsTheReadPositionInsideTheDelay)
{
    halvorand::ErosionProcessor erosion;
    erosion.prepare (juce::dsp::ProcessSpec { 44100.0, 512, 2 });
    configure (erosion, 100.0f, 2200.0f, 2.5f);
    // Set after configure, so it overrides the knob's depth of 0.1.
    erosion.setDepth (1.0e30f);

    auto buffer = brolk::test::stereoLoop (44100.0, 2.0);
    const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());
    run (erosion, buffer);

    EXPECT_TRUE (brolk::test::allFinite (buffer));
    // Linear interpolation lies between its two neighbours, so no read position can exceed the
    // input's peak.
    EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), peak);
}

TEST (ErosionProcessor, ResetAndPrepareStartFromAnEmptyDelay)
{
    halvorand::ErosionProcessor erosion;
    configure (erosion, 100.0f, 2200.0f, 2.1f);
    erosion.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 2 });

    auto loud = brolk::test::stereoLoop (48000.0, 0.5);
    run (erosion, loud);

    for (const auto restart : { 0, 1 })
    {
        if (restart == 0)
            erosion.reset();
        else
            erosion.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 2 });

        auto next = brolk::test::dc (2, 480, 0.5f);
        run (erosion, next);

        // The first 5 ms are the cleared delay: silence, whatever the modulation.
        EXPECT_EQ (next.getMagnitude (0, 0, 220), 0.0f) << restart;
        EXPECT_EQ (next.getMagnitude (1, 0, 220), 0.0f) << restart;
    }
}

TEST (ErosionProcessor, FeedbackRepeatsTheEchoEveryDelay)
{
    halvorand::ErosionProcessor erosion;
    configure (erosion, 0.0f, 2200.0f, 2.1f);
    erosion.setFeedback (0.5f);
    erosion.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 1 });

    auto buffer = brolk::test::impulse (1, 1000, 0);
    run (erosion, buffer);

    // At depth 0 the impulse comes out at 241, goes back in at half height and returns every 241
    // samples, with nothing in the 240 samples between.
    EXPECT_EQ (buffer.getSample (0, 241), 1.0f);
    EXPECT_EQ (buffer.getSample (0, 482), 0.5f);
    EXPECT_EQ (buffer.getSample (0, 723), 0.25f);
    EXPECT_EQ (buffer.getMagnitude (0, 242, 240), 0.0f);

    erosion.setFeedback (3.0f);
    // Feedback past 1 is held below it, so the echoes cannot grow.
    EXPECT_LT (erosion.getFeedback(), 1.0f);
}

TEST (ErosionProcessor, SettingsThatAreNotPositiveNumbersAreIgnored)
{
    halvorand::ErosionProcessor erosion;
    configure (erosion, 40.0f, 3000.0f, 1.0f);

    // Each of these is rejected, leaving what configure set: 3000 Hz, Q about 12.61 for width 1,
    // and depth 0.04.
    erosion.setFrequency (std::nanf (""));
    erosion.setFrequency (-10.0f);
    erosion.setQ (0.0f);
    erosion.setQ (std::numeric_limits<float>::infinity());
    erosion.setDepth (std::nanf (""));
    erosion.updateFilter();

    EXPECT_EQ (erosion.getFilterFrequency(), 3000.0f);
    EXPECT_EQ (erosion.getFilterQ(), qFor (1.0f));
    EXPECT_EQ (erosion.getDepth(), depthFor (40.0f));
}

TEST (ErosionProcessor, ProcessingAndNewSettingsAllocateNothing)
{
    halvorand::NoiseProcessor noise;
    noise.prepare (juce::dsp::ProcessSpec { 48000.0, 256, 2 });
    auto buffer = brolk::test::noise (2, 256, 13, 0.5f);
    // One run before counting, so whatever the first block sets up happens outside the counter.
    run (noise, buffer);

    brolk::test::AllocationCounter counter;

    for (int block = 0; block < 16; ++block)
    {
        // Each pass moves every setting: amount 0 to 90, centre 300 to 15300 Hz, width 0.1 to
        // 2.35.
        configure (noise.getErosion(), (float) block * 6.0f, 300.0f + (float) block * 1000.0f, 0.1f + (float) block * 0.15f);
        run (noise, buffer);
        noise.reset(); // the delay keeps its size: reset only clears it
    }

    EXPECT_EQ (counter.count(), 0u);
}

//==============================================================================
TEST (ErosionProcessor, AtDepthZeroOnceItsDelayHoldsSilenceTheNextNoteComesOutAsFromAFreshStage)
{
    // A second of silence empties the delay; silent blocks then pass as silence without the
    // delay being written again, and the next note is the same to the bit.
    halvorand::ErosionProcessor fresh, played;

    for (auto* stage : { &fresh, &played })
    {
        configure (*stage, 0.0f, 2200.0f, 2.1f);
        stage->prepare (juce::dsp::ProcessSpec { 48000.0, 256, 2 });
    }

    auto loop = brolk::test::stereoLoop (48000.0, 1.0);
    run (played, loop);

    auto silence = brolk::test::dc (2, 72000, 0.0f);
    run (played, silence);
    // The first 300 samples are skipped because the 241-sample delay still holds the loop's tail
    // there.
    EXPECT_EQ (silence.getMagnitude (300, 72000 - 300), 0.0f);

    auto first = brolk::test::stereoLoop (48000.0, 0.5);
    auto second = first;
    run (fresh, first);
    run (played, second);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < first.getNumSamples(); ++i)
            ASSERT_EQ (second.getSample (c, i), first.getSample (c, i)) << c << " " << i;
}
