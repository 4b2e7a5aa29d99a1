#include "engine/effects/HalfBandOversampler.h"
#include "support/AudioMaterial.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>
#include <vector>

using halvorand::BasicHalfBandOversampler;
using halvorand::HalfBandDesign;

namespace
{
using JuceOversampling = juce::dsp::Oversampling<float>;

/** A shaping of each up-sampled sample, given by index in the up-sampled stream. */
using SampleShape = std::function<float (float x, int upsampledIndex)>;

/** JUCE's oversampler up, the shape on each up-sampled sample, and down, over the buffer in
    blocks of the given lengths (cycled), on the first numChannels channels. */
juce::AudioBuffer<float> throughJuce (juce::AudioBuffer<float> audio, std::vector<int> lengths, int numChannels, const SampleShape& shape)
{
    JuceOversampling juce (2, 1, JuceOversampling::filterHalfBandPolyphaseIIR, false, false);
    juce.initProcessing (512);
    auto** channels = const_cast<float**> (audio.getArrayOfWritePointers());
    int upsampledIndex = 0;

    for (int offset = 0, next = 0; offset < audio.getNumSamples(); next = (next + 1) % (int) lengths.size())
    {
        const auto length = juce::jmin (lengths[(size_t) next], audio.getNumSamples() - offset);
        juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) offset, (size_t) length);
        auto up = juce.processSamplesUp (block);

        for (size_t i = 0; i < up.getNumSamples(); ++i, ++upsampledIndex)
            for (size_t c = 0; c < (size_t) numChannels; ++c)
                up.setSample ((int) c, (int) i, shape (up.getSample ((int) c, (int) i), upsampledIndex));

        juce.processSamplesDown (block);
        offset += length;
    }

    return audio;
}

/** The same through our oversampler in the given lanes. */
template <typename Lanes>
juce::AudioBuffer<float> throughOurs (juce::AudioBuffer<float> audio, std::vector<int> lengths, int numChannels, const SampleShape& shape)
{
    BasicHalfBandOversampler<Lanes> ours;
    auto** channels = const_cast<float**> (audio.getArrayOfWritePointers());
    int upsampledIndex = 0;

    const auto shapeLanes = [&] (Lanes x) {
        // Lanes 0 and 1 are the even up-sampled sample of each channel, 2 and 3 the odd one.
        const auto even = x.map ([&] (float v) { return shape (v, upsampledIndex); });
        const auto odd = x.map ([&] (float v) { return shape (v, upsampledIndex + 1); });
        upsampledIndex += 2;
        return even.evenFrom (odd);
    };

    for (int offset = 0, next = 0; offset < audio.getNumSamples(); next = (next + 1) % (int) lengths.size())
    {
        const auto length = juce::jmin (lengths[(size_t) next], audio.getNumSamples() - offset);
        float* piece[] { channels[0] + offset, channels[1] + offset };
        ours.process (piece, numChannels, length, shapeLanes);
        offset += length;
    }

    return audio;
}

struct Material
{
    const char* name;
    juce::AudioBuffer<float> audio;
};

std::vector<Material> materials()
{
    // The 808 on both channels, and a sweep on the left against noise on the right.
    auto stereo = brolk::test::sweep (2, 24000, 48000.0, 20.0, 20000.0, 0.9f);
    const auto noise = brolk::test::noise (1, 24000, 5, 0.7f);
    stereo.copyFrom (1, 0, noise, 0, 0, 24000);

    auto the808 = brolk::test::factory808();
    the808.setSize (2, 24000, true, true);

    return { { "808", the808 }, { "SweepAgainstNoise", stereo } };
}

float unshaped (float x, int) { return x; }

/** A soft clip whose strength moves along the up-sampled stream, so that a frame handed over
    in the wrong order, or a lane given the other's index, changes the result. */
float movingSoftClip (float x, int upsampledIndex)
{
    const auto k = 0.5f + 0.001f * (float) (upsampledIndex % 3000);
    return (k + 1.0f) * x / (std::abs (x) * k + 1.0f);
}

template <typename Lanes>
class HalfBandOversampler : public ::testing::Test
{};

struct LaneNames
{
    template <typename Lanes>
    static std::string GetName (int)
    {
        return std::is_same_v<Lanes, halvorand::ScalarLanes> ? "Plain" : "Default";
    }
};

using LaneTypes = ::testing::Types<halvorand::ScalarLanes, halvorand::FourLanes>;
TYPED_TEST_SUITE (HalfBandOversampler, LaneTypes, LaneNames);
} // namespace

TYPED_TEST (HalfBandOversampler, GivesJucesOversamplingBitForBit)
{
    const auto run = throughOurs<TypeParam>;

    for (const auto& material : materials())
    {
        for (const auto& lengths : std::vector<std::vector<int>> { { 1 }, { 33 }, { 512 }, { 512, 1, 97 } })
        {
            for (const auto numChannels : { 2, 1 })
            {
                for (const auto& [shapeName, shape] : { std::pair { "Unshaped", SampleShape (unshaped) }, std::pair { "Shaped", SampleShape (movingSoftClip) } })
                {
                    SCOPED_TRACE (std::string (material.name) + ", blocks of " + std::to_string (lengths.front()) + ", " + std::to_string (numChannels) + " channels, " + shapeName);
                    EXPECT_TRUE (brolk::test::identical (run (material.audio, lengths, numChannels, shape),
                                                         throughJuce (material.audio, lengths, numChannels, shape)));
                }
            }
        }
    }
}

TYPED_TEST (HalfBandOversampler, KeepsTheSecondChannelsStateWhileOnlyTheFirstRuns)
{
    // Stereo, then a stretch of mono blocks, then stereo again: the right channel picks up
    // where it stopped, as in JUCE's oversampler, which leaves a channel it is not given alone.
    const auto stereo = materials()[1].audio;

    const auto inThreeParts = [&] (auto&& process) {
        auto audio = stereo;
        juce::AudioBuffer<float> part (2, 8000);

        for (const auto& [start, channels] : { std::pair { 0, 2 }, std::pair { 8000, 1 }, std::pair { 16000, 2 } })
        {
            for (int c = 0; c < 2; ++c)
                part.copyFrom (c, 0, audio, c, start, 8000);

            part = process (part, channels);

            for (int c = 0; c < 2; ++c)
                audio.copyFrom (c, start, part, c, 0, 8000);
        }

        return audio;
    };

    // One oversampler for all three parts on each side.
    BasicHalfBandOversampler<TypeParam> ours;
    JuceOversampling juce (2, 1, JuceOversampling::filterHalfBandPolyphaseIIR, false, false);
    juce.initProcessing (64);

    const auto ourResult = inThreeParts ([&] (juce::AudioBuffer<float> part, int channels) {
        auto** data = const_cast<float**> (part.getArrayOfWritePointers());

        for (int offset = 0; offset < part.getNumSamples(); offset += 64)
        {
            float* piece[] { data[0] + offset, data[1] + offset };
            ours.process (piece, channels, 64, [] (auto x) { return x; });
        }

        return part;
    });

    const auto juceResult = inThreeParts ([&] (juce::AudioBuffer<float> part, int channels) {
        for (int offset = 0; offset < part.getNumSamples(); offset += 64)
        {
            juce::dsp::AudioBlock<float> block (const_cast<float**> (part.getArrayOfWritePointers()), (size_t) channels, (size_t) offset, 64);
            juce.processSamplesUp (block);
            juce.processSamplesDown (block);
        }

        return part;
    });

    EXPECT_TRUE (brolk::test::identical (ourResult, juceResult));
    EXPECT_GT (brolk::test::peakOf (ourResult, 16000), 0.1f);
}

TYPED_TEST (HalfBandOversampler, StartsAgainFromSilenceAfterAReset)
{
    const auto audio = materials()[1].audio;

    BasicHalfBandOversampler<TypeParam> used;
    auto scratch = audio;
    used.process (const_cast<float**> (scratch.getArrayOfWritePointers()), 2, 512, [] (auto x) { return x; });
    used.reset();

    auto afterReset = audio;
    auto** channels = const_cast<float**> (afterReset.getArrayOfWritePointers());

    for (int offset = 0; offset < afterReset.getNumSamples(); offset += 512)
    {
        float* piece[] { channels[0] + offset, channels[1] + offset };
        used.process (piece, 2, juce::jmin (512, afterReset.getNumSamples() - offset), [] (auto x) { return x; });
    }

    EXPECT_TRUE (brolk::test::identical (afterReset, throughJuce (audio, { 512 }, 2, unshaped)));
}

TEST (HalfBandDesign, IsJucesStandardStageWithItsLatency)
{
    const auto& design = HalfBandDesign::standard();
    const JuceOversampling juce (2, 1, JuceOversampling::filterHalfBandPolyphaseIIR, false, false);

    EXPECT_EQ (design.latencyInSamples, juce.getLatencyInSamples());

    // Five all-pass sections up (three on the direct path), four down: the shape the
    // oversampler runs with its section counts known when compiling.
    EXPECT_EQ (design.up.numDirect, 3);
    EXPECT_EQ (design.up.numDelayed, 2);
    EXPECT_EQ (design.down.numDirect, 2);
    EXPECT_EQ (design.down.numDelayed, 2);

    for (const auto* filter : { &design.up, &design.down })
    {
        for (int n = 0; n < filter->numDirect; ++n)
            EXPECT_TRUE (filter->direct[(size_t) n] > 0.0f && filter->direct[(size_t) n] < 1.0f);

        for (int n = 0; n < filter->numDelayed; ++n)
            EXPECT_TRUE (filter->delayed[(size_t) n] > 0.0f && filter->delayed[(size_t) n] < 1.0f);
    }
}

TEST (HalfBandDesign, AnotherShapeRunsThroughTheGeneralPathWithTheSameArithmetic)
{
    // A design whose section counts differ from the standard one (here the standard's
    // down-sampler used both ways) takes the path that counts its sections while running.
    auto design = HalfBandDesign::standard();
    design.up = design.down;

    const auto audio = materials()[1].audio;
    const auto shaped = [] (auto x) { return x.map ([] (float v) { return movingSoftClip (v, 0); }); };

    const auto runWith = [&] (auto lanes) {
        BasicHalfBandOversampler<decltype (lanes)> oversampler (design);
        auto result = audio;
        auto** channels = const_cast<float**> (result.getArrayOfWritePointers());

        for (int offset = 0; offset < result.getNumSamples(); offset += 100)
        {
            float* piece[] { channels[0] + offset, channels[1] + offset };
            oversampler.process (piece, 2, juce::jmin (100, result.getNumSamples() - offset), shaped);
        }

        return result;
    };

    const auto plain = runWith (halvorand::ScalarLanes {});
    EXPECT_TRUE (brolk::test::identical (plain, runWith (halvorand::FourLanes {})));
    EXPECT_TRUE (brolk::test::allFinite (plain));
    EXPECT_GT (brolk::test::peakOf (plain), 0.3f);
}
