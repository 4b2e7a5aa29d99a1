#include "framework/dsp/Biquad.h"
#include "framework/dsp/SecondOrderIIRFilter.h"
#include "support/TestSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using JuceCoefficients = juce::dsp::IIR::Coefficients<double>;

// Gives the last SecondOrderIIRFilter constructor argument, π·f0/48000; for f0 = 1000 that is
// about 0.0654.
constexpr double pi = juce::MathConstants<double>::pi;

//==============================================================================
struct PassCase
{
    const char* name;
    int type;
    double frequency;
    double sampleRate;
    double q;
};

// Lets gtest print a row by its name in failure messages.
std::ostream& operator<< (std::ostream& out, const PassCase& c) { return out << c.name; }

class LowHighPassCoefficients : public ::testing::TestWithParam<PassCase>
{};
} // namespace

TEST_P (LowHighPassCoefficients, MatchJucesDesignsOfTheSameFilter)
{
    const auto& c = GetParam();
    double out[5] {};
    // The function writes all five slots of out, in the same order as JUCE's raw coefficients, so
    // the loop below can compare them index by index.
    juce::computeLowHighPassCoefficients (out, c.type, c.frequency, c.sampleRate, c.q);

    const auto reference = c.type == 0 ? JuceCoefficients::makeLowPass (c.sampleRate, c.frequency, c.q)
                                       : JuceCoefficients::makeHighPass (c.sampleRate, c.frequency, c.q);
    // JUCE's raw array for a second-order design is already divided by a0, which matches the five
    // normalised values the function gives.
    const auto* raw = reference->getRawCoefficients();

    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR (out[i], raw[i], 1.0e-9) << i;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, LowHighPassCoefficients,
    ::testing::Values (PassCase { "LowPass1kAt48k", 0, 1000.0, 48000.0, 0.7071 },
                       PassCase { "LowPass80HzAt44k1ResonantQ", 0, 80.0, 44100.0, 4.0 },
                       PassCase { "LowPass15kAt96k", 0, 15000.0, 96000.0, 1.0 },
                       PassCase { "HighPass200HzAt44k1", 1, 200.0, 44100.0, 1.0 },
                       PassCase { "HighPass5kAt48kLowQ", 1, 5000.0, 48000.0, 0.5 }),
    [] (const ::testing::TestParamInfo<PassCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (LowHighPassCoefficientsAt1k, GiveTheSmallNumeratorOfALowPassFarBelowNyquist)
{
    double out[5] {};
    juce::computeLowHighPassCoefficients (out, 0, 1000.0, 48000.0, 0.7071);
    // At 1 kHz against 48 kHz the low-pass numerator is tiny, b0 ≈ 0.0039, because the cutoff lies
    // far below Nyquist.
    EXPECT_NEAR (out[0], 0.0039, 0.00005);
    // At DC, z = 1, so H(1) = (b0+b1+b2)/(1+a1+a2); unity gain there means the two sums must be
    // equal.
    EXPECT_NEAR (out[0] + out[1] + out[2], 1.0 + out[3] + out[4], 1.0e-12) << "unity gain at DC";
}

TEST (LowHighPassCoefficientsOfAnotherType, PassTheInputUnchangedInsteadOfDividingZeroByZero)
{
    // Filled with 9 so that an output slot the function leaves alone cannot pass the checks.
    double out[5] { 9.0, 9.0, 9.0, 9.0, 9.0 };
    // Type 4 is neither low-pass nor high-pass; the expected result is the identity filter, b0 = 1
    // and the rest 0.
    juce::computeLowHighPassCoefficients (out, 4, 1000.0, 48000.0, 1.0);
    EXPECT_EQ (out[0], 1.0);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ (out[i], 0.0);
}

//==============================================================================
TEST (Biquad, RunsTheTransposedDirectFormOfJucesFilter)
{
    const auto design = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, 900.0f, 2.0f);
    const auto* raw = design->getRawCoefficients();

    juce::Biquad biquad;
    // Reset comes before the coefficients, as in the other Biquad tests.
    biquad.reset (44100.0);
    biquad.setCoefficients ({ raw[0], raw[1], raw[2], raw[3], raw[4] });

    juce::dsp::IIR::Filter<float> reference (design);
    const auto input = brolk::test::noise (1, 4096, 11);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto x = input.getSample (0, i);
        // ASSERT stops at the first sample that differs. The 1e-5 margin allows for float rounding
        // between the two implementations over 4096 samples of noise.
        ASSERT_NEAR (biquad.processSample (x), reference.processSample (x), 1.0e-5f) << i;
    }
}

TEST (Biquad, PassesTheInputUntilItIsGivenCoefficients)
{
    // No reset and no coefficients: the block must come back bit for bit, which ASSERT_EQ checks
    // below.
    juce::Biquad biquad;
    auto block = brolk::test::sine (1, 256, 440.0, 48000.0, 0.8f);
    const auto original = block;

    biquad.processBlock (block.getWritePointer (0), block.getNumSamples());

    for (int i = 0; i < block.getNumSamples(); ++i)
        ASSERT_EQ (block.getSample (0, i), original.getSample (0, i));
}

TEST (Biquad, EveryStateUpdatePassesThroughTheShaper)
{
    // A resonant low-pass driven hard: its states grow far beyond the input unless shaped.
    const auto design = juce::dsp::IIR::Coefficients<float>::makeLowPass (44100.0, 200.0f, 8.0f);
    const auto* raw = design->getRawCoefficients();

    // The two biquads are the same design; only clipped gets a shaper, so any difference in their
    // states comes from the shaper.
    juce::Biquad clipped, unshaped;
    for (auto* biquad : { &clipped, &unshaped })
    {
        biquad->reset (44100.0);
        biquad->setCoefficients ({ raw[0], raw[1], raw[2], raw[3], raw[4] });
    }

    // Clamps each state update to ±0.5.
    clipped.setStateShaper ([] (float s) { return juce::jlimit (-0.5f, 0.5f, s); });

    const auto input = brolk::test::sine (1, 4410, 200.0, 44100.0, 1.0f);
    float unshapedPeak = 0.0f;

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        clipped.processSample (input.getSample (0, i));
        unshapedPeak = std::max (unshapedPeak, std::abs (unshaped.processSample (input.getSample (0, i))));

        // Checked after every sample, not only at the end: getState() entries 1 and 2 must never
        // leave ±0.5.
        ASSERT_LE (std::abs (clipped.getState()[1]), 0.5f);
        ASSERT_LE (std::abs (clipped.getState()[2]), 0.5f);
    }

    // With Q 8 and the drive at the 200 Hz cutoff, the unshaped output passes 4 from a unit sine,
    // which shows the shaper had something to clip.
    EXPECT_GT (unshapedPeak, 4.0f);

    // An empty shaper is the identity again; reset clears the state and keeps the design.
    clipped.setStateShaper ({});
    // Both are reset at the same rate with the shaper gone, so from here they must agree exactly.
    // That also shows reset kept the clipped filter's coefficients.
    clipped.reset (44100.0);
    unshaped.reset (44100.0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (clipped.processSample (input.getSample (0, i)), unshaped.processSample (input.getSample (0, i)));
}

//==============================================================================
namespace
{
/** A prototype tuned to f0, with its exact coefficients at 48 kHz taken from JUCE's design. */
struct PrototypeCase
{
    const char* name;
    // The prototype's numerator weights: the table pairs low-pass with 0,0,1, high-pass with
    // 1,0,0, band-pass with 0,1,0 and notch with 1,0,1.
    double c0, c1, c2;
    double frequency;
    double q;
    double sampleRate;
    // Builds JUCE's design of the same filter at a given rate, both to seed the filter at 48 kHz
    // and as the expected result at the test rate.
    std::function<JuceCoefficients::Ptr (double rate)> reference;
};

std::ostream& operator<< (std::ostream& out, const PrototypeCase& c) { return out << c.name; }

// Always seeds the filter with JUCE's 48 kHz coefficients, so any other rate must come from the
// prototype.
juce::SecondOrderIIRFilter makeFilter (const PrototypeCase& c)
{
    const auto design = c.reference (48000.0);
    const auto* raw = design->getRawCoefficients();
    // Constructor order: the 48 kHz coefficients, Q, the three prototype weights, then π·f0/48000.
    return { { raw[0], raw[1], raw[2], raw[3], raw[4] }, c.q, c.c0, c.c1, c.c2, pi * c.frequency / 48000.0 };
}

class SecondOrderIIRAtOtherRates : public ::testing::TestWithParam<PrototypeCase>
{};
} // namespace

TEST_P (SecondOrderIIRAtOtherRates, AreDerivedByTheBilinearTransformOfTheirPrototype)
{
    const auto& c = GetParam();
    auto filter = makeFilter (c);
    // Preparing at the case's rate is what makes the filter derive new coefficients; the 2 is the
    // channel count.
    filter.prepare (c.sampleRate, 2);

    const auto design = c.reference (c.sampleRate);
    const auto* expected = design->getRawCoefficients();
    const auto& actual = filter.getCoefficients();
    EXPECT_NEAR (actual.b0, expected[0], 1.0e-9);
    EXPECT_NEAR (actual.b1, expected[1], 1.0e-9);
    EXPECT_NEAR (actual.b2, expected[2], 1.0e-9);
    EXPECT_NEAR (actual.a1, expected[3], 1.0e-9);
    EXPECT_NEAR (actual.a2, expected[4], 1.0e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SecondOrderIIRAtOtherRates,
    ::testing::Values (
        PrototypeCase { "LowPassAt44k1", 0.0, 0.0, 1.0, 1000.0, 0.7071, 44100.0, [] (double r) { return JuceCoefficients::makeLowPass (r, 1000.0, 0.7071); } },
        PrototypeCase { "LowPassAt96k", 0.0, 0.0, 1.0, 5000.0, 2.0, 96000.0, [] (double r) { return JuceCoefficients::makeLowPass (r, 5000.0, 2.0); } },
        PrototypeCase { "HighPassAt88k2", 1.0, 0.0, 0.0, 150.0, 1.0, 88200.0, [] (double r) { return JuceCoefficients::makeHighPass (r, 150.0, 1.0); } },
        PrototypeCase { "BandPassAt32k", 0.0, 1.0, 0.0, 2500.0, 3.0, 32000.0, [] (double r) { return JuceCoefficients::makeBandPass (r, 2500.0, 3.0); } },
        PrototypeCase { "NotchAt44k1", 1.0, 0.0, 1.0, 700.0, 0.9, 44100.0, [] (double r) { return JuceCoefficients::makeNotch (r, 700.0, 0.9); } }),
    [] (const ::testing::TestParamInfo<PrototypeCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (SecondOrderIIRFilter, At48kTakesTheGivenCoefficientsWithoutRecomputingThem)
{
    // Deliberately not what the prototype would give: only a copy keeps them.
    const juce::SecondOrderIIRFilter::Coefficients given { 0.1, 0.2, 0.3, -0.4, 0.05 };
    juce::SecondOrderIIRFilter filter (given, 0.7071, 0.0, 0.0, 1.0, pi * 1000.0 / 48000.0);

    filter.prepare (44100.0, 1);
    // Makes sure 44.1 kHz really recomputed the coefficients, so the 48 kHz check below tests a
    // restore and not an untouched copy.
    ASSERT_NE (filter.getCoefficients().b0, given.b0);

    // Back at 48 kHz the coefficients must be the given ones bit for bit, even though the
    // prototype would give others.
    filter.prepare (48000.0, 1);
    const auto& c = filter.getCoefficients();
    EXPECT_EQ (c.b0, given.b0);
    EXPECT_EQ (c.b1, given.b1);
    EXPECT_EQ (c.b2, given.b2);
    EXPECT_EQ (c.a1, given.a1);
    EXPECT_EQ (c.a2, given.a2);
}

TEST (SecondOrderIIRFilter, FiltersEachChannelWithItsOwnState)
{
    const PrototypeCase lowPass { "LowPass", 0.0, 0.0, 1.0, 400.0, 0.7071, 44100.0,
                                  [] (double r) { return JuceCoefficients::makeLowPass (r, 400.0, 0.7071); } };
    auto filter = makeFilter (lowPass);
    filter.prepare (44100.0, 2);
    ASSERT_EQ (filter.getNumChannels(), 2);

    auto block = brolk::test::noise (2, 2048, 5, 0.5f);
    // Channel 1 is silenced. With state shared between channels, channel 0's history would leak
    // into it and its output would not stay exactly 0.
    block.clear (1, 0, block.getNumSamples());
    const auto input = block;

    // Filters both channels in place through the pointer array.
    filter.processBlock (block.getArrayOfWritePointers(), 2, block.getNumSamples());

    // A single double-precision JUCE filter on channel 0 alone is the reference for that channel.
    juce::dsp::IIR::Filter<double> reference (lowPass.reference (44100.0));
    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        // The margin of 1e-6 covers the float storage of the block against the double reference.
        ASSERT_NEAR (block.getSample (0, i), (float) reference.processSample ((double) input.getSample (0, i)), 1.0e-6f) << i;
        ASSERT_EQ (block.getSample (1, i), 0.0f) << i;
    }

    // A new prepare starts from silence.
    filter.prepare (44100.0, 1);
    // Zero in gives exactly zero out only if the new prepare cleared the state left by the noise.
    EXPECT_EQ (filter.processSample (0, 0.0), 0.0);
}
