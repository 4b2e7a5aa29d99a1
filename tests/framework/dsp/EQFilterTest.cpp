/*
 * Tests the EQ biquad design functions and the EQFilter that runs them. Designs are checked
 * against a cookbook reference biquad coefficient by coefficient, and through magnitudes read
 * straight off the transfer function, so no audio has to run. EQFilter tests feed noise, sines or
 * zeros through the filter. They compare each sample with a plain Biquad holding the same
 * coefficients, which checks the enable and disable crossfades, the parameter ramps, reset and the
 * updater hook.
 */
#include "framework/dsp/EQFilter.h"
#include "framework/dsp/RbjBiquad.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Gives |H| at a frequency by evaluating the biquad with a0 taken as 1 on the unit circle. For
// example, f = fs/4 gives w = π/2, so z1 = -j and z2 = -1. At f = 0, z1 = 1 and the result is
// (b0+b1+b2)/(1+a1+a2).
double magnitudeAt (const juce::BiquadCoefficients& c, double frequency, double sampleRate)
{
    const auto w = 2.0 * pi * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    return std::abs (((double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2) / (1.0 + (double) c.a1 * z1 + (double) c.a2 * z2));
}

// Each coefficient is compared with the same absolute tolerance, so large coefficients get
// relatively less slack than small ones.
void expectSameCoefficients (const juce::BiquadCoefficients& actual, const juce::RbjBiquad::Coefficients& expected, double tolerance)
{
    EXPECT_NEAR (actual.b0, expected.b0, tolerance);
    EXPECT_NEAR (actual.b1, expected.b1, tolerance);
    EXPECT_NEAR (actual.b2, expected.b2, tolerance);
    EXPECT_NEAR (actual.a1, expected.a1, tolerance);
    EXPECT_NEAR (actual.a2, expected.a2, tolerance);
}

bool allFinite (const juce::BiquadCoefficients& c)
{
    return std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.b2) && std::isfinite (c.a1) && std::isfinite (c.a2);
}
} // namespace

//==============================================================================
TEST (FastTrig, StaysCloseToTheLibraryOverItsRange)
{
    // x steps from π/1000 up to π and skips 0, where the tan ratio below would be 0/0.
    for (int i = 1; i <= 1000; ++i)
    {
        const auto x = (float) (pi * i / 1000.0);
        ASSERT_NEAR (juce::FastTrig::sin (x), std::sin (x), 2.0e-5f) << x;
        ASSERT_NEAR (juce::FastTrig::cos (x), std::cos (x), 1.0e-4f) << x;

        // Scaling by 0.49 keeps the angle under 0.49π, short of tan's pole at π/2. The tan check
        // is a ratio because tan grows large near there.
        const auto half = x * 0.49f;
        ASSERT_NEAR (juce::FastTrig::tan (half) / std::tan (half), 1.0f, 1.0e-5f) << half;
    }
}

//==============================================================================
namespace
{
// Pairs a design function with the reference filter type meant to give the same coefficients, plus
// the settings both are run at.
struct CookbookCase
{
    const char* name;
    juce::EQDesigns::Function design;
    int rbjType;
    float frequency;
    float q;
    float gain;
    float sampleRate;
};

// Prints only the name, so gtest failure messages name the row rather than dumping raw bytes.
std::ostream& operator<< (std::ostream& out, const CookbookCase& c) { return out << c.name; }

class EQDesignAgainstTheCookbook : public ::testing::TestWithParam<CookbookCase>
{};
} // namespace

TEST_P (EQDesignAgainstTheCookbook, GivesTheCookbooksCoefficients)
{
    const auto& c = GetParam();
    juce::RbjBiquad reference;
    // The reference takes gain before q, while the design functions below take q before gain.
    reference.design (c.frequency, c.gain, c.q, c.rbjType, c.sampleRate);

    // The tolerance of 2e-4 leaves room for float rounding in the designs, including the
    // approximate trig.
    expectSameCoefficients (c.design (c.frequency, c.q, c.gain, c.sampleRate), reference.getCoefficients(), 2.0e-4);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EQDesignAgainstTheCookbook,
    ::testing::Values (
        CookbookCase { "LowPass", juce::EQDesigns::lowPass, juce::RbjBiquad::lowPass, 1000.0f, 0.707f, 1.0f, 48000.0f },
        CookbookCase { "LowPassHighAndResonant", juce::EQDesigns::lowPass, juce::RbjBiquad::lowPass, 12000.0f, 5.0f, 1.0f, 44100.0f },
        CookbookCase { "HighPass", juce::EQDesigns::highPass, juce::RbjBiquad::highPass, 120.0f, 0.707f, 1.0f, 48000.0f },
        CookbookCase { "HighPassGentle", juce::EQDesigns::highPass, juce::RbjBiquad::highPass, 3000.0f, 0.5f, 1.0f, 96000.0f },
        CookbookCase { "Notch", juce::EQDesigns::notch, juce::RbjBiquad::notch, 3000.0f, 2.0f, 1.0f, 48000.0f },
        CookbookCase { "LowShelfCut", juce::EQDesigns::lowShelf, juce::RbjBiquad::lowShelf, 200.0f, 0.707f, 0.25f, 44100.0f },
        CookbookCase { "LowShelfBoost", juce::EQDesigns::lowShelf, juce::RbjBiquad::lowShelf, 90.0f, 1.0f, 4.0f, 48000.0f },
        CookbookCase { "HighShelfBoost", juce::EQDesigns::highShelf, juce::RbjBiquad::highShelf, 6000.0f, 0.707f, 2.0f, 48000.0f },
        CookbookCase { "HighShelfCut", juce::EQDesigns::highShelf, juce::RbjBiquad::highShelf, 2000.0f, 1.5f, 0.5f, 44100.0f }),
    [] (const ::testing::TestParamInfo<CookbookCase>& row) { return std::string (row.param.name); });
// clang-format on

namespace
{
// Each row describes one bell, with gain as a linear factor rather than dB.
struct BellCase
{
    const char* name;
    float frequency;
    float q;
    float gain;
    float sampleRate;
};

std::ostream& operator<< (std::ostream& out, const BellCase& c) { return out << c.name; }

class EQBell : public ::testing::TestWithParam<BellCase>
{};
} // namespace

TEST_P (EQBell, HasItsGainAtItsFrequencyAndNoneFarAway)
{
    const auto& c = GetParam();
    const auto design = juce::EQDesigns::bell (c.frequency, c.q, c.gain, c.sampleRate);

    // The tolerance is relative (0.1% of the gain), so the check is equally tight for boosts and
    // cuts.
    EXPECT_NEAR (magnitudeAt (design, c.frequency, c.sampleRate), c.gain, c.gain * 1.0e-3);
    // At DC and at Nyquist a bell must give unity gain whatever its boost.
    EXPECT_NEAR (magnitudeAt (design, 0.0, c.sampleRate), 1.0, 1.0e-3);
    EXPECT_NEAR (magnitudeAt (design, c.sampleRate * 0.5, c.sampleRate), 1.0, 1.0e-3);

    // Boost and cut of the same amount are mirror images.
    const auto inverse = juce::EQDesigns::bell (c.frequency, c.q, 1.0f / c.gain, c.sampleRate);
    // The bell for gain g and the bell for 1/g must multiply to 1 at every frequency, including
    // points far from the centre.
    for (const auto f : { 50.0, 300.0, 1000.0, 5000.0 })
        EXPECT_NEAR (magnitudeAt (design, f, c.sampleRate) * magnitudeAt (inverse, f, c.sampleRate), 1.0, 2.0e-3) << f;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EQBell,
    ::testing::Values (BellCase { "Boost12dB", 1000.0f, 1.0f, 3.981f, 48000.0f },
                       BellCase { "Cut6dBNarrow", 250.0f, 4.0f, 0.5f, 44100.0f },
                       BellCase { "Boost3dBWide", 4000.0f, 0.5f, 1.413f, 96000.0f }),
    [] (const ::testing::TestParamInfo<BellCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (EQBellAtUnityGain, IsFlat)
{
    for (const auto f : { 40.0f, 1000.0f, 15000.0f })
    {
        const auto c = juce::EQDesigns::bell (f, 0.8f, 1.0f, 44100.0f);
        // At unity gain the numerator must equal the denominator (b0 = 1, b1 = a1, b2 = a2), so H
        // = 1 everywhere. b2 gets a small tolerance rather than exact equality.
        EXPECT_FLOAT_EQ (c.b1, c.a1);
        EXPECT_FLOAT_EQ (c.b0, 1.0f);
        EXPECT_NEAR (c.b2, c.a2, 1.0e-6f);
    }
}

namespace
{
struct OutOfRangeCase
{
    const char* name;
    float frequency;
    float q;
    float gain;
};

std::ostream& operator<< (std::ostream& out, const OutOfRangeCase& c) { return out << c.name; }

class EQDesignOutOfRange : public ::testing::TestWithParam<OutOfRangeCase>
{};
} // namespace

TEST_P (EQDesignOutOfRange, StaysFinite)
{
    const auto& c = GetParam();

    // Every design is given the same out-of-range row. At 48 kHz, 24000 Hz is Nyquist. Only
    // finiteness is checked, not the response.
    for (auto* design : { juce::EQDesigns::bell, juce::EQDesigns::notch, juce::EQDesigns::lowShelf,
                          juce::EQDesigns::highShelf, juce::EQDesigns::lowPass, juce::EQDesigns::highPass })
        EXPECT_TRUE (allFinite (design (c.frequency, c.q, c.gain, 48000.0f)));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EQDesignOutOfRange,
    ::testing::Values (OutOfRangeCase { "ZeroFrequency", 0.0f, 1.0f, 2.0f },
                       OutOfRangeCase { "AtNyquist", 24000.0f, 1.0f, 2.0f },
                       OutOfRangeCase { "AboveNyquist", 90000.0f, 1.0f, 2.0f },
                       OutOfRangeCase { "ZeroQ", 1000.0f, 0.0f, 2.0f },
                       OutOfRangeCase { "ZeroGain", 1000.0f, 1.0f, 0.0f },
                       OutOfRangeCase { "NegativeGain", 1000.0f, 1.0f, -1.0f }),
    [] (const ::testing::TestParamInfo<OutOfRangeCase>& row) { return std::string (row.param.name); });
// clang-format on

//==============================================================================
namespace
{
/** A filter that has been switched on and has run one block, so the next block is filtered. */
juce::EQFilter& switchedOn (juce::EQFilter& filter)
{
    // Enabling starts a one-block fade, as the fade test below shows, so one block of 64 zeros
    // finishes it. Zeros leave the biquad state at zero, so later output still matches a fresh
    // reference.
    filter.setEnabled (true);
    auto warmUp = brolk::test::dc (1, 64, 0.0f);
    filter.processBlock (warmUp.getWritePointer (0), warmUp.getNumSamples());
    return filter;
}

/** The same design run by a plain Biquad, for reference. */
juce::Biquad referenceOf (const juce::EQFilter& filter)
{
    // The reference starts from cleared state at the filter's rate, so it runs in step with a
    // filter that has only seen zeros.
    juce::Biquad reference;
    reference.reset (filter.getSampleRate());
    reference.setCoefficients (filter.getCoefficients());
    return reference;
}
} // namespace

TEST (EQFilter, StartsFromAFlatBellAt1kHzAndPassesAudioUnchanged)
{
    juce::EQFilter filter;
    EXPECT_EQ (filter.getFrequency(), 1000.0f);
    EXPECT_EQ (filter.getQ(), 0.707f);
    EXPECT_EQ (filter.getGain(), 1.0f);
    EXPECT_TRUE (allFinite (filter.getCoefficients()));
    EXPECT_FALSE (filter.isEnabled());

    // With unity gain the default bell leaves a 110 Hz sine unchanged to within 1e-5.
    switchedOn (filter);
    auto block = brolk::test::sine (1, 2048, 110.0, 48000.0, 0.9f);
    const auto input = block;
    filter.processBlock (block.getWritePointer (0), block.getNumSamples());

    for (int i = 0; i < block.getNumSamples(); ++i)
        ASSERT_NEAR (block.getSample (0, i), input.getSample (0, i), 1.0e-5f) << i;
}

TEST (EQFilter, SwitchedOffLeavesTheBlockAlone)
{
    juce::EQFilter filter;
    // A low-pass at 100 Hz would plainly change noise, so exact equality shows that a filter never
    // enabled does no processing.
    filter.useDesign (juce::EQDesigns::lowPass);
    filter.setFrequency (100.0f);

    auto block = brolk::test::noise (1, 512, 3);
    const auto input = block;
    filter.processBlock (block.getWritePointer (0), block.getNumSamples());

    for (int i = 0; i < block.getNumSamples(); ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
}

TEST (EQFilter, SwitchingOnFadesFromDryToFilteredOverOneBlockThenFilters)
{
    juce::EQFilter filter;
    filter.reset (48000.0);
    filter.useDesign (juce::EQDesigns::lowPass);
    filter.setEnabled (true);
    EXPECT_TRUE (filter.isEnabled());

    auto reference = referenceOf (filter);
    const int n = 480;
    auto block = brolk::test::noise (1, n, 21);
    const auto input = block;
    filter.processBlock (block.getWritePointer (0), n);

    for (int i = 0; i < n; ++i)
    {
        // The weight on the filtered signal rises linearly with i/n. At i = 0 the output is fully
        // dry, and at i = 240 of 480 it is half dry and half filtered.
        const auto position = (float) i / (float) n;
        const auto expected = position * reference.processSample (input.getSample (0, i)) + (1.0f - position) * input.getSample (0, i);
        ASSERT_NEAR (block.getSample (0, i), expected, 1.0e-6f) << i;
    }

    // The fade really happened: by the end of the block the output is (nearly) the filtered signal.
    EXPECT_GT (std::abs (block.getSample (0, n - 1) - input.getSample (0, n - 1)), 1.0e-3f);

    // The reference keeps its state from the first block, so this block checks that filtering
    // carries on without a jump after the fade.
    auto next = brolk::test::noise (1, n, 22);
    const auto nextInput = next;
    filter.processBlock (next.getWritePointer (0), n);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR (next.getSample (0, i), reference.processSample (nextInput.getSample (0, i)), 1.0e-6f) << i;
}

TEST (EQFilter, SwitchingOffFadesFromFilteredToDryThenLeavesBlocksAlone)
{
    juce::EQFilter filter;
    filter.reset (44100.0);
    filter.useDesign (juce::EQDesigns::highPass);
    filter.setFrequency (2000.0f);
    switchedOn (filter);

    auto reference = referenceOf (filter);
    // The reference is fed the same 64 zeros that switchedOn fed the filter, keeping both in step.
    auto warmUp = brolk::test::dc (1, 64, 0.0f);
    reference.processBlock (warmUp.getWritePointer (0), 64);

    filter.setEnabled (false);
    EXPECT_FALSE (filter.isEnabled());

    const int n = 256;
    auto block = brolk::test::sine (1, n, 300.0, 44100.0, 0.5f);
    const auto input = block;
    filter.processBlock (block.getWritePointer (0), n);

    for (int i = 0; i < n; ++i)
    {
        const auto position = (float) i / (float) n;
        // The weights are the reverse of the switch-on fade: fully filtered at i = 0, tending
        // towards dry.
        const auto expected = position * input.getSample (0, i) + (1.0f - position) * reference.processSample (input.getSample (0, i));
        ASSERT_NEAR (block.getSample (0, i), expected, 1.0e-6f) << i;
    }

    auto after = brolk::test::noise (1, n, 4);
    const auto afterInput = after;
    // Once the fade-out block has run, later blocks pass through bit for bit.
    filter.processBlock (after.getWritePointer (0), n);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (after.getSample (0, i), afterInput.getSample (0, i));
}

TEST (EQFilter, ASwitchTakenBackBeforeTheNextBlockChangesNothing)
{
    juce::EQFilter filter;
    // Switching on and then off again before any block runs cancels out, so no fade is left
    // pending.
    filter.setEnabled (true);
    filter.setEnabled (false);

    auto block = brolk::test::noise (1, 128, 8);
    const auto input = block;
    filter.processBlock (block.getWritePointer (0), 128);

    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
}

TEST (EQFilter, ANewTargetRampsOver500SamplesOnceResetHasRun)
{
    juce::EQFilter filter;
    filter.setFrequency (2000.0f);
    // Without a sample rate there is nothing to ramp over, so the new value is taken at once.
    EXPECT_EQ (filter.getFrequency(), 2000.0f) << "before reset a value applies at once";

    filter.reset (48000.0);
    switchedOn (filter);
    // The targets are set after the warm-up block, so the ramp starts with the next block.
    filter.setFrequency (4000.0f);
    filter.setGain (2.0f);

    auto block = brolk::test::noise (1, 250, 1);
    filter.processBlock (block.getWritePointer (0), 250);
    // The ramp is linear over 500 samples: after 250 of them, 2000→4000 Hz sits at 3000 and gain
    // 1→2 sits at 1.5.
    EXPECT_NEAR (filter.getFrequency(), 3000.0f, 0.01f);
    EXPECT_NEAR (filter.getGain(), 1.5f, 1.0e-5f);

    // The coefficients follow the ramp.
    const auto midway = juce::EQDesigns::bell (filter.getFrequency(), filter.getQ(), filter.getGain(), 48000.0f);
    EXPECT_FLOAT_EQ (filter.getCoefficients().b0, midway.b0);

    // The second 250 samples finish the 500-sample ramp, landing exactly on the targets.
    filter.processBlock (block.getWritePointer (0), 250);
    EXPECT_EQ (filter.getFrequency(), 4000.0f);
    EXPECT_EQ (filter.getGain(), 2.0f);
}

TEST (EQFilter, ResetJumpsAWholeChunkOfTheRampAndDesignsForTheNewRate)
{
    juce::EQFilter filter;
    filter.reset (48000.0);
    filter.setFrequency (6000.0f);
    filter.setQ (2.0f);

    // After reset at a new rate the getters report the targets, and the design uses 96 kHz.
    filter.reset (96000.0);

    EXPECT_EQ (filter.getFrequency(), 6000.0f);
    EXPECT_EQ (filter.getQ(), 2.0f);
    EXPECT_EQ (filter.getEQSampleRate(), 96000.0f);

    filter.setGain (4.0f);
    // Another reset applies the new gain at once and designs the bell exactly as EQDesigns::bell
    // would at 96 kHz.
    filter.reset (96000.0);
    const auto expected = juce::EQDesigns::bell (6000.0f, 2.0f, 4.0f, 96000.0f);
    EXPECT_EQ (filter.getCoefficients().b0, expected.b0);
    EXPECT_EQ (filter.getCoefficients().a1, expected.a1);
    EXPECT_NEAR (magnitudeAt (filter.getCoefficients(), 6000.0, 96000.0), 4.0, 4.0e-3);
}

TEST (EQFilter, TakesAnyUpdater)
{
    juce::EQFilter filter;
    std::vector<float> heard;
    // Installing an updater calls it at once with the current frequency, Q and gain, here the
    // defaults 1000, 0.707 and 1.
    filter.setCoefficientUpdater ([&] (float f, float q, float g) { heard.insert (heard.end(), { f, q, g }); });

    EXPECT_EQ (heard, (std::vector<float> { 1000.0f, 0.707f, 1.0f }));

    // The test expects useDesign to replace the custom updater: the coefficients then match a
    // cookbook notch. They are designed at 48 kHz although reset has never run.
    filter.useDesign (juce::EQDesigns::notch);
    filter.setFrequency (500.0f);
    juce::RbjBiquad reference;
    // The argument order is frequency, gain and then Q, so this is gain 1 and Q 0.707.
    reference.design (500.0, 1.0, 0.707, juce::RbjBiquad::notch, 48000.0);
    expectSameCoefficients (filter.getCoefficients(), reference.getCoefficients(), 1.0e-4);
}
