#include "engine/effects/WidebandOTTProcessor.h"
#include "framework/dsp/PlainCompressor.h"
#include "support/AudioMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

using halvorand::dsp::WidebandOTTProcessor;

namespace
{
constexpr float attackMs = 1.0f, releaseMs = 40.0f;

/**
    The Push stage as it was written with powf, sample by sample: the follower, the lift of
    (T / (e + 1e-6))^(1 - d) through std::pow, the clamp to the threshold and the follower's
    return to 0 once every channel has settled; then the compressor, set up as the stage sets up
    its own, with its old decibels-to-gain (brolk::test::PlainCompressor).
*/
struct PowfReference
{
    PowfReference (float amountToUse, double rate, ap::dsp::BasicCompressor& stageCompressor)
        : amount (amountToUse),
          downward (rate, 0.0f, stageCompressor.getCurve().slope, 0.0f,
                    stageCompressor.getEnvelope().getChannelEnvelope (0).getAttackCoefficient(),
                    stageCompressor.getEnvelope().getChannelEnvelope (0).getReleaseCoefficient())
    {
        const auto expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / rate;
        attack = (float) std::exp (expFactor / attackMs);
        release = (float) std::exp (expFactor / releaseMs);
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

        downward.processBlock (channels, channels, numSamples, 2, 2);
    }

    const float threshold = 1.0f;
    const float amount;
    float attack = 0.0f, release = 0.0f;
    std::array<float, 2> envelopes {};
    brolk::test::PlainCompressor downward;
};

/** The 808 at the given gain after a stretch of silence, the same on both channels (a mono
    source). */
juce::AudioBuffer<float> the808AfterSilence (double rate, float gain)
{
    auto note = brolk::test::factory808();
    note.applyGain (gain);
    const auto gap = (int) (0.1 * rate);
    juce::AudioBuffer<float> material (2, note.getNumSamples() + gap);
    material.clear();

    for (int c = 0; c < 2; ++c)
        material.copyFrom (c, gap, note, 0, 0, note.getNumSamples());

    return material;
}

/** A quiet sweep on the left, the 808 at the given gain on the right: both channels lifted,
    each its own way (and, with the 808 over full scale, both taken down by the louder). */
juce::AudioBuffer<float> sweepBeside808 (double rate, float gain)
{
    auto note = brolk::test::factory808();
    note.applyGain (gain);
    auto material = brolk::test::sweep (2, note.getNumSamples(), rate, 20.0, 20000.0, 0.05f);
    material.copyFrom (1, 0, note, 0, 0, note.getNumSamples());
    return material;
}

struct PushCase
{
    const char* name;
    double rate;
    float push;
};

/** The stage and its powf reference over the material in blocks of 1, 33 and 512; check()
    sees each pair of renderings. Returns the largest difference in dB. */
template <typename Check>
double renderAgainstPowf (const PushCase& c, float materialGain, Check&& check)
{
    const auto amount = 1.0f - c.push / 100.0f;
    auto worstDb = -1000.0;

    for (const auto& [materialName, material] : { std::pair { "808", the808AfterSilence (c.rate, materialGain) },
                                                  std::pair { "sweep and 808", sweepBeside808 (c.rate, materialGain) } })
    {
        for (const auto blockSize : { 1, 33, 512 })
        {
            WidebandOTTProcessor stage;
            stage.setThreshold (0.0f);
            stage.setAttack (attackMs);
            stage.setRelease (releaseMs);
            stage.setAmount (amount);
            stage.prepare ({ c.rate, (juce::uint32) blockSize, 2 });

            PowfReference reference (amount, c.rate, stage.getCompressor());

            auto out = material, expected = material;
            brolk::test::runInBlocks (stage, out, { blockSize });
            brolk::test::runInBlocks (reference, expected, { blockSize });

            const auto where = std::string (materialName) + ", blocks of " + std::to_string (blockSize);
            const auto finite = brolk::test::allFinite (out);
            EXPECT_TRUE (finite) << where;

            if (! finite)
                continue;

            check (material, out, expected, reference, where);
            worstDb = std::max (worstDb, brolk::test::differenceDb (out, expected));
        }
    }

    return worstDb;
}

class PushOnMaterial : public ::testing::TestWithParam<PushCase>
{};
} // namespace

// The lift's power comes from the stage's own log2 and exp2 instead of powf: within 4e-7 of
// the exact power where powf is within 1.2e-7 (one ulp), so two lifts differ by at most
// 5.2e-7, and a sample by that and the rounding of its product (1.2e-7). The downward part
// passes a relative difference of its input on at most once more through its gain: 1.3e-6 in
// all, 20 log10 (1.3e-6) = -118 dB relative to the output's peak at the very worst.
// Below -120 dB is the mark the power has to meet on real material; at Push 100 the lift
// is the base itself, as it was, and the 808 at its own level never goes over full scale, so
// the compressor gives gains of exactly 1: bit for bit.

TEST_P (PushOnMaterial, LiftComesOutAsWithPowfToWithinAHundredAndTwentyDecibels)
{
    const auto& c = GetParam();
    const auto worstDb = renderAgainstPowf (c, 1.0f, [&c] (const auto& material, const auto& out, const auto& expected, const auto&, const auto& where) {
        const auto half = material.getNumSamples() / 2;
        EXPECT_GT (brolk::test::peakOf (out, half), 1.5f * brolk::test::peakOf (material, half)) << where; // lifted

        if (c.push == 100.0f)
            EXPECT_TRUE (brolk::test::identical (out, expected)) << where;
        else
            EXPECT_LT (brolk::test::differenceDb (out, expected), -120.0) << where;
    });

    std::cout << "Largest difference from the stage with powf: " << worstDb << " dB relative to the peak" << std::endl;
}

// The downward part takes its gains from the framework's exp2 instead of powf: two gains
// differ by at most 3 ulps, a relative 3.6e-7 (-129 dB) of the sample they scale, on top of
// the lift's difference above. The 808 at twice its level goes over full scale, as a few
// voices together take it: the lift leaves those samples as they are and the compressor takes
// them down. Below -120 dB of the output's peak is the mark.

TEST_P (PushOnMaterial, DownwardComesOutAsWithPowfGainsToWithinAHundredAndTwentyDecibels)
{
    const auto worstDb = renderAgainstPowf (GetParam(), 2.0f, [] (const auto&, const auto& out, const auto& expected, const auto& reference, const auto& where) {
        // The downward part had work to do: the lifted material goes over full scale.
        EXPECT_GT (reference.downward.deepestReduction, 1.0f) << where;
        EXPECT_LT (brolk::test::differenceDb (out, expected), -120.0) << where;
    });

    std::cout << "Largest difference from the stage with powf gains: " << worstDb << " dB relative to the peak" << std::endl;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (RatesAndPushes, PushOnMaterial,
    ::testing::Values (PushCase { "Push25At44k1", 44100.0, 25.0f }, PushCase { "Push50At44k1", 44100.0, 50.0f }, PushCase { "Push100At44k1", 44100.0, 100.0f },
                       PushCase { "Push25At48k", 48000.0, 25.0f },  PushCase { "Push50At48k", 48000.0, 50.0f },  PushCase { "Push100At48k", 48000.0, 100.0f },
                       PushCase { "Push25At96k", 96000.0, 25.0f },  PushCase { "Push50At96k", 96000.0, 50.0f },  PushCase { "Push100At96k", 96000.0, 100.0f }),
    brolk::test::RowName {});
// clang-format on
