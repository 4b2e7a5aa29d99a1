#include "engine/effects/WidebandOTTProcessor.h"
#include "support/AudioMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

using halvorand::dsp::WidebandOTTProcessor;

namespace
{
constexpr float attackMs = 1.0f, releaseMs = 40.0f;

/**
    The upward part as it was written with powf, sample by sample (the follower, the lift of
    (T / (e + 1e-6))^(1 - d) through std::pow, the clamp to the threshold, and the follower's
    return to 0 once every channel has settled), followed by a compressor set up as the stage
    sets up its own.
*/
struct PowfReference
{
    PowfReference (float amountToUse, double rate, int blockSize)
        : amount (amountToUse)
    {
        const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
        attack = (float) std::exp (expFactor / attackMs);
        release = (float) std::exp (expFactor / releaseMs);

        const auto ratio = (double) amount * 0.99 + 0.01;
        compressor.getCurve().ratio = (float) ratio;
        compressor.getCurve().slope = (float) (1.0 - ratio);
        compressor.setThreshold (0.0f);
        compressor.setAttack (attackMs);
        compressor.setRelease (releaseMs);
        compressor.prepare ({ rate, (juce::uint32) blockSize, 2 });
    }

    float lifted (float x, float e) const
    {
        if (! (threshold > e))
            return x;

        const auto exponent = 1.0f - amount;
        const auto base = threshold / (e + 9.9999997e-07f);
        const auto lift = exponent == 1.0f ? base : juce::jmax (0.0f, std::pow (base, exponent));
        const auto magnitude = std::abs (x);
        return x * (magnitude * lift > threshold ? juce::jmax (1.0f, threshold / magnitude) : lift);
    }

    void processBlock (float** channels, float**, int numSamples, int, int)
    {
        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = channels[c][i];
                const auto magnitude = std::abs (x);
                auto& y = envelopes[(size_t) c];
                y = magnitude + (magnitude > y ? attack : release) * (y - magnitude);
                channels[c][i] = lifted (x, y);
            }
        }

        if (envelopes[0] < 1.0e-15f && envelopes[1] < 1.0e-15f)
            envelopes = { 0.0f, 0.0f };

        compressor.processBlock (channels, channels, numSamples, 2, 2);
    }

    const float threshold = 1.0f;
    const float amount;
    float attack = 0.0f, release = 0.0f;
    std::array<float, 2> envelopes {};
    ap::dsp::BasicCompressor compressor;
};

/** The peak difference between two renderings relative to the peak of the second, in dB. */
double differenceDb (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    auto difference = 0.0, peak = 0.0;

    for (int c = 0; c < a.getNumChannels(); ++c)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            difference = std::max (difference, std::abs ((double) a.getSample (c, i) - (double) b.getSample (c, i)));
            peak = std::max (peak, std::abs ((double) b.getSample (c, i)));
        }
    }

    return difference == 0.0 ? -1000.0 : 20.0 * std::log10 (difference / peak);
}

/** The 808 after a stretch of silence, the same on both channels (a mono source). */
juce::AudioBuffer<float> the808AfterSilence (double rate)
{
    const auto note = brolk::test::factory808();
    const auto gap = (int) (0.1 * rate);
    juce::AudioBuffer<float> material (2, note.getNumSamples() + gap);
    material.clear();

    for (int c = 0; c < 2; ++c)
        material.copyFrom (c, gap, note, 0, 0, note.getNumSamples());

    return material;
}

/** A quiet sweep on the left, the 808 on the right: both channels lifted, each its own way. */
juce::AudioBuffer<float> sweepBeside808 (double rate)
{
    const auto note = brolk::test::factory808();
    auto material = brolk::test::sweep (2, note.getNumSamples(), rate, 20.0, 20000.0, 0.05f);
    material.copyFrom (1, 0, note, 0, 0, note.getNumSamples());
    return material;
}

struct LiftCase
{
    const char* name;
    double rate;
    float push;
};

class PushLiftOnMaterial : public ::testing::TestWithParam<LiftCase>
{};
} // namespace

// The lift's power comes from the stage's own log2 and exp2 instead of powf: within 4e-7 of
// the exact power where powf is within 1.2e-7 (one ulp), so two lifts differ by at most
// 5.2e-7, and a sample by that and the rounding of its product (1.2e-7). The downward part
// passes a relative difference of its input on at most once more through its gain: 1.3e-6 in
// all, 20 log10 (1.3e-6) = -118 dB relative to the output's peak at the very worst.
// Below -120 dB is the mark the power has to meet on real material; at Push 100 the lift
// is the base itself, as it was, bit for bit.

TEST_P (PushLiftOnMaterial, ComesOutAsWithPowfToWithinAHundredAndTwentyDecibels)
{
    const auto& c = GetParam();
    const auto amount = 1.0f - c.push / 100.0f;
    auto worstDb = -1000.0;

    for (const auto& [materialName, material] : { std::pair { "808", the808AfterSilence (c.rate) }, std::pair { "sweep and 808", sweepBeside808 (c.rate) } })
    {
        for (const auto blockSize : { 1, 33, 512 })
        {
            WidebandOTTProcessor stage;
            stage.setThreshold (0.0f);
            stage.setAttack (attackMs);
            stage.setRelease (releaseMs);
            stage.setAmount (amount);
            stage.prepare ({ c.rate, (juce::uint32) blockSize, 2 });

            PowfReference reference (amount, c.rate, blockSize);

            auto out = material, expected = material;
            brolk::test::runInBlocks (stage, out, { blockSize });
            brolk::test::runInBlocks (reference, expected, { blockSize });

            const auto where = std::string (materialName) + ", blocks of " + std::to_string (blockSize);
            ASSERT_TRUE (brolk::test::allFinite (out)) << where;
            EXPECT_GT (brolk::test::peakOf (out, material.getNumSamples() / 2), 1.5f * brolk::test::peakOf (material, material.getNumSamples() / 2)) << where; // lifted

            if (c.push == 100.0f)
                EXPECT_TRUE (brolk::test::identical (out, expected)) << where;
            else
                EXPECT_LT (differenceDb (out, expected), -120.0) << where;

            worstDb = std::max (worstDb, differenceDb (out, expected));
        }
    }

    std::cout << "Largest difference from the stage with powf: " << worstDb << " dB relative to the peak" << std::endl;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (RatesAndPushes, PushLiftOnMaterial,
    ::testing::Values (LiftCase { "Push25At44k1", 44100.0, 25.0f }, LiftCase { "Push50At44k1", 44100.0, 50.0f }, LiftCase { "Push100At44k1", 44100.0, 100.0f },
                       LiftCase { "Push25At48k", 48000.0, 25.0f },  LiftCase { "Push50At48k", 48000.0, 50.0f },  LiftCase { "Push100At48k", 48000.0, 100.0f },
                       LiftCase { "Push25At96k", 96000.0, 25.0f },  LiftCase { "Push50At96k", 96000.0, 50.0f },  LiftCase { "Push100At96k", 96000.0, 100.0f }),
    brolk::test::RowName {});
// clang-format on
