#include "engine/effects/WidebandOTTProcessor.h"
#include "framework/dsp/PlainCompressor.h"
#include "support/AudioMaterial.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <string>

using halvorand::dsp::LiftPower;
using halvorand::dsp::WidebandOTTProcessor;

namespace
{
constexpr float attackMs = 1.0f, releaseMs = 40.0f;

/**
    The Push stage with its downward part written out with powf: the upward part as the stage
    works it (the follower, the lift of (T / (e + 1e-6))^(1 - d) through the stage's own power,
    the clamp to the threshold, the follower's return to 0 once every channel has settled), then
    the compressor as the stage sets it up, sample by sample, with its old decibels-to-gain.
*/
struct PushWithPowfGains
{
    PushWithPowfGains (float amountToUse, double rate, ap::dsp::BasicCompressor& stageCompressor)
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
        const auto lift = exponent == 1.0f ? base : LiftPower::of (base, exponent);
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

/** The 808 at twice its level, over full scale as a few voices together take it: the lift
    leaves the samples over the threshold as they are, and the downward part takes them. */
juce::AudioBuffer<float> loud808()
{
    auto note = brolk::test::factory808();
    note.applyGain (2.0f);
    return note;
}

/** The loud 808 after a stretch of silence, the same on both channels (a mono source). */
juce::AudioBuffer<float> the808AfterSilence (double rate)
{
    const auto note = loud808();
    const auto gap = (int) (0.1 * rate);
    juce::AudioBuffer<float> material (2, note.getNumSamples() + gap);
    material.clear();

    for (int c = 0; c < 2; ++c)
        material.copyFrom (c, gap, note, 0, 0, note.getNumSamples());

    return material;
}

/** A quiet sweep on the left, the loud 808 on the right: both channels lifted, each its own
    way, and both taken down by the louder. */
juce::AudioBuffer<float> sweepBeside808 (double rate)
{
    const auto note = loud808();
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

class PushDownwardOnMaterial : public ::testing::TestWithParam<PushCase>
{};
} // namespace

// The downward part takes its gains from the framework's exp2 instead of powf: two gains
// differ by at most 3 ulps, a relative 3.6e-7 (-129 dB) of the sample they scale. Below
// -120 dB of the output's peak is the mark.

TEST_P (PushDownwardOnMaterial, ComesOutAsWithPowfGainsToWithinAHundredAndTwentyDecibels)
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

            PushWithPowfGains reference (amount, c.rate, stage.getCompressor());

            auto out = material, expected = material;
            brolk::test::runInBlocks (stage, out, { blockSize });
            brolk::test::runInBlocks (reference, expected, { blockSize });

            const auto where = std::string (materialName) + ", blocks of " + std::to_string (blockSize);
            ASSERT_TRUE (brolk::test::allFinite (out)) << where;

            // The downward part had work to do: the lifted material goes over full scale.
            EXPECT_GT (reference.downward.deepestReduction, 1.0f) << where;
            EXPECT_LT (brolk::test::differenceDb (out, expected), -120.0) << where;
            worstDb = std::max (worstDb, brolk::test::differenceDb (out, expected));
        }
    }

    std::cout << "Largest difference from the stage with powf gains: " << worstDb << " dB relative to the peak" << std::endl;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (RatesAndPushes, PushDownwardOnMaterial,
    ::testing::Values (PushCase { "Push25At44k1", 44100.0, 25.0f }, PushCase { "Push50At44k1", 44100.0, 50.0f }, PushCase { "Push100At44k1", 44100.0, 100.0f },
                       PushCase { "Push25At48k", 48000.0, 25.0f },  PushCase { "Push50At48k", 48000.0, 50.0f },  PushCase { "Push100At48k", 48000.0, 100.0f },
                       PushCase { "Push25At96k", 96000.0, 25.0f },  PushCase { "Push50At96k", 96000.0, 50.0f },  PushCase { "Push100At96k", 96000.0, 100.0f }),
    brolk::test::RowName {});
// clang-format on
