#include "framework/dsp/AvxPaths.h"
#include "framework/dsp/VDQStereoizerProcessor.h"
#include "support/TestMaterial.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
/**
    The side chain has a form for processors with AVX (the four all-passes in one register,
    four frames to a register elsewhere) and one for SSE2. Both must render the same samples,
    bit for bit, so a rendering never depends on the machine that made it. Each row plays the
    same material through two stereoizers, one with the AVX forms turned off, in the same
    pieces and with the same settings moving at the same samples.
*/
enum class Material
{
    the808,
    sweep,
    noise
};

enum class Amount
{
    // clang-format off
    standing,   // set before prepare: every block runs with the amount still
    ramping,    // ramps in after prepare and moves again mid-stream
    crossingZero // goes to 0 (the side fades out, then the block is left alone) and back
    // clang-format on
};

struct AvxCase
{
    const char* name;
    Material material;
    double sampleRate;
    std::vector<int> blocks; // block sizes played in turn
    int mode;
    float tone;
    Amount amount;
    int inputChannels = 2, outputChannels = 2;
};

std::ostream& operator<< (std::ostream& out, const AvxCase& c) { return out << c.name; }

juce::AudioBuffer<float> materialFor (const AvxCase& c)
{
    const auto n = (int) (c.sampleRate * 0.6);

    switch (c.material)
    {
        case Material::the808:
        {
            auto source = brolk::test::the808 (c.sampleRate);
            juce::AudioBuffer<float> buffer (2, n);
            buffer.clear();

            for (int channel = 0; channel < 2; ++channel)
                buffer.copyFrom (channel, 0, source, juce::jmin (channel, source.getNumChannels() - 1), 0, juce::jmin (n, source.getNumSamples()));

            return buffer;
        }
        case Material::sweep:
            return brolk::test::sweep (2, n, 20.0, 20000.0, c.sampleRate);
        case Material::noise:
            return brolk::test::noise (2, n, 5, 0.8f);
    }

    return {};
}

class StereoizerAvxAgainstSse2 : public ::testing::TestWithParam<AvxCase>
{};
} // namespace

TEST_P (StereoizerAvxAgainstSse2, RenderEverySampleTheSame)
{
    const auto& c = GetParam();
    VDQStereoizerProcessor withAvx, withoutAvx;

    for (auto* s : { &withAvx, &withoutAvx })
    {
        s->setMode (c.mode);
        s->setTone (c.tone);

        if (c.amount == Amount::standing)
            s->setAmount (80.0f);

        const auto largest = *std::max_element (c.blocks.begin(), c.blocks.end());
        s->prepare (juce::dsp::ProcessSpec { c.sampleRate, (juce::uint32) largest, (juce::uint32) c.outputChannels });

        if (c.amount != Amount::standing)
            s->setAmount (100.0f);
    }

    const auto source = materialFor (c);
    juce::AudioBuffer<float> expected (c.outputChannels, source.getNumSamples());
    juce::AudioBuffer<float> processed (c.outputChannels, source.getNumSamples());

    for (int channel = 0; channel < c.outputChannels; ++channel)
    {
        expected.copyFrom (channel, 0, source, channel, 0, source.getNumSamples());
        processed.copyFrom (channel, 0, source, channel, 0, source.getNumSamples());
    }

    const auto n = source.getNumSamples();
    int block = 0;

    for (int offset = 0; offset < n; ++block)
    {
        const auto length = juce::jmin (c.blocks[(size_t) block % c.blocks.size()], n - offset);
        const auto crosses = [offset, length, n] (int tenth) { return offset <= n * tenth / 10 && n * tenth / 10 < offset + length; };

        for (auto* s : { &withAvx, &withoutAvx })
        {
            if (c.amount == Amount::ramping && crosses (5))
                s->setAmount (37.0f);

            if (c.amount == Amount::crossingZero && crosses (3))
                s->setAmount (0.0f);

            if (c.amount == Amount::crossingZero && crosses (6))
                s->setAmount (64.0f);
        }

        float* toProcess[] { processed.getWritePointer (0, offset), c.outputChannels > 1 ? processed.getWritePointer (1, offset) : nullptr };
        float* toExpect[] { expected.getWritePointer (0, offset), c.outputChannels > 1 ? expected.getWritePointer (1, offset) : nullptr };
        withAvx.process (toProcess, toProcess, length, c.inputChannels, c.outputChannels);

        {
            const VDQ::ScopedAvxPaths off (false);
            withoutAvx.process (toExpect, toExpect, length, c.inputChannels, c.outputChannels);
        }

        for (int channel = 0; channel < c.outputChannels; ++channel)
            ASSERT_EQ (std::memcmp (processed.getReadPointer (channel, offset), expected.getReadPointer (channel, offset), sizeof (float) * (size_t) length), 0)
                << "block " << block << " (from sample " << offset << "), channel " << channel;

        offset += length;
    }

    // The side chain did widen: the pair is no longer its input (a mono output carries the
    // mid of the pair, where the side cancels).
    if (c.outputChannels == 2)
    {
        EXPECT_GT (processed.getMagnitude (0, 0, n), 0.0f);
        EXPECT_NE (std::memcmp (processed.getReadPointer (0), source.getReadPointer (0), sizeof (float) * (size_t) n), 0);
    }
}

// The combs are some 16.5 ms long, so their positions wrap inside blocks of 512 and across
// the smaller ones; blocks of 16 and 17 are the shortest that run skewed (with none and one
// frame between the first and the last steps), 15 and shorter run frame by frame.
INSTANTIATE_TEST_SUITE_P (
    Settings, StereoizerAvxAgainstSse2,
    ::testing::Values (AvxCase { "The808ModeIStandingIn512At48k", Material::the808, 48000.0, { 512 }, 0, 50.0f, Amount::standing },
                       AvxCase { "The808ModeIIRampingIn512At44k1", Material::the808, 44100.0, { 512 }, 1, 20.0f, Amount::ramping },
                       AvxCase { "The808ModeIIICrossingZeroIn33At96k", Material::the808, 96000.0, { 33 }, 2, 90.0f, Amount::crossingZero },
                       AvxCase { "SweepModeIStandingIn16And17At44k1", Material::sweep, 44100.0, { 16, 17 }, 0, 0.0f, Amount::standing },
                       AvxCase { "SweepModeIIStandingInUnevenPiecesAt48k", Material::sweep, 48000.0, { 1, 15, 16, 17, 33, 512, 250, 7 }, 1, 65.0f, Amount::standing },
                       AvxCase { "SweepModeIIIRampingIn15And1At96k", Material::sweep, 96000.0, { 15, 1 }, 2, 100.0f, Amount::ramping },
                       AvxCase { "NoiseModeIIIStandingIn512At96k", Material::noise, 96000.0, { 512 }, 2, 35.0f, Amount::standing },
                       AvxCase { "NoiseModeICrossingZeroInUnevenPiecesAt44k1", Material::noise, 44100.0, { 300, 19, 64, 1, 257 }, 0, 75.0f, Amount::crossingZero },
                       AvxCase { "NoiseModeIIRampingIn4096At48k", Material::noise, 48000.0, { 4096 }, 1, 50.0f, Amount::ramping },
                       AvxCase { "The808MonoInModeIIStandingIn512At48k", Material::the808, 48000.0, { 512 }, 1, 50.0f, Amount::standing, 1, 2 },
                       AvxCase { "NoiseMonoOutModeIIIStandingIn33At44k1", Material::noise, 44100.0, { 33, 512 }, 2, 10.0f, Amount::standing, 1, 1 }),
    [] (const ::testing::TestParamInfo<AvxCase>& row) { return std::string (row.param.name); });
