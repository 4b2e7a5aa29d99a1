/*
 * Pins three small DSP blocks to exact figures. The RBJ biquad is designed for each filter type
 * and compared with JUCE's coefficient makers, first coefficient by coefficient and then sample by
 * sample through JUCE's IIR filter. Further cases check the peak-gain band pass, the frequency
 * clamps and denormal flushing. The one-pole smoother is checked against the closed form of its
 * coefficient and its step response, and the feedback delay line against impulse responses.
 */
#include "framework/dsp/FeedbackDelayLine.h"
#include "framework/dsp/OnePoleSmoother.h"
#include "framework/dsp/RbjBiquad.h"
#include "support/TestSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<double>;

// One design row holds the section's type constant, plus the frequency in Hz, linear gain and Q
// passed to design(). It also holds a factory for JUCE's matching coefficients at a given rate;
// the shelf and bell factories take the gain as their last argument.
struct DesignCase
{
    const char* name;
    int type;
    double frequency;
    double gain;
    double q;
    std::function<Coefficients::Ptr (double rate)> reference;
};

std::ostream& operator<< (std::ostream& out, const DesignCase& c) { return out << c.name; }

class RbjDesign : public ::testing::TestWithParam<DesignCase>
{};

// Evaluates |H| on the unit circle with z1 = e^-jw and w = 2 pi f / fs. The leading 1 in the
// denominator assumes a0 has been normalised away. At 1000 Hz and 44.1 kHz, w is about 0.1425 rad.
double magnitudeAt (const juce::RbjBiquad& section, double frequency)
{
    const auto& c = section.getCoefficients();
    const auto w = 2.0 * juce::MathConstants<double>::pi * frequency / section.getSampleRate();
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    return std::abs ((c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2));
}
} // namespace

TEST_P (RbjDesign, MatchesTheCookbookDesignOfJuce)
{
    const auto& param = GetParam();
    constexpr double rate = 48000.0;

    juce::RbjBiquad section;
    section.design (param.frequency, param.gain, param.q, param.type, rate);

    const auto expected = param.reference (rate);
    // JUCE keeps a second-order section as b0, b1, b2, a1, a2, already divided by a0, and the
    // indices below follow that order.
    const auto* raw = expected->getRawCoefficients();
    const auto& c = section.getCoefficients();

    EXPECT_NEAR (c.b0, raw[0], 1.0e-9);
    EXPECT_NEAR (c.b1, raw[1], 1.0e-9);
    EXPECT_NEAR (c.b2, raw[2], 1.0e-9);
    EXPECT_NEAR (c.a1, raw[3], 1.0e-9);
    EXPECT_NEAR (c.a2, raw[4], 1.0e-9);

    // The same section run on a sweep-like signal gives JUCE's filter's output.
    juce::dsp::IIR::Filter<double> reference (expected);
    // Noise excites every frequency, so a swapped coefficient or a wrong state update diverges
    // quickly. Both filters start from rest and read channel 0 only.
    const auto input = brolk::test::noise (1, 2048, 7);
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const auto x = (double) input.getSample (0, i);
        ASSERT_NEAR (section.processSample (x), reference.processSample (x), 1.0e-9) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Types, RbjDesign,
    ::testing::Values (
        DesignCase { "LowPass", juce::RbjBiquad::lowPass, 1200.0, 1.0, 0.707, [] (double r) { return Coefficients::makeLowPass (r, 1200.0, 0.707); } },
        DesignCase { "HighPass", juce::RbjBiquad::highPass, 400.0, 1.0, 1.0, [] (double r) { return Coefficients::makeHighPass (r, 400.0, 1.0); } },
        DesignCase { "LowShelf", juce::RbjBiquad::lowShelf, 200.0, 0.25, 1.0, [] (double r) { return Coefficients::makeLowShelf (r, 200.0, 1.0, 0.25); } },
        DesignCase { "HighShelf", juce::RbjBiquad::highShelf, 2000.0, 4.0, 1.0, [] (double r) { return Coefficients::makeHighShelf (r, 2000.0, 1.0, 4.0); } },
        DesignCase { "BandPass", juce::RbjBiquad::bandPass, 1000.0, 1.0, 2.0, [] (double r) { return Coefficients::makeBandPass (r, 1000.0, 2.0); } },
        DesignCase { "Notch", juce::RbjBiquad::notch, 3000.0, 1.0, 0.5, [] (double r) { return Coefficients::makeNotch (r, 3000.0, 0.5); } },
        DesignCase { "Bell", juce::RbjBiquad::bell, 800.0, 2.0, 1.5, [] (double r) { return Coefficients::makePeakFilter (r, 800.0, 1.5, 2.0); } },
        DesignCase { "AllPass", juce::RbjBiquad::allPass, 354.0, 1.0, 1.0, [] (double r) { return Coefficients::makeAllPass (r, 354.0, 1.0); } }),
    [] (const ::testing::TestParamInfo<DesignCase>& row) { return std::string (row.param.name); });

// In this band-pass form the gain at the centre equals Q, so Q = 3 gives exactly 3 at 1000 Hz,
// while 100 Hz stays under 0.2.
TEST (RbjBiquad, BandPassWithPeakGainQPeaksAtQ)
{
    juce::RbjBiquad section;
    section.design (1000.0, 1.0, 3.0, juce::RbjBiquad::bandPassPeakGainQ, 44100.0);
    EXPECT_NEAR (magnitudeAt (section, 1000.0), 3.0, 1.0e-9);
    EXPECT_LT (magnitudeAt (section, 100.0), 0.2);
}

TEST (RbjBiquad, FrequenciesStayBelowNyquist)
{
    juce::RbjBiquad section;
    section.design (30000.0, 1.0, 1.0, juce::RbjBiquad::lowPass, 44100.0);
    EXPECT_DOUBLE_EQ (section.getFrequency(), 0.499 * 44100.0);

    section.setFrequency (30000.0);
    EXPECT_DOUBLE_EQ (section.getFrequency(), 0.49 * 44100.0);
    EXPECT_EQ (section.getType(), juce::RbjBiquad::lowPass);

    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE (std::isfinite (section.processSample (i % 2 == 0 ? 1.0 : -1.0)));
}

TEST (RbjBiquad, FlushesDenormalsInAndOut)
{
    EXPECT_EQ (juce::RbjBiquad::flushDenormal (std::numeric_limits<double>::denorm_min()), 0.0);
    EXPECT_EQ (juce::RbjBiquad::flushDenormal (-1.0e-310), 0.0);
    EXPECT_EQ (juce::RbjBiquad::flushDenormal (1.0e-300), 1.0e-300);

    juce::RbjBiquad section;
    section.design (100.0, 1.0, 1.0, juce::RbjBiquad::lowPass, 48000.0);
    section.processSample (1.0);

    // The decaying tail ends in exact zeros rather than in denormals.
    double y = 1.0;
    // The loop stops at the first exact zero or after 200000 samples, so a tail that lingered in
    // denormals would leave y nonzero.
    for (int i = 0; i < 200000 && y != 0.0; ++i)
        y = section.processSample (0.0);

    EXPECT_EQ (y, 0.0);
}

TEST (OnePoleSmoother, StepResponseFollowsItsCoefficient)
{
    for (const auto& [rate, cutoff] : { std::pair { 44100, 20.0 }, std::pair { 48000, 4000.0 } })
    {
        juce::OnePoleSmoother smoother (rate, cutoff);
        // The coefficient is c = 1 - exp(-2 pi fc / fs); for 20 Hz at 44.1 kHz that is about
        // 0.00285.
        const auto c = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / rate);
        EXPECT_DOUBLE_EQ (smoother.getCoefficient(), c);

        double y = 0.0;
        for (int n = 1; n <= 100; ++n)
            y = smoother.process (1.0);

        // Starting from rest, n unit inputs give 1 - (1 - c)^n, which is about 0.248 after 100
        // samples for the 20 Hz case.
        EXPECT_NEAR (y, 1.0 - std::pow (1.0 - c, 100.0), 1.0e-12);
    }
}

TEST (OnePoleSmoother, ARateChangeKeepsTheCutoff)
{
    juce::OnePoleSmoother smoother (44100, 20.0);
    // The cutoff survives the rate change rather than the coefficient, so the coefficient is
    // recomputed for 20 Hz at 96 kHz.
    smoother.setSampleRate (96000);
    EXPECT_DOUBLE_EQ (smoother.getCutoff(), 20.0);
    EXPECT_DOUBLE_EQ (smoother.getCoefficient(), 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 20.0 / 96000.0));
}

TEST (FeedbackDelayLine, DelaysByWholeSamples)
{
    juce::FeedbackDelayLine line;
    // The impulse must appear at sample 5 and nowhere else; the silence after it also shows that
    // feedback defaults to 0.
    line.setDelaySamples (5);

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (line.process (i == 0 ? 1.0 : 0.0), i == 5 ? 1.0 : 0.0) << i;
}

TEST (FeedbackDelayLine, FeedbackRepeatsTheEcho)
{
    juce::FeedbackDelayLine line;
    line.setDelaySamples (3);
    // Each trip round the loop halves the echo, giving 1, 0.5 and 0.25 at samples 3, 6 and 9.
    // Powers of two keep exact comparison possible.
    line.setFeedback (0.5);

    std::vector<double> out;
    for (int i = 0; i < 10; ++i)
        out.push_back (line.process (i == 0 ? 1.0 : 0.0));

    EXPECT_EQ (out[3], 1.0);
    EXPECT_EQ (out[6], 0.5);
    EXPECT_EQ (out[9], 0.25);
}

TEST (FeedbackDelayLine, DelayZeroPassesThroughAndDelaysAreClamped)
{
    juce::FeedbackDelayLine line (100);
    line.setDelaySamples (0);
    EXPECT_EQ (line.process (0.75), 0.75);

    line.setDelaySamples (1000);
    EXPECT_EQ (line.getDelaySamples(), 100);
    line.setDelaySamples (-4);
    EXPECT_EQ (line.getDelaySamples(), 0);

    // The longest delay is the whole buffer.
    line.setDelaySamples (100);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ (line.process (i == 0 ? 1.0 : 0.0), i == 100 ? 1.0 : 0.0) << i;
}

TEST (FeedbackDelayLine, ANewLengthStartsFromSilenceAndTheSameLengthKeepsTheEchoes)
{
    // setLength with the current length keeps the buffer and its echoes. A new length clamps the
    // delay to that length and clears the buffer, so the impulse written just before the resize
    // never comes back.
    juce::FeedbackDelayLine line (1000);
    line.setDelaySamples (800);
    line.process (1.0);

    // The same length: nothing is lost, the echo comes 800 samples after the impulse.
    line.setLength (1000);
    for (int i = 1; i < 800; ++i)
        ASSERT_EQ (line.process (0.0), 0.0) << i;
    EXPECT_EQ (line.process (0.0), 1.0);

    // A shorter line holds the delay to its length and starts from silence.
    line.process (1.0);
    line.setLength (300);
    EXPECT_EQ (line.getLength(), 300);
    EXPECT_EQ (line.getDelaySamples(), 300);

    for (int i = 0; i < 400; ++i)
        ASSERT_EQ (line.process (0.0), 0.0) << i;
}

TEST (FeedbackDelayLine, MillisecondsBecomeWholeSamplesAtTheStoredRate)
{
    juce::FeedbackDelayLine line;
    line.setSampleRate (48000);

    // Conversion at 48 kHz drops the fraction: 1.43 ms x 48 = 68.64 gives 68, 8.53 ms gives 409.44
    // and so 409, and 15 ms gives 720.
    for (const auto& [ms, samples] : { std::pair { 1.43, 68 }, std::pair { 8.53, 409 }, std::pair { 15.0, 720 } })
    {
        line.setDelayMs (ms);
        EXPECT_EQ (line.getDelaySamples(), samples) << ms;
    }

    // NaN falls back to a delay of 0.
    line.setDelayMs (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (line.getDelaySamples(), 0);
}
