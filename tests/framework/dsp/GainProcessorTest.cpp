/*
 * Tests VDQ::GainProcessor and VDQ::MixProcessor by running processBlock on small buffers and
 * checking single output samples. Each test builds its own processor, so no state carries from one
 * test to the next. The gain tests push a DC level of 1 through the gain, which makes each output
 * sample equal to the gain in force at that sample. They check ramp lengths after prepare, the
 * decibel-to-gain mapping with its silence floor, immediate changes before prepare, amount zero,
 * and ramping in decibels. The mix tests feed one dry and one wet sample and read the result back
 * from the wet sample.
 */
#include "framework/dsp/GainProcessor.h"
#include "framework/dsp/MixProcessor.h"
#include "support/TestSignals.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

namespace
{
// Input and output are the same pointer array, so the block is processed in place and the returned
// buffer holds the gain curve itself.
juce::AudioBuffer<float> runGain (VDQ::GainProcessor& gain, int numSamples)
{
    auto buffer = brolk::test::dc (2, numSamples, 1.0f);
    // getArrayOfWritePointers returns float* const*, while processBlock takes float**. Both
    // channel counts are 2.
    gain.processBlock (const_cast<float**> (buffer.getArrayOfWritePointers()), const_cast<float**> (buffer.getArrayOfWritePointers()), numSamples, 2, 2);
    return buffer;
}

// steps is the expected ramp length in samples. Each value equals floor (rate × (double) 0.01f).
// 0.01f widens to just under 0.01, so 44100 Hz gives 440 rather than 441, and 48000 Hz gives 479.
struct RampCase
{
    double sampleRate;
    int steps;
};

class GainRamp : public ::testing::TestWithParam<RampCase>
{};
} // namespace

TEST_P (GainRamp, AChangeAfterPrepareRampsOverTheWidenedRampTime)
{
    // The structured binding copies the two RampCase fields in declaration order.
    const auto [rate, steps] = GetParam();
    VDQ::GainProcessor gain;
    gain.prepare (juce::dsp::ProcessSpec { rate, 1024, 2 });
    // The gain is set after prepare, so it ramps from the starting gain of 1 (0 dB) towards the
    // target.
    gain.setGainDecibels (-6.0f);

    const auto out = runGain (gain, 1024);
    // -6 dB gives 10^-0.3, about 0.501. This is the exact float the ramp must end on.
    const auto target = std::pow (10.0f, -6.0f * 0.05f);

    EXPECT_LT (out.getSample (0, 0), 1.0f);
    // The sample just before the last ramp step is still off target, and the next one is on it
    // exactly. Together these pin the ramp to exactly steps samples.
    EXPECT_NE (out.getSample (0, steps - 2), target);
    EXPECT_EQ (out.getSample (0, steps - 1), target);
    EXPECT_EQ (out.getSample (1, 1023), target);

    // Linear: halfway through the ramp the gain is halfway between the two.
    EXPECT_NEAR (out.getSample (0, steps / 2 - 1), 1.0f + (target - 1.0f) * (float) (steps / 2) / (float) steps, 1.0e-5f);
}

// Each instance is named after its sample rate.
INSTANTIATE_TEST_SUITE_P (Rates, GainRamp, ::testing::Values (RampCase { 44100.0, 440 }, RampCase { 48000.0, 479 }),
                          [] (const auto& row) { return "Rate" + brolk::test::numberName (row.param.sampleRate); });

TEST (GainProcessor, LevelsAtAndBelowMinusOneHundredDecibelsAreSilence)
{
    struct Case
    {
        float decibels;
        float gain;
    };

    // The tolerance is relative to the expected gain. For the two silent cases it is zero, so -100
    // dB and -140 dB must give exactly 0. 12 dB gives 10^0.6 ≈ 3.981, and -40 dB gives 0.01.
    for (const auto [decibels, expected] : { Case { -100.0f, 0.0f }, Case { -140.0f, 0.0f }, Case { -40.0f, 0.01f },
                                             Case { 12.0f, 3.9810717f }, Case { 0.0f, 1.0f } })
    {
        VDQ::GainProcessor gain;
        // This gain is set after prepare and so ramps. 512 samples outlast the 440-sample ramp at
        // 44100 Hz, so sample 511 has settled.
        gain.prepare (juce::dsp::ProcessSpec { 44100.0, 512, 2 });
        gain.setGainDecibels (decibels);
        const auto out = runGain (gain, 512);
        EXPECT_NEAR (out.getSample (0, 511), expected, expected * 2.0e-6f) << decibels;
    }
}

TEST (GainProcessor, BeforePrepareANewGainAppliesAtOnce)
{
    VDQ::GainProcessor gain;
    gain.setGainDecibels (-20.0f);
    // Without prepare, even the first sample already carries the full -20 dB, which is 0.1.
    EXPECT_FLOAT_EQ (runGain (gain, 4).getSample (0, 0), 0.1f);

    // A gain set before prepare is where a prepared block starts: no ramp from 0 dB.
    VDQ::GainProcessor preparedLater;
    preparedLater.setGainDecibels (-20.0f);
    // Here the gain was set before prepare, and prepare still leaves no ramp from 0 dB.
    preparedLater.prepare (juce::dsp::ProcessSpec { 48000.0, 64, 2 });
    EXPECT_FLOAT_EQ (runGain (preparedLater, 4).getSample (0, 0), 0.1f);
}

TEST (GainProcessor, AmountZeroIsTransparentWhateverTheGain)
{
    VDQ::GainProcessor gain;
    // There is no prepare, so any change applies at once. The check is exact equality on both
    // channels.
    gain.setAmount (0.0f);
    gain.setGainDecibels (-30.0f);
    const auto out = runGain (gain, 16);
    EXPECT_EQ (out.getSample (0, 15), 1.0f);
    EXPECT_EQ (out.getSample (1, 0), 1.0f);
}

TEST (GainProcessor, DecibelSmoothingRampsInDecibels)
{
    VDQ::GainProcessor gain;
    // Decibel smoothing is switched on before prepare and before the gain change it is meant to
    // shape.
    gain.setSmoothInDecibels (true);
    gain.prepare (juce::dsp::ProcessSpec { 44100.0, 1024, 2 });
    gain.setGainDecibels (-40.0f);

    const auto out = runGain (gain, 1024);
    // A linear ramp in gain would be near 0.505 at this point. A ramp in decibels is at -20 dB,
    // which is 0.1.
    EXPECT_NEAR (out.getSample (0, 219), 0.1f, 1.0e-4f); // 220 of 440 steps: -20 dB
    // The ramp ends at index 439, the last of 440 steps, on 0.01.
    EXPECT_NEAR (out.getSample (0, 439), 0.01f, 2.0e-8f);
}

//==============================================================================
namespace
{
// Runs a single one-channel sample. The dry value is passed as input, and the result is read from
// the wet value, which processBlock overwrites.
float mixOnce (VDQ::MixProcessor& mix, float dry, float wet)
{
    float dryValue = dry, wetValue = wet;
    float* dryPointer = &dryValue;
    float* wetPointer = &wetValue;
    mix.processBlock (&dryPointer, &wetPointer, 1, 1, 1);
    return wetValue;
}
} // namespace

TEST (MixProcessor, LinearModeCrossfadesAndExtrapolatesOutsideTheRange)
{
    struct Case
    {
        float mix;
        float expected;
    };

    // With dry 1 and wet 3, a linear crossfade dry × (1 − m) + wet × m gives 1, 3 and 1.5 for m =
    // 0, 1 and 0.25. The mix is not clamped: m = 2 gives 5 and m = −1 gives −1.
    for (const auto [target, expected] : { Case { 0.0f, 1.0f }, Case { 1.0f, 3.0f }, Case { 0.25f, 1.5f },
                                           Case { 2.0f, 5.0f }, Case { -1.0f, -1.0f } })
    {
        // Each case uses a fresh, unprepared processor, so the new mix applies to the very first
        // sample.
        VDQ::MixProcessor mix;
        mix.setMix (target);
        EXPECT_FLOAT_EQ (mixOnce (mix, 1.0f, 3.0f), expected) << target;
    }
}

TEST (MixProcessor, EqualGainKeepsBothPathsWholeInTheMiddle)
{
    VDQ::MixProcessor mix;
    mix.setMode (VDQ::MixProcessor::equalGain);

    mix.setMix (0.5f);
    // In equal-gain mode at 0.5, both paths pass whole: 1 + 3 = 4.
    EXPECT_FLOAT_EQ (mixOnce (mix, 1.0f, 3.0f), 4.0f);

    mix.setMix (0.75f);
    // At 0.75 the wet path is still whole while the dry path is at half: 0.5 × 1 + 3.
    EXPECT_FLOAT_EQ (mixOnce (mix, 1.0f, 3.0f), 0.5f + 3.0f);
}

TEST (MixProcessor, AnUnknownModeSilencesBothPaths)
{
    VDQ::MixProcessor mix;
    // Mode 7 matches no mode, and both paths come out as zero.
    mix.setMode (7);
    EXPECT_EQ (mixOnce (mix, 1.0f, 3.0f), 0.0f);
}

TEST (MixProcessor, AMixChangeAfterPrepareRampsOverFiftyMilliseconds)
{
    VDQ::MixProcessor mix;
    // The mix is set to 0 before prepare, so the block starts there without a ramp. Only the
    // change to 1 after prepare ramps.
    mix.setMix (0.0f);
    mix.prepare (juce::dsp::ProcessSpec { 48000.0, 4096, 1 });
    mix.setMix (1.0f);

    // With dry at 0 and wet at 1, each output sample equals the mix position at that sample.
    auto dry = brolk::test::dc (1, 4096, 0.0f);
    auto wet = brolk::test::dc (1, 4096, 1.0f);
    mix.processBlock (const_cast<float**> (dry.getArrayOfWritePointers()), const_cast<float**> (wet.getArrayOfWritePointers()), 4096, 1, 1);

    // 50 ms at 48 kHz is 2400 steps, so sample 1199, halfway through, is at 0.5 and sample 2399 is
    // exactly 1.
    EXPECT_NEAR (wet.getSample (0, 1199), 0.5f, 1.0e-4f); // 2400 steps at 48 kHz
    EXPECT_EQ (wet.getSample (0, 2399), 1.0f);
}
