/*
 * Tests VDQ::StereoFilterProcessor_V3 against JUCE's IIR designs. The block path goes through run,
 * which feeds processBlock in place in 512-sample chunks. The voice path goes either per sample
 * through voiceStep, or in runs through processVoiceSamples. DirectFormOne is the reference
 * filter: it runs JUCE coefficient objects in double. responseCases ties each type and order pair
 * to a magnitude reference and drives both the frequency-response and the voice-run suites.
 * Further tests cover ramp lengths, second-stage selection, order changes, stability near Nyquist,
 * zero and negative gains, reset, channel and transient modes, heap use and design intervals.
 */
#include "framework/dsp/StereoFilterProcessor_V3.h"
#include "framework/dsp/VDQFilterDesign.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using juce::FilterParameters;
using VDQ::StereoFilterProcessor_V3;
using Coefficients = juce::dsp::IIR::Coefficients<float>;

namespace
{

// Only these five fields are filled. dynamic, transientMode and channelMode keep FilterParameters'
// defaults unless a test sets them.
FilterParameters parametersFor (int type, int order, float frequency, float q = 0.707f, float gain = 1.0f)
{
    FilterParameters p;
    p.type = type;
    p.order = order;
    p.frequency = frequency;
    p.q = q;
    p.gain = gain;
    return p;
}

void prepare (StereoFilterProcessor_V3& filter, double rate, const FilterParameters& p, int channels = 2)
{
    // The parameters go in before prepare. The block size of 512 matches the chunk size run uses.
    filter.setParameters (p);
    filter.prepare (juce::dsp::ProcessSpec { rate, 512, (juce::uint32) channels });
}

/** Runs the buffer through the block's own per-block entry, in place. */
void run (StereoFilterProcessor_V3& filter, juce::AudioBuffer<float>& buffer)
{
    auto** data = const_cast<float**> (buffer.getArrayOfWritePointers());
    const auto channels = buffer.getNumChannels();

    // Chunks never exceed the 512 samples announced to prepare. The last chunk may be shorter.
    for (int start = 0; start < buffer.getNumSamples(); start += 512)
    {
        const auto n = std::min (512, buffer.getNumSamples() - start);
        // For a one-channel buffer the second pointer is null and channels is 1.
        float* offset[2] = { data[0] + start, channels > 1 ? data[1] + start : nullptr };
        filter.processBlock (offset, offset, n, channels, channels);
    }
}

/** The per-sample path of a voice. */
float voiceStep (StereoFilterProcessor_V3& filter, FilterParameters& p, float frequency, float x, int channel = 0)
{
    p.frequency = frequency;
    // setParameters must come before the dirty check, so that the new frequency is seen at this
    // sample.
    filter.setParameters (p);

    if (filter.needsCoefficientUpdate())
    {
        // An update followed by clearDirty is one design step. Running it only when needed mirrors
        // how a voice calls the filter.
        filter.updateCoefficients();
        filter.clearDirty();
    }

    return filter.processFilterSample (x, channel);
}

float measuredGainDecibels (int type, int order, double rate, float cutoff, float q, double probe, float gain = 1.0f)
{
    StereoFilterProcessor_V3 filter;
    prepare (filter, rate, parametersFor (type, order, cutoff, q, gain));

    // One second of a 0.5-amplitude sine on both channels.
    const auto length = (int) rate;
    auto buffer = brolk::test::sine (2, length, probe, rate, 0.5f);
    // The input level is measured on the same channel and span as the output, so the ratio is the
    // filter's gain at the probe frequency.
    const auto input = brolk::test::rms (buffer, 0, length / 2);
    run (filter, buffer);
    return juce::Decibels::gainToDecibels (brolk::test::rms (buffer, 0, length / 2) / input);
}

/** The filter form the stages run: direct form I summed in double, over a JUCE coefficient
    object of order 1 or 2. Like juce::dsp::IIR::Filter it starts from silence when the order
    of its coefficients changes. */
struct DirectFormOne
{
    float process (const Coefficients& coefficients, float input)
    {
        // JUCE stores normalised coefficients with a0 removed. Order 1 reads b0, b1, a1 from
        // c[0..2], and order 2 reads b0, b1, b2, a1, a2 from c[0..4].
        const auto* c = coefficients.getRawCoefficients();
        const auto order = (int) coefficients.getFilterOrder();

        // A change of order clears all four states before this sample is filtered.
        if (order != lastOrder)
        {
            x1 = x2 = y1 = y2 = 0.0;
            lastOrder = order;
        }

        const auto x = (double) input;
        // Products and sums are in double, and the state keeps the double result. Rounding to
        // float happens only on the returned value.
        const auto y = order == 1 ? (double) c[0] * x + (double) c[1] * x1 - (double) c[2] * y1
                                  : (double) c[0] * x + (double) c[1] * x1 + (double) c[2] * x2 - (double) c[3] * y1 - (double) c[4] * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return (float) y;
    }

    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    // Starts at 2, so the first first-order object also clears the (already zero) state.
    int lastOrder = 2;
};

// The product's six filter choices and the JUCE designs they must reproduce.
struct ResponseCase
{
    const char* name;
    int type, order;
    // Returns the linear magnitude at frequency. The 24 dB cases square one biquad because the
    // filter runs two identical stages. The 6 and 18 dB cases ignore q.
    std::function<double (double rate, float cutoff, float q, double frequency)> reference;
};

double magnitude (const Coefficients::Ptr& c, double frequency, double rate)
{
    return c->getMagnitudeForFrequency (frequency, rate);
}

std::ostream& operator<< (std::ostream& os, const ResponseCase& c) { return os << c.name; }

// In the 18 dB rows, a Butterworth biquad (Q = 1/√2 = 0.70710677) is multiplied by a first-order
// section of the same cutoff.
const ResponseCase responseCases[] = {
    { "LP12", 4, 1, [] (double sr, float fc, float q, double f) { return magnitude (Coefficients::makeLowPass (sr, fc, q), f, sr); } },
    { "LP24", 4, 3, [] (double sr, float fc, float q, double f) { return std::pow (magnitude (Coefficients::makeLowPass (sr, fc, q), f, sr), 2.0); } },
    { "HP12", 0, 1, [] (double sr, float fc, float q, double f) { return magnitude (Coefficients::makeHighPass (sr, fc, q), f, sr); } },
    { "HP24", 0, 3, [] (double sr, float fc, float q, double f) { return std::pow (magnitude (Coefficients::makeHighPass (sr, fc, q), f, sr), 2.0); } },
    { "BP12", 6, 0, [] (double sr, float fc, float q, double f) { return magnitude (Coefficients::makeBandPass (sr, fc, q), f, sr); } },
    { "BP24", 6, 3, [] (double sr, float fc, float q, double f) { return std::pow (magnitude (Coefficients::makeBandPass (sr, fc, q), f, sr), 2.0); } },
    { "LP6", 4, 0, [] (double sr, float fc, float, double f) { return magnitude (Coefficients::makeFirstOrderLowPass (sr, fc), f, sr); } },
    { "HP6", 0, 0, [] (double sr, float fc, float, double f) { return magnitude (Coefficients::makeFirstOrderHighPass (sr, fc), f, sr); } },
    { "LP18", 4, 2, [] (double sr, float fc, float, double f) { return magnitude (Coefficients::makeLowPass (sr, fc, 0.70710677f), f, sr) * magnitude (Coefficients::makeFirstOrderLowPass (sr, fc), f, sr); } },
    { "HP18", 0, 2, [] (double sr, float fc, float, double f) { return magnitude (Coefficients::makeHighPass (sr, fc, 0.70710677f), f, sr) * magnitude (Coefficients::makeFirstOrderHighPass (sr, fc), f, sr); } },
};

} // namespace

class FilterResponse : public ::testing::TestWithParam<ResponseCase>
{};

TEST_P (FilterResponse, GainAtTheCutoffAndAnOctaveAwayMatchesJuceDesigns)
{
    const auto& c = GetParam();

    // The 6 and 18 dB cases must also match at Q 2, since their references ignore q.
    for (const auto rate : { 44100.0, 48000.0 })
    {
        for (const auto q : { 0.707f, 2.0f })
        {
            const auto cutoff = 1000.0f;

            for (const auto probe : { 500.0, 1000.0, 2000.0 })
            {
                const auto expected = juce::Decibels::gainToDecibels (c.reference (rate, cutoff, q, probe));
                // The tolerance is 0.05 dB at the cutoff and an octave to either side.
                EXPECT_NEAR (measuredGainDecibels (c.type, c.order, rate, cutoff, q, probe), expected, 0.05)
                    << c.name << " at " << probe << " Hz, Q " << q << ", " << rate << " Hz";
            }
        }
    }
}

TEST_P (FilterResponse, VoicePathEqualsARebuildOfJuceCoefficientsEverySample)
{
    // A voice sweeps the cutoff every sample; the assigned coefficients must filter exactly as
    // new objects from JUCE's factories would. The reference runs stage by stage in the same
    // direct form with one coefficient object per stage design, as the factories hand them out.
    const auto& c = GetParam();
    const double rate = 44100.0;
    const float q = 1.2f;

    StereoFilterProcessor_V3 filter;
    // Q 1.2 is held while the cutoff moves.
    auto p = parametersFor (c.type, c.order, 300.0f, q);
    // The filter's ramp is 10 ms.
    filter.setRampLength (0.01f);
    prepare (filter, rate, p);

    juce::LinearSmoothedValue<float> smoother (300.0f);
    // The reference smoother gets the same 10 ms. 0.01f widened to double gives floor (441 ×
    // 0.9999…) = 440 steps at 44100 Hz, as the filter does.
    smoother.reset (rate, 0.01f);

    using Make = juce::dsp::IIR::ArrayCoefficients<float>;
    const bool twoStages = c.order == 3 || c.order == 2;
    DirectFormOne reference1, reference2;
    Coefficients::Ptr coefficients1, coefficients2;

    const auto noise = brolk::test::noise (1, 8192, 7);

    for (int i = 0; i < noise.getNumSamples(); ++i)
    {
        // An exponential sweep of six octaves, from 300 Hz towards 19200 Hz, over 8192 samples.
        const auto target = 300.0f * std::pow (2.0f, 6.0f * (float) i / (float) noise.getNumSamples());
        smoother.setTargetValue (target);
        // The reference designs at the smoothed value, limited to 20 Hz…20 kHz.
        const auto f = juce::jlimit (20.0f, 20000.0f, smoother.getNextValue());

        std::array<float, 6> first {}, second {};
        bool firstOrder1 = false, firstOrder2 = false;

        // clang-format off
        switch (c.type * 10 + c.order)
        {
            case 41: first = Make::makeLowPass (rate, f, q); break;
            // Both stages of a 24 dB filter use one and the same design.
            case 43: first = second = Make::makeLowPass (rate, f, q); break;
            case 1:  first = Make::makeHighPass (rate, f, q); break;
            case 3:  first = second = Make::makeHighPass (rate, f, q); break;
            case 60: first = Make::makeBandPass (rate, f, q); break;
            case 63: first = second = Make::makeBandPass (rate, f, q); break;
            // First-order stages build their object straight from the two-pole array. This skips
            // the biquad object below, so its order change reaches DirectFormOne.
            case 40: { auto a = Make::makeFirstOrderLowPass (rate, f); coefficients1 = new Coefficients (a); firstOrder1 = true; break; }
            case 0:  { auto a = Make::makeFirstOrderHighPass (rate, f); coefficients1 = new Coefficients (a); firstOrder1 = true; break; }
            case 42:
            case 2:
            {
                // The in-place Butterworth of stage 1 equals the filter's own; stage 2 is JUCE's.
                first = c.type == 4 ? VDQ::FilterDesign::butterworthLowPass (f, rate) : VDQ::FilterDesign::butterworthHighPass (f, rate);
                // For 18 dB, stage 2 is JUCE's first-order design at the same cutoff.
                auto a = c.type == 4 ? Make::makeFirstOrderLowPass (rate, f) : Make::makeFirstOrderHighPass (rate, f);
                coefficients2 = new Coefficients (a);
                firstOrder2 = true;
                break;
            }
            default: FAIL();
        }
        // clang-format on

        if (! firstOrder1)
            coefficients1 = new Coefficients (first);

        // twoStages holds only for orders 2 and 3.
        if (twoStages && ! firstOrder2)
            coefficients2 = new Coefficients (second);

        auto expected = reference1.process (*coefficients1, noise.getSample (0, i));
        if (twoStages)
            expected = reference2.process (*coefficients2, expected);

        // The filter receives the raw target, not the smoothed f, so its own smoothing must
        // produce exactly the reference's frequency. ASSERT_EQ requires bit-identical output and
        // stops at the first mismatch.
        ASSERT_EQ (voiceStep (filter, p, target, noise.getSample (0, i)), expected) << c.name << " sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Types, FilterResponse, ::testing::ValuesIn (responseCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

namespace
{
struct RampCase
{
    double rate;
    float seconds;
    // steps = floor (rate × (double) seconds). 0.05f widens to slightly above 0.05, giving 2205
    // and 2400. 0.01f widens to slightly below 0.01, giving 440, 479 and 959.
    int steps;
};

class FilterSmoothing : public ::testing::TestWithParam<RampCase>
{};
} // namespace

TEST_P (FilterSmoothing, AFrequencyChangeRampsOverTheFloorOfRampTimesRate)
{
    const auto [rate, seconds, steps] = GetParam();

    StereoFilterProcessor_V3 filter;
    auto p = parametersFor (4, 1, 1000.0f);
    filter.setRampLength (seconds);
    prepare (filter, rate, p);
    // The first design is consumed here, so nothing is pending before the frequency changes.
    filter.updateCoefficients();
    EXPECT_FALSE (filter.needsCoefficientUpdate());

    p.frequency = 2000.0f;
    filter.setParameters (p);

    int updates = 0;
    // The ramp is linear in hertz. After steps / 2 updates, the cutoff is 1000 + 1000 × (steps /
    // 2) / steps.
    const auto halfway = Coefficients::makeLowPass (rate, 1000.0f + 1000.0f * (float) (steps / 2) / (float) steps, 0.707f);

    // The cap ends the loop if the update flag never clears.
    while (filter.needsCoefficientUpdate() && updates < 100000)
    {
        filter.updateCoefficients();

        // Each updateCoefficients call is one ramp step, so the update count is the ramp length.
        if (++updates == steps / 2)
        {
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR (filter.getStageCoefficients (0).coefficients[k], halfway->coefficients[k], 1.0e-5f);
        }
    }

    EXPECT_EQ (updates, steps);

    const auto end = Coefficients::makeLowPass (rate, 2000.0f, 0.707f);
    // The last step lands exactly on the design for 2000 Hz, not merely near it.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (filter.getStageCoefficients (0).coefficients[k], end->coefficients[k]);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Rates, FilterSmoothing,
                          ::testing::Values (RampCase { 44100.0, 0.05f, 2205 }, RampCase { 48000.0, 0.05f, 2400 },
                                             RampCase { 44100.0, 0.01f, 440 }, RampCase { 48000.0, 0.01f, 479 },
                                             RampCase { 96000.0, 0.01f, 959 }),
                          [] (const auto& row)
                          { return "Rate" + brolk::test::numberName (row.param.rate) + "Ramp" + brolk::test::numberName (row.param.seconds) + "Seconds"; });
// clang-format on

TEST (StereoFilterProcessor_V3, DefaultBlockIsAUnityBell)
{
    StereoFilterProcessor_V3 filter;
    // No parameters are set, so the defaults are tested. Their output must follow the input within
    // 1e-5.
    filter.prepare (juce::dsp::ProcessSpec { 48000.0, 512, 2 });

    auto buffer = brolk::test::noise (2, 4096, 3);
    const auto input = buffer;
    run (filter, buffer);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_NEAR (buffer.getSample (ch, i), input.getSample (ch, i), 1.0e-5f);
}

TEST (StereoFilterProcessor_V3, StagesRunOnlyForTwoStageSettings)
{
    StereoFilterProcessor_V3 filter;
    const std::array<std::pair<int, int>, 6> twoStage { { { 0, 2 }, { 0, 3 }, { 4, 2 }, { 4, 3 }, { 6, 2 }, { 6, 3 } } };

    for (int type = 0; type <= 6; ++type)
    {
        for (int order = 0; order <= 3; ++order)
        {
            // setParameters alone, without prepare, decides whether the second stage runs.
            filter.setParameters (parametersFor (type, order, 1000.0f));
            const auto expected = std::find (twoStage.begin(), twoStage.end(), std::make_pair (type, order)) != twoStage.end();
            // True only for orders 2 and 3 of types 0, 4 and 6.
            EXPECT_EQ (filter.runsSecondStage(), expected) << type << "/" << order;
        }
    }
}

TEST (StereoFilterProcessor_V3, BandPassThatKeepsItsStagesStartsAsPassThrough)
{
    for (const auto order : { 1, 2 })
    {
        StereoFilterProcessor_V3 filter;
        // Band-pass with order 1 or 2, which responseCases never uses.
        prepare (filter, 48000.0, parametersFor (6, order, 1000.0f));

        auto buffer = brolk::test::noise (2, 2048, 5);
        const auto input = buffer;
        run (filter, buffer);

        // The output must equal the input bit for bit.
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i)) << order;
    }
}

TEST (StereoFilterProcessor_V3, ChangingBetweenFirstAndSecondOrderRestartsTheStageLikeJuce)
{
    // juce::dsp::IIR::Filter clears its state when its coefficient order changes; the
    // fixed-order stages reproduce that.
    const double rate = 48000.0;
    StereoFilterProcessor_V3 filter;
    auto p = parametersFor (4, 0, 800.0f);
    prepare (filter, rate, p);

    DirectFormOne reference;
    auto coefficients = Coefficients::makeFirstOrderLowPass (rate, 800.0f);
    const auto noise = brolk::test::noise (1, 3000, 11);

    for (int i = 0; i < noise.getNumSamples(); ++i)
    {
        if (i == 1000 || i == 2000)
        {
            // Switches to order 1 at sample 1000 and back to order 0 at 2000. The reference object
            // changes order at the same samples, so its state clears there too.
            p.order = i == 1000 ? 1 : 0;
            coefficients = p.order == 1 ? Coefficients::makeLowPass (rate, 800.0f, 0.707f)
                                        : Coefficients::makeFirstOrderLowPass (rate, 800.0f);
        }

        const auto x = noise.getSample (0, i);
        // Exact equality across both switches shows the stages clear their state exactly when the
        // reference does.
        ASSERT_EQ (voiceStep (filter, p, 800.0f, x), reference.process (*coefficients, x)) << i;
    }
}

TEST (StereoFilterProcessor_V3, CutoffAtTwentyKilohertzStaysStableAt32Kilohertz)
{
    // At 32 kHz, a 20 kHz cutoff lies above Nyquist (16 kHz). Each type and order pair, gain 2
    // included, must stay finite with a peak below 8.
    for (const auto& [type, order] : { std::pair { 4, 1 }, { 4, 3 }, { 4, 2 }, { 4, 0 }, { 0, 1 }, { 0, 3 }, { 6, 0 }, { 6, 3 }, { 2, 0 } })
    {
        StereoFilterProcessor_V3 filter;
        prepare (filter, 32000.0, parametersFor (type, order, 20000.0f, 0.707f, 2.0f));

        auto buffer = brolk::test::noise (2, 32000, 9);
        run (filter, buffer);

        EXPECT_TRUE (brolk::test::allFinite (buffer)) << type << "/" << order;
        EXPECT_LT (buffer.getMagnitude (0, buffer.getNumSamples()), 8.0f) << type << "/" << order;
    }

    // The clamp is 0.45 x rate: a low-pass there still passes a tone well below it.
    EXPECT_NEAR (measuredGainDecibels (4, 1, 32000.0, 20000.0f, 0.707f, 1000.0), 0.0, 0.1);
}

TEST (StereoFilterProcessor_V3, GainsOfZeroOrLessGiveFiniteCoefficients)
{
    // Types 1, 2, 3 and 5 at gain 0 and −1, where a level in decibels of the gain would not be
    // finite.
    for (const auto type : { 1, 2, 3, 5 })
    {
        for (const auto gain : { 0.0f, -1.0f })
        {
            StereoFilterProcessor_V3 filter;
            prepare (filter, 48000.0, parametersFor (type, 0, 1000.0f, 1.0f, gain));
            // Forces a design, so both stages' coefficients can be checked whether or not the
            // second one runs.
            filter.updateCoefficients();

            for (const auto stage : { 0, 1 })
                for (int k = 0; k < 5; ++k)
                    EXPECT_TRUE (std::isfinite (filter.getStageCoefficients (stage).coefficients[k])) << type << " " << gain;

            auto buffer = brolk::test::sine (2, 4800, 1000.0, 48000.0);
            run (filter, buffer);
            EXPECT_TRUE (brolk::test::allFinite (buffer));
        }
    }

    // A bell at the smallest gain still cuts deeply at its centre.
    EXPECT_LT (measuredGainDecibels (2, 0, 48000.0, 1000.0f, 1.0f, 1000.0, 0.0f), -60.0);
}

TEST (StereoFilterProcessor_V3, ResetClearsEveryStageThatRuns)
{
    // LP24 with Q 4 rings long, so state left in any stage would show as sound in the silent
    // block.
    auto p = parametersFor (4, 3, 500.0f, 4.0f);

    for (const auto setup : { 0, 1, 2 })
    {
        // Setups 0, 1 and 2 are plain, dynamic and transientMode 2, so each mode's extra state is
        // reset as well.
        p.dynamic = setup == 1;
        p.transientMode = setup == 2 ? 2 : 0;

        StereoFilterProcessor_V3 filter;
        prepare (filter, 48000.0, p);

        auto buffer = brolk::test::noise (2, 4096, 13);
        run (filter, buffer);
        filter.reset();

        juce::AudioBuffer<float> silence (2, 512);
        silence.clear();
        run (filter, silence);
        // Silence in must give exactly zero out.
        EXPECT_EQ (silence.getMagnitude (0, 512), 0.0f) << setup;
    }
}

// Mid and side act on the sum and difference: a mono signal has no side, an inverted pair
// no mid, so the untouched part passes and the selected part is filtered.
struct ChannelModeCase
{
    const char* name;
    int mode;
    bool inverted; // right = -left instead of right = left
    // Which outputs must come out about 40 dB down. The others must pass within 0.01 dB.
    bool filtersLeft, filtersRight;
};

class FilterChannelModes : public ::testing::TestWithParam<ChannelModeCase>
{};

TEST_P (FilterChannelModes, FilterExactlyTheSelectedPart)
{
    const auto& c = GetParam();
    const double rate = 48000.0;
    const auto length = 9600;

    auto p = parametersFor (4, 1, 300.0f);
    p.channelMode = c.mode;

    StereoFilterProcessor_V3 filter;
    prepare (filter, rate, p);

    // With a mono pair, mid holds all of the tone and side holds none.
    auto buffer = brolk::test::sine (2, length, 3000.0, rate, 0.5f);
    // Inverting the right channel gives the opposite: all side and no mid.
    if (c.inverted)
        buffer.applyGain (1, 0, length, -1.0f);

    run (filter, buffer);

    // A 12 dB/oct low-pass at 300 Hz takes 3 kHz down by about 40 dB.
    const auto level = [&] (int ch) { return juce::Decibels::gainToDecibels (brolk::test::rms (buffer, ch, length / 2) / (0.5f / std::sqrt (2.0f))); };

    EXPECT_LT (level (0), c.filtersLeft ? -35.0f : 0.01f) << c.name;
    EXPECT_GT (level (0), c.filtersLeft ? -45.0f : -0.01f) << c.name;
    EXPECT_LT (level (1), c.filtersRight ? -35.0f : 0.01f) << c.name;
    EXPECT_GT (level (1), c.filtersRight ? -45.0f : -0.01f) << c.name;
}

// Mode 5 matches no listed mode and leaves both channels untouched.
INSTANTIATE_TEST_SUITE_P (Modes, FilterChannelModes,
                          ::testing::Values (ChannelModeCase { "Both", 0, false, true, true },
                                             ChannelModeCase { "Left", 1, false, true, false },
                                             ChannelModeCase { "Right", 2, false, false, true },
                                             ChannelModeCase { "MidOfMono", 3, false, true, true },
                                             ChannelModeCase { "MidOfInverted", 3, true, false, false },
                                             ChannelModeCase { "SideOfMono", 4, false, false, false },
                                             ChannelModeCase { "SideOfInverted", 4, true, true, true },
                                             ChannelModeCase { "Unknown", 5, false, false, false }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (StereoFilterProcessor_V3, OneChannelBuffersTouchOnlyTheirChannel)
{
    const double rate = 48000.0;

    // With one channel, modes 0, 1, 3 and 4 filter that channel, while modes 2 and 5 leave it as
    // it was.
    for (const auto& [mode, filtered] : { std::pair { 0, true }, { 1, true }, { 2, false }, { 3, true }, { 4, true }, { 5, false } })
    {
        auto p = parametersFor (4, 1, 300.0f);
        p.channelMode = mode;

        StereoFilterProcessor_V3 filter;
        prepare (filter, rate, p, 1);

        auto buffer = brolk::test::sine (1, 9600, 3000.0, rate, 0.5f);
        run (filter, buffer);

        const auto level = juce::Decibels::gainToDecibels (brolk::test::rms (buffer, 0, 4800) / (0.5f / std::sqrt (2.0f)));

        if (filtered)
        {
            EXPECT_LT (level, -35.0f) << mode;
        }
        else
        {
            EXPECT_NEAR (level, 0.0f, 0.01f) << mode;
        }
    }
}

TEST (StereoFilterProcessor_V3, TransientSplitFiltersOnlyItsPart)
{
    // A steady tone is mostly sustain once the followers settle (their ripple on the squared
    // tone still counts a small share as transient). A tone that starts from silence is all
    // transient at its onset.
    const double rate = 48000.0;
    const auto length = 96000;
    const auto fullScale = 0.5f / std::sqrt (2.0f);

    std::array<float, 3> steady {}, onset {};

    for (const auto mode : { 0, 1, 2 })
    {
        auto p = parametersFor (4, 1, 300.0f);
        // Mode 0 filters everything, mode 1 the transient part, and mode 2 the sustain part.
        p.transientMode = mode;

        StereoFilterProcessor_V3 filter;
        prepare (filter, rate, p);

        auto buffer = brolk::test::sine (2, length, 3000.0, rate, 0.5f);
        run (filter, buffer);

        // The onset window is the first 48 samples, 1 ms at 48 kHz. The steady window is the last
        // 4800 samples.
        onset[(size_t) mode] = juce::Decibels::gainToDecibels (brolk::test::rms (buffer, 0, 0, 48) / fullScale);
        steady[(size_t) mode] = juce::Decibels::gainToDecibels (brolk::test::rms (buffer, 0, length - 4800) / fullScale);
    }

    // clang-format off
    EXPECT_LT (steady[0], -35.0f);                  // the whole tone filtered
    EXPECT_NEAR (steady[1], 0.0f, 2.0f);            // transients filtered: the tone passes
    EXPECT_LT (steady[2], -12.0f);                  // sustain filtered: the tone mostly goes
    EXPECT_LT (steady[2], steady[1] - 12.0f);

    // At the onset, filtering transients removes at least 6 dB more than filtering sustain.
    EXPECT_LT (onset[1], onset[2] - 6.0f);          // the onset is transient
    // clang-format on
    EXPECT_NEAR (onset[2], 0.0f, 1.0f);
}

TEST (StereoFilterProcessor_V3, NoHeapAllocationWhileProcessingAfterPrepare)
{
    const double rate = 44100.0;
    StereoFilterProcessor_V3 filter;
    auto p = parametersFor (4, 1, 20000.0f);
    filter.setRampLength (0.01f);
    prepare (filter, rate, p);

    // The stage data addresses are taken after prepare and compared at the end, because allocation
    // by JUCE's coefficient arrays escapes the counter.
    const float* stageData[2] = { filter.getStageCoefficients (0).getRawCoefficients(),
                                  filter.getStageCoefficients (1).getRawCoefficients() };

    auto buffer = brolk::test::noise (2, 512, 17);
    // Ten type and order pairs cover every order of low-pass and high-pass, both band-pass orders,
    // and types 2 and 5.
    const std::array<std::pair<int, int>, 10> settings { { { 4, 1 }, { 4, 3 }, { 0, 1 }, { 0, 3 }, { 6, 0 }, { 6, 3 }, { 4, 0 }, { 4, 2 }, { 2, 0 }, { 5, 0 } } };

    brolk::test::AllocationCounter counter;

    for (const auto& [type, order] : settings)
    {
        p.type = type;
        p.order = order;

        // The voice path with a moving cutoff...
        for (int i = 0; i < 4410; ++i)
            for (int ch = 1; ch >= 0; --ch)
                voiceStep (filter, p, 200.0f + (float) (i % 800) * 20.0f, buffer.getSample (ch, i % 512), ch);

        // ...and the block path through every mode.
        for (const auto setup : { 0, 1, 2, 3 })
        {
            // Setups 0 to 3 are plain, dynamic with gain 0.25, transientMode 1, and channelMode 3.
            p.dynamic = setup == 1;
            p.transientMode = setup == 2 ? 1 : 0;
            p.channelMode = setup == 3 ? 3 : 0;
            p.gain = setup == 1 ? 0.25f : 1.0f;
            filter.setParameters (p);
            run (filter, buffer);
        }

        p.dynamic = false;
        p.transientMode = 0;
        p.channelMode = 0;
        // Each setting starts from cleared state and from plain mode.
        filter.reset();
    }

    EXPECT_EQ (counter.count(), 0u);

    // JUCE's coefficient arrays grow with malloc, which the counter does not see: the
    // coefficient storage must still be where prepare left it.
    EXPECT_EQ (filter.getStageCoefficients (0).getRawCoefficients(), stageData[0]);
    EXPECT_EQ (filter.getStageCoefficients (1).getRawCoefficients(), stageData[1]);
    EXPECT_TRUE (brolk::test::allFinite (buffer));
}

//==============================================================================
// The voice's run of frames does what the per-sample steps do, bit for bit, whether the cutoff
// stands still (fixed coefficients) or moves, at every design interval.

namespace
{
/** A cutoff that stands, sweeps up and stands again, and a stereo noise to filter. */
struct VoiceMaterial
{
    // 6000 noise samples at 48 kHz: 400 Hz for 1500 samples, then a rise of four octaves to 6400
    // Hz over 2500 samples, then 6400 Hz to the end.
    VoiceMaterial()
        : noise (brolk::test::noise (2, 6000, 23))
    {
        for (int i = 0; i < noise.getNumSamples(); ++i)
            frequencies.push_back (i < 1500 ? 400.0f : (i < 4000 ? 400.0f * std::pow (2.0f, 4.0f * (float) (i - 1500) / 2500.0f) : 6400.0f));
    }

    juce::AudioBuffer<float> noise;
    std::vector<float> frequencies;
};

/** A new Q and gain handed over at one frame of the sweep (none when change is empty), so that
    they move together with the cutoff for a while. */
struct MidSweepChange
{
    // −1 never equals a sample index, so a default change does nothing.
    int frame = -1;
    float q = 0.707f, gain = 1.0f;
};

juce::AudioBuffer<float> voiceSampleBySample (const ResponseCase& c, int interval, const VoiceMaterial& material, MidSweepChange change = {})
{
    StereoFilterProcessor_V3 filter;
    filter.setDesignInterval (interval);
    filter.setRampLength (0.01f); // as a voice's
    // Q 3 makes the sweep resonant.
    prepare (filter, 48000.0, parametersFor (c.type, c.order, material.frequencies[0], 3.0f));

    auto out = material.noise;

    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        if (i == change.frame)
            filter.setParameters (parametersFor (c.type, c.order, material.frequencies[(size_t) i], change.q, change.gain));

        filter.setFrequencyTarget (material.frequencies[(size_t) i]);

        if (filter.needsCoefficientUpdate())
        {
            filter.updateCoefficients();
            filter.clearDirty();
        }

        // Channel 1 goes before channel 0, the same order as voiceStep callers.
        out.setSample (1, i, filter.processFilterSample (out.getSample (1, i), 1));
        out.setSample (0, i, filter.processFilterSample (out.getSample (0, i), 0));
    }

    return out;
}

juce::AudioBuffer<float> voiceInRuns (const ResponseCase& c, int interval, const VoiceMaterial& material, MidSweepChange change = {})
{
    StereoFilterProcessor_V3 filter;
    filter.setDesignInterval (interval);
    filter.setRampLength (0.01f); // as a voice's
    prepare (filter, 48000.0, parametersFor (c.type, c.order, material.frequencies[0], 3.0f));

    auto out = material.noise;
    // Uneven run lengths place run boundaries at many offsets within the design intervals.
    const int runs[] = { 64, 1, 37, 200, 13 };

    for (int start = 0, r = 0; start < out.getNumSamples(); ++r)
    {
        auto n = std::min (runs[r % 5], out.getNumSamples() - start);

        if (start == change.frame)
            filter.setParameters (parametersFor (c.type, c.order, material.frequencies[(size_t) start], change.q, change.gain));
        else if (start < change.frame)
            n = std::min (n, change.frame - start);

        // processVoiceSamples takes one target frequency per sample and both channels for n
        // samples.
        filter.processVoiceSamples (material.frequencies.data() + start, out.getWritePointer (0, start), out.getWritePointer (1, start), n);
        start += n;
    }

    return out;
}
} // namespace

class FilterVoiceRuns : public ::testing::TestWithParam<ResponseCase>
{};

TEST_P (FilterVoiceRuns, EqualTheSampleBySampleStepsAtEveryDesignInterval)
{
    const VoiceMaterial material;

    for (const auto interval : { 1, 16, 64 })
    {
        const auto expected = voiceSampleBySample (GetParam(), interval, material);
        const auto actual = voiceInRuns (GetParam(), interval, material);

        // At every interval, runs and single steps must agree bit for bit.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "interval " << interval << ", channel " << ch << ", sample " << i;
    }
}

TEST_P (FilterVoiceRuns, EqualTheSampleBySampleStepsWhileTheQAndGainMoveWithTheCutoff)
{
    // A new resonance (and, for the shelves and the bell, gain) in the middle of the sweep:
    // the walks that follow step all three settings, not the cutoff alone.
    const VoiceMaterial material;
    // Q 1.1 and gain 0.3 arrive at sample 2000, in the middle of the rise.
    const MidSweepChange change { 2000, 1.1f, 0.3f };

    for (const auto interval : { 1, 16, 64 })
    {
        const auto expected = voiceSampleBySample (GetParam(), interval, material, change);
        const auto actual = voiceInRuns (GetParam(), interval, material, change);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "interval " << interval << ", channel " << ch << ", sample " << i;
    }
}

TEST_P (FilterVoiceRuns, ADesignIntervalFollowsTheSweepCloselyAndComesToRestOnTheExactDesign)
{
    // Coefficients that move in straight lines between designs 16 or 64 samples apart (each made
    // for where the cutoff will be when the line reaches it) filter a fast, resonant sweep of four
    // octaves in 50 ms much as designs at every sample do: the difference lies 40 dB or more
    // below the signal.
    const VoiceMaterial material;
    // Interval 1, a design at every sample, is the reference.
    const auto exact = voiceSampleBySample (GetParam(), 1, material);

    for (const auto interval : { 16, 64 })
    {
        const auto interpolated = voiceSampleBySample (GetParam(), interval, material);
        double difference = 0.0, signal = 0.0;

        for (int i = 0; i < exact.getNumSamples(); ++i)
        {
            const auto e = (double) exact.getSample (0, i);
            difference += (e - (double) interpolated.getSample (0, i)) * (e - (double) interpolated.getSample (0, i));
            signal += e * e;
        }

        EXPECT_TRUE (brolk::test::allFinite (interpolated));
        // The error energy must lie at least 40 dB below the signal energy.
        EXPECT_LT (10.0 * std::log10 (difference / signal), -40.0) << GetParam().name << ", interval " << interval;

        // Standing again, both run the very same design: the last samples agree once the states
        // have forgotten the sweep.
        for (int i = exact.getNumSamples() - 200; i < exact.getNumSamples(); ++i)
            EXPECT_NEAR (interpolated.getSample (0, i), exact.getSample (0, i), 1.0e-4f) << GetParam().name << ", interval " << interval << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Types, FilterVoiceRuns, ::testing::ValuesIn (responseCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (FilterDesignInterval, TheCoefficientsLandExactlyOnTheDesignOfTheFinalCutoff)
{
    const double rate = 48000.0;

    for (const auto interval : { 2, 16, 33, 64 })
    {
        StereoFilterProcessor_V3 filter;
        filter.setDesignInterval (interval);
        filter.setRampLength (0.01f);
        // LP24 with Q 2, driven from 300 Hz to 5000 Hz.
        auto p = parametersFor (4, 3, 300.0f, 2.0f);
        prepare (filter, rate, p);
        filter.updateCoefficients();

        int updates = 0;
        filter.setFrequencyTarget (5000.0f);

        while (filter.needsCoefficientUpdate() && updates < 10000)
        {
            filter.updateCoefficients();
            ++updates;
        }

        // The 10 ms ramp, then at most two intervals to catch up.
        EXPECT_GE (updates, 479) << interval;
        // The lower bound, 479, is the 10 ms ramp at 48 kHz. At most two intervals more may
        // follow.
        EXPECT_LE (updates, 479 + 2 * interval) << interval;

        const auto expected = Coefficients::makeLowPass (rate, 5000.0f, 2.0f);

        for (const auto stage : { 0, 1 })
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ (filter.getStageCoefficients (stage).coefficients[k], expected->coefficients[k]) << interval << " stage " << stage;
    }
}

TEST (FilterDesignInterval, ANewSettingIsDesignedAtOnce)
{
    // Only the smoothed moves go in steps: a new type (or the first design) is there at the
    // next update.
    StereoFilterProcessor_V3 filter;
    filter.setDesignInterval (16);
    prepare (filter, 48000.0, parametersFor (4, 1, 1000.0f, 0.707f));
    filter.updateCoefficients();

    // The type changes from low-pass (4) to high-pass (0), and interval 16 does not delay it.
    filter.setParameters (parametersFor (0, 1, 1000.0f, 0.707f));
    filter.updateCoefficients();

    const auto expected = Coefficients::makeHighPass (48000.0, 1000.0f, 0.707f);

    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (filter.getStageCoefficients (0).coefficients[k], expected->coefficients[k]);
}
