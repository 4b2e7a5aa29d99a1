/*
 * Measures the compressor's gain against expected decibel figures. Signals from the test helpers
 * or a factory 808 sample go through compress(), which feeds processBlock in blocks, and the
 * output level is then compared with the input level. A parameterised table covers the static
 * curve: ratio, threshold, amount, make-up and knee. Other cases cover a sine's settled gain, mono
 * against doubled stereo, sidechain filters and rate changes, keyed input, bypass, adaptive and
 * program-dependent release, and processing without allocation.
 */
#include "framework/dsp/VDQCompressor.h"
#include "support/AllocationCounter.h"
#include "support/TestSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Every test runs at 44.1 kHz, and several use (int) rate as a sample count, meaning one second of
// signal.
constexpr double rate = 44100.0;

// Converts linear amplitude to dB as 20 log10 g, so 0.5 gives about -6.02 dB and 0 gives negative
// infinity.
float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}

/** The factory 808, mono, as a test signal of real material. */
juce::AudioBuffer<float> load808()
{
    const juce::File file (juce::String (BROLK_FACTORY_CONTENT) + "/Samples/Factory/808s - Long/Vornalis - 808 Halves (C).wav");
    juce::WavAudioFormat wav;
    // release() hands the stream to the reader, and true asks JUCE to delete it if opening fails.
    // The result is null for a missing or unreadable file.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    // A missing file gives an empty one-channel buffer rather than a crash; the mono-versus-stereo
    // test asserts the length before relying on it.
    juce::AudioBuffer<float> buffer (1, reader != nullptr ? (int) reader->lengthInSamples : 0);
    if (reader != nullptr)
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return buffer;
}

/** Runs the signal through the compressor in blocks; returns the result. */
juce::AudioBuffer<float> compress (juce::VDQCompressor& compressor, juce::AudioBuffer<float> signal, int blockSize = 512)
{
    // Each pass hands processBlock pointers offset to the block start, and the last block is
    // shorter when the length is not a multiple of the block size. The signal is taken by value,
    // so the caller's buffer stays untouched.
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, signal.getNumSamples() - start);
        // For a mono buffer the second pointer is null; processBlock also receives the channel
        // count.
        float* channels[2] { signal.getWritePointer (0, start), signal.getNumChannels() > 1 ? signal.getWritePointer (1, start) : nullptr };
        compressor.processBlock (channels, n, signal.getNumChannels());
    }

    return signal;
}

//==============================================================================
struct SteadyStateCase
{
    const char* name;
    // clang-format off
    float level;        // DC input
    float threshold;    // dB
    float ratio;        // the output's share of the overshoot
    // clang-format on
    std::function<void (juce::VDQCompressor&)> setUp;
    // This is the expected change at the last sample, in dB relative to the input. A ratio r keeps
    // r of the overshoot, so the change is (r - 1) x overshoot: r = 0.25 gives -0.75 x overshoot.
    float expectedDb;
};

std::ostream& operator<< (std::ostream& out, const SteadyStateCase& c) { return out << c.name; }

class VDQCompressorSteadyState : public ::testing::TestWithParam<SteadyStateCase>
{};

// Gives the level above the threshold in dB: 0.5 against -20 dB is about -6.02 + 20 = 13.98 dB, so
// FourToOne expects about -10.49 dB.
float overshoot (float level, float threshold)
{
    return decibels (level) - threshold;
}
} // namespace

TEST_P (VDQCompressorSteadyState, ReducesTheOvershootByTheRatio)
{
    const auto& c = GetParam();
    juce::VDQCompressor compressor;
    compressor.setSampleRate (rate);
    compressor.setThreshold (c.threshold);
    compressor.setRatio (c.ratio);
    if (c.setUp)
        c.setUp (compressor);

    // Two seconds of two-channel DC let the detector settle, so the last sample shows the static
    // curve alone.
    const auto out = compress (compressor, brolk::test::dc (2, (int) rate * 2, c.level));

    const auto last = out.getNumSamples() - 1;
    // Some rows traced: TwoToOneAtFullScale has a 12 dB overshoot and keeps half of it, giving -6
    // dB. AutomaticMakeUp expects 0.75 x 20 x 0.5 x 2 = 15 dB. AWideKneeIsHalfWayInsideIt puts
    // 0.1, which is -20 dB, exactly at the threshold inside a 12 dB knee, giving -(36 / 24) x 0.75
    // = -1.125 dB.
    EXPECT_NEAR (decibels (out.getSample (0, last) / c.level), c.expectedDb, 0.01f);
    // Both channels must receive the same gain.
    EXPECT_EQ (out.getSample (0, last), out.getSample (1, last));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, VDQCompressorSteadyState,
    ::testing::Values (
        SteadyStateCase { "FourToOne", 0.5f, -20.0f, 0.25f, {}, -0.75f * overshoot (0.5f, -20.0f) },
        SteadyStateCase { "TwoToOneAtFullScale", 1.0f, -12.0f, 0.5f, {}, -6.0f },
        SteadyStateCase { "OneToOneLeavesTheLevel", 0.5f, -20.0f, 1.0f, {}, 0.0f },
        SteadyStateCase { "BelowTheThresholdLeavesTheLevel", 0.05f, -20.0f, 0.25f, {}, 0.0f },
        SteadyStateCase { "HalfTheAmountInPercentHalvesTheChange", 1.0f, -12.0f, 0.5f,
                          [] (juce::VDQCompressor& c) { c.setAmountPercent (50.0f); }, -3.0f },
        SteadyStateCase { "AmountLimitsTheChangeTo24dB", 1.0f, -40.0f, 1.0f,
                          [] (juce::VDQCompressor& c) { c.setAmount (1.0f); }, -24.0f },
        SteadyStateCase { "AmountSetsTheRatio", 0.5f, -10.0f, 1.0f,
                          [] (juce::VDQCompressor& c) { c.setAmount (0.5f); }, -0.495f * overshoot (0.5f, -10.0f) },
        SteadyStateCase { "ManualMakeUpAddsTheThreshold", 0.05f, -12.0f, 0.25f,
                          [] (juce::VDQCompressor& c) { c.setMakeupGain (true, true); }, 12.0f },
        SteadyStateCase { "AutomaticMakeUpAddsHalfTheReductionAtFullScale", 0.05f, -20.0f, 0.25f,
                          [] (juce::VDQCompressor& c) { c.setMakeupGain (true, false, 2.0f); }, 0.75f * 20.0f * 0.5f * 2.0f },
        SteadyStateCase { "AWideKneeAppliesTheRatioAboveIt", 0.5f, -20.0f, 0.25f,
                          [] (juce::VDQCompressor& c) { c.setKneeWidth (6.0f); }, -0.75f * overshoot (0.5f, -20.0f) },
        SteadyStateCase { "AWideKneeIsHalfWayInsideIt", 0.1f, -20.0f, 0.25f,
                          [] (juce::VDQCompressor& c) { c.setKneeWidth (12.0f); }, -(6.0f * 6.0f) / 24.0f * 0.75f }),
    [] (const ::testing::TestParamInfo<SteadyStateCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (VDQCompressor, ASineSettlesAtTheReductionOfItsPeak)
{
    juce::VDQCompressor compressor;
    compressor.setSampleRate (rate);
    compressor.setThreshold (-20.0f);
    compressor.setRatio (0.25f);
    compressor.setAttackMs (1.0f);
    // A 1000 ms release barely recovers between the 100 Hz peaks, so the gain stays near the
    // reduction for the 0.5 peak instead of following the waveform.
    compressor.setReleaseMs (1000.0f);

    const auto input = brolk::test::sine (2, (int) rate * 2, 100.0, rate, 0.5f);
    const auto out = compress (compressor, input);

    // Only the second second is measured, once the 1 ms attack has settled. The output RMS minus
    // the input RMS should be about -10.49 dB, within 0.3 dB.
    const auto start = (int) rate;
    const auto gainDb = brolk::test::rmsDecibels (out, 0, start, (int) rate) - brolk::test::rmsDecibels (input, 0, start, (int) rate);
    EXPECT_NEAR (gainDb, -0.75f * overshoot (0.5f, -20.0f), 0.3f);
    // The figure from getBlockGainReduction is expected to carry the same negative dB value as the
    // measured gain.
    EXPECT_NEAR (compressor.getBlockGainReduction(), -0.75f * overshoot (0.5f, -20.0f), 0.3f);
}

TEST (VDQCompressor, AMonoBufferGetsItsGainOnceAsTheSameSignalInStereoDoes)
{
    const auto kick = load808();
    ASSERT_GT (kick.getNumSamples(), 10000);

    // One factory builds both compressors with identical settings, so the channel count is the
    // only difference between the runs.
    auto makeCompressor = [] {
        auto c = std::make_unique<juce::VDQCompressor>();
        c->setSampleRate (rate);
        c->setThreshold (-24.0f);
        c->setRatio (0.2f);
        c->setAttackMs (2.0f);
        c->setReleaseMs (80.0f);
        return c;
    };

    juce::AudioBuffer<float> stereo (2, kick.getNumSamples());
    stereo.copyFrom (0, 0, kick, 0, 0, kick.getNumSamples());
    stereo.copyFrom (1, 0, kick, 0, 0, kick.getNumSamples());

    auto monoCompressor = makeCompressor();
    auto stereoCompressor = makeCompressor();
    const auto mono = compress (*monoCompressor, kick);
    const auto both = compress (*stereoCompressor, stereo);

    float deepest = 0.0f;
    for (int i = 0; i < kick.getNumSamples(); ++i)
    {
        // Exact equality requires the single mono channel to get the same per-sample gain as a
        // stereo pair with two equal channels.
        ASSERT_EQ (mono.getSample (0, i), both.getSample (0, i)) << i;
        // Only samples above 0.1 count toward the depth, because near zero crossings the
        // output-to-input ratio means little.
        if (std::abs (kick.getSample (0, i)) > 0.1f)
            deepest = std::min (deepest, decibels (mono.getSample (0, i) / kick.getSample (0, i)));
    }

    // The kick is loud enough to be compressed, so a doubled gain would have shown.
    EXPECT_LT (deepest, -3.0f);
}

namespace
{
struct SidechainFilterCase
{
    const char* name;
    double frequency;
    std::function<void (juce::VDQCompressor&)> setUp;
};

std::ostream& operator<< (std::ostream& out, const SidechainFilterCase& c) { return out << c.name; }

class SidechainFilters : public ::testing::TestWithParam<SidechainFilterCase>
{};
} // namespace

TEST_P (SidechainFilters, KeepTheFilteredRangeFromDrivingTheGain)
{
    const auto& c = GetParam();
    const auto input = brolk::test::sine (2, (int) rate, c.frequency, rate, 0.5f);
    // Processes the same one-second input once plain and once with the row's filter. Each run
    // returns the RMS gain in dB over the second half, after the detector has settled.
    const auto run = [&] (bool filtered) {
        juce::VDQCompressor compressor;
        compressor.setSampleRate (rate);
        compressor.setThreshold (-20.0f);
        compressor.setRatio (0.25f);
        if (filtered)
            c.setUp (compressor);
        const auto out = compress (compressor, input);
        const auto half = input.getNumSamples() / 2;
        return brolk::test::rmsDecibels (out, 0, half, half) - brolk::test::rmsDecibels (input, 0, half, half);
    };

    const auto plain = run (false);
    const auto filtered = run (true);
    // The plain run must compress by more than 8 dB, and the filter must win back more than 6 dB
    // of that, so the tone mostly no longer drives the detector.
    EXPECT_LT (plain, -8.0f);
    EXPECT_GT (filtered - plain, 6.0f);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, SidechainFilters,
    ::testing::Values (
        SidechainFilterCase { "HighPassIgnoresABassNote", 40.0, [] (juce::VDQCompressor& c) { c.setSidechainHighPass (400.0f); } },
        SidechainFilterCase { "LowPassIgnoresAHiss", 9000.0, [] (juce::VDQCompressor& c) { c.setSidechainLowPass (300.0f); } },
        SidechainFilterCase { "EqModeOneTurnsTheLowsDown", 60.0, [] (juce::VDQCompressor& c) { c.setSidechainEqMode (1); } }),
    [] (const ::testing::TestParamInfo<SidechainFilterCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (VDQCompressor, SidechainFiltersFollowTheRate)
{
    // Filters set before a change of rate work as if they had been set after it.
    juce::VDQCompressor before, after;
    // before sets its filters at the default rate and then changes rate, while after does the
    // reverse. Bit-identical output means the filters keep their Hz settings and are redesigned
    // for 96 kHz.
    before.setSidechainHighPass (150.0f);
    before.setSidechainLowPass (2000.0f);
    before.setSampleRate (96000.0);
    after.setSampleRate (96000.0);
    after.setSidechainHighPass (150.0f);
    after.setSidechainLowPass (2000.0f);

    for (auto* c : { &before, &after })
    {
        c->setThreshold (-30.0f);
        c->setRatio (0.25f);
    }

    const auto kick = load808();
    const auto a = compress (before, kick);
    const auto b = compress (after, kick);

    for (int i = 0; i < kick.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;

    EXPECT_EQ (before.getSidechainHighPass(), 150.0f);
    EXPECT_EQ (before.getSidechainLowPass(), 2000.0f);
}

TEST (VDQCompressor, AKeyDrivesTheGainOfAQuietSignal)
{
    juce::VDQCompressor compressor;
    compressor.setSampleRate (rate);
    compressor.setThreshold (-20.0f);
    compressor.setRatio (0.5f);

    float left = 0.0f, right = 0.0f;
    // The key at 1.0 (0 dB) is 20 dB over the threshold, while the signal itself sits at -40 dB.
    // Ratio 0.5 gives a steady -10 dB, and one second lets it settle.
    for (int i = 0; i < (int) rate; ++i)
    {
        // The inputs are reset on every sample because processKeyedSample writes its result back
        // into them.
        left = right = 0.01f;
        compressor.processKeyedSample (left, right, 1.0f);
    }

    EXPECT_NEAR (decibels (left / 0.01f), -10.0f, 0.01f);
    EXPECT_EQ (left, right);

    float mono = 0.01f;
    // The mono keyed call runs on the same compressor, whose detector state the stereo loop has
    // already settled, so one sample already shows -10 dB.
    compressor.processMonoKeyedSample (mono, 1.0f);
    EXPECT_NEAR (decibels (mono / 0.01f), -10.0f, 0.01f);
}

TEST (VDQCompressor, BypassedLeavesTheSignalAlone)
{
    juce::VDQCompressor compressor;
    compressor.setThreshold (-40.0f);
    compressor.setRatio (0.1f);
    // The -40 dB threshold and 0.1 ratio would compress heavily, so any change to the signal while
    // bypassed would show.
    compressor.setBypassed (true);

    const auto input = load808();
    const auto out = compress (compressor, input);
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), input.getSample (0, i));
}

TEST (VDQCompressor, AdaptiveReleaseLengthensOverTheThresholdAndShortensBelowWithinItsBounds)
{
    juce::VDQCompressor compressor;
    compressor.setSampleRate (rate);
    compressor.setThreshold (-20.0f);
    compressor.setRatio (0.25f);
    compressor.setAdaptiveRelease (true);
    compressor.setReleaseMs (50.0f);

    compress (compressor, brolk::test::dc (2, 1000, 0.01f));
    EXPECT_NEAR (compressor.getReleaseMs(), 40.0f, 0.01f) << "0.01 ms less per quiet sample at 44.1 kHz";

    compress (compressor, brolk::test::dc (2, (int) rate, 0.01f));
    // A full second of quiet input would take off 441 ms, but the release stops at its floor of
    // 0.1 ms.
    EXPECT_FLOAT_EQ (compressor.getReleaseMs(), 0.1f);

    compress (compressor, brolk::test::dc (2, (int) rate, 0.5f));
    // One second above the threshold lengthens the release to 100 ms, which is the upper bound
    // with these settings.
    EXPECT_FLOAT_EQ (compressor.getReleaseMs(), 100.0f);

    compressor.setSecondReleaseMs (300.0f);
    compress (compressor, brolk::test::dc (2, (int) rate, 0.5f));
    // Once the second release is set to 300 ms, the same loud input raises the bound to 300 ms.
    EXPECT_FLOAT_EQ (compressor.getReleaseMs(), 300.0f);
}

TEST (VDQCompressor, ProgramDependentReleaseSettlesForASteadyLevel)
{
    juce::VDQCompressor compressor;
    compressor.setSampleRate (rate);
    compressor.setProgramDependentRelease (true);
    // Eight seconds of a steady 0.5 give the release time to settle.
    compress (compressor, brolk::test::dc (2, (int) rate * 8, 0.5f));

    // Mean and peak agree for a steady level: the release is 2 x (ln 1 - ln 0.005) / (ln 2 - ln 0.005) s.
    const auto expected = 2.0f * (0.0f - std::log (0.005f)) / (std::log (2.0f) - std::log (0.005f)) * 1000.0f;
    // The formula gives about 2 x 5.298 / 5.991 x 1000, roughly 1769 ms, and the check allows 0.5
    // %, about 8.8 ms.
    EXPECT_NEAR (compressor.getReleaseMs(), expected, expected * 0.005f);
}

TEST (VDQCompressor, ProcessingAllocatesNothing)
{
    juce::VDQCompressor compressor;
    compressor.setSampleRate (rate);
    compressor.setThreshold (-30.0f);
    compressor.setRatio (0.3f);
    compressor.setSidechainHighPass (100.0f);
    compressor.setSidechainLowPass (5000.0f);
    compressor.setSidechainEqMode (2);
    compressor.setProgramDependentRelease (true);
    compressor.setSoftKnee (true);
    compressor.setMakeupGain (true, false);

    auto signal = brolk::test::noise (2, 4096, 9, 0.8f);

    // The counter is created after the set-up and the noise buffer, so only processBlock is
    // counted. Both sidechain filters, EQ mode 2, program-dependent release, soft knee and
    // automatic make-up are all switched on, so each of those paths is covered.
    brolk::test::AllocationCounter counter;
    compressor.processBlock (signal.getArrayOfWritePointers(), signal.getNumSamples(), 2);
    EXPECT_EQ (counter.count(), 0u);
    // The output must also stay finite with all of these paths active.
    EXPECT_TRUE (brolk::test::allFinite (signal));
}
