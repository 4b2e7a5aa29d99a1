/*
 * Checks how a sample region is rendered into the stereo buffer that voices play: its start and
 * end cut, its fades, the fade at a cut end, and its loop crossfade. Each table row writes a ramp
 * or DC fixture, loads it with loadedSound, and compares the sample count, the loop start and
 * probed values on both channels with raisedCosineDown and loopCrossfadeAt. Two plain tests call
 * renderSample directly, for regions outside the sample and for a seamless loop wrap.
 */
#include "SampleFixtures.h"
#include "engine/sampler/SampleRenderer.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <cmath>

using brolk::test::dc;
using brolk::test::loadedSound;
using brolk::test::ramp;
using brolk::test::writeFixture;

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

// Falls from 1 at k = 0 towards 0 at k = n, following (cos(kπ/n) + 1) / 2; for k = 220 and n = 440
// it gives cos(π/2) = 0, so 0.5.
float raisedCosineDown (int k, int n) { return (float) ((std::cos (k * pi / (double) (float) n) + 1.0) * 0.5); }

struct Probe
{
    int index;
    float value;
};

// The five region values, as the rows use them, are the start and end fractions, then the fade-in,
// fade-out and loop fractions.
struct RenderCase
{
    const char* name;
    bool rampSource; // else DC 1.0
    int fileLength;
    double rate;
    halvorand::SampleRegion region;
    int expectedCount;
    int expectedLoopStart;
    std::vector<Probe> probes;
    float tolerance = 1.0e-6f; // JUCE's gain ramp accumulates its steps in float
};

std::ostream& operator<< (std::ostream& out, const RenderCase& c) { return out << c.name; }

class RenderTable : public ::testing::TestWithParam<RenderCase>
{
};

TEST_P (RenderTable, RegionFadesAndLoopShapeTheRenderedSample)
{
    const auto& c = GetParam();
    const auto source = c.rampSource ? ramp (1, c.fileLength) : dc (1, c.fileLength, 1.0f);
    const auto file = writeFixture (juce::String (c.name) + ".wav", source, c.rate);

    // The same rate is given for the file and the engine, so the count is not changed by
    // resampling.
    const auto sound = loadedSound (file, c.rate, c.region);
    const auto rendered = sound->getRendered();

    // A mono source still renders to two channels, so each probe expects the same value on both.
    ASSERT_EQ (rendered->buffer.getNumChannels(), 2);
    ASSERT_EQ (rendered->buffer.getNumSamples(), c.expectedCount);
    EXPECT_EQ (rendered->loopStart, c.expectedLoopStart);

    for (const auto& probe : c.probes)
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_NEAR (rendered->buffer.getSample (channel, probe.index), probe.value, c.tolerance)
                << "channel " << channel << " index " << probe.index;
}

// 1000-sample ramp: value i / 999.
float rampAt (int i) { return (float) i / 999.0f; }

// l steps inside a crossfade of length m whose source lies d samples earlier. The ramp at l,
// fading in by (1 − cos)/2, is blended with the ramp at d + l, fading out. For d = 500, l = 250
// and m = 500, x = π/2 and both weights are 0.5, giving (250 + 750) / 2 / 999 ≈ 0.5005. Near l = m
// the value tends to the ramp at l, so the end runs on into the loop start.
float loopCrossfadeAt (int d, int l, int m)
{
    const auto x = l * pi / (double) (float) m;
    return rampAt (l) * (float) ((1.0 - std::cos (x)) * 0.5) + rampAt (d + l) * (float) ((std::cos (x) + 1.0) * 0.5);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (
    SamplerSound, RenderTable,
    ::testing::Values (
        RenderCase { "WholeSampleIsLeftAsItIs", false, 1000, 44100.0, {}, 1000, 0, { { 0, 1.0f }, { 999, 1.0f } } },
        RenderCase { "SecondHalfWithoutEndFade", true, 1000, 44100.0, { 0.5f, 1.0, 0.0, 0.0, 0.0 }, 500, 0,
                     { { 0, rampAt (500) }, { 499, rampAt (999) } } },
        RenderCase { "CutEndFadesOver440SamplesAt44k1", false, 1000, 44100.0, { 0.0f, 0.5, 0.0, 0.0, 0.0 }, 500, 0,
                     { { 59, 1.0f }, { 60, 1.0f }, { 61, raisedCosineDown (1, 440) }, { 280, raisedCosineDown (220, 440) }, { 499, raisedCosineDown (439, 440) } } },
        RenderCase { "CutEndFadesOver479SamplesAt48k", false, 1000, 48000.0, { 0.0f, 0.6, 0.0, 0.0, 0.0 }, 600, 0,
                     { { 120, 1.0f }, { 121, 1.0f }, { 122, raisedCosineDown (1, 479) }, { 599, raisedCosineDown (478, 479) } } },
        RenderCase { "EndFadeCoversAShortRegionWhole", false, 1000, 44100.0, { 0.0f, 0.1, 0.0, 0.0, 0.0 }, 100, 0,
                     { { 0, 1.0f }, { 50, raisedCosineDown (50, 100) }, { 99, raisedCosineDown (99, 100) } } },
        RenderCase { "FullFadeInStartsSilent", false, 1000, 44100.0, { 0.0f, 1.0, 1.0, 0.0, 0.0 }, 1000, 0,
                     { { 0, 0.0f }, { 500, 0.5f }, { 999, 0.999f } } },
        RenderCase { "HalfFadeInStartsAtHalf", false, 1000, 44100.0, { 0.0f, 1.0, 0.5, 0.0, 0.0 }, 1000, 0,
                     { { 0, 0.5f }, { 500, 0.75f } } },
        RenderCase { "FullFadeOutIsALinearRampDown", false, 1000, 44100.0, { 0.0f, 1.0, 0.0, 1.0, 0.0 }, 1000, 0,
                     { { 0, 1.0f }, { 250, 0.75f }, { 999, 0.001f } }, 1.0e-4f },
        RenderCase { "QuarterFadeOutTouchesTheLastQuarter", false, 1000, 44100.0, { 0.0f, 1.0, 0.0, 0.25, 0.0 }, 1000, 0,
                     { { 749, 1.0f }, { 750, 1.0f }, { 875, 0.5f }, { 999, 0.004f } }, 1.0e-4f },
        RenderCase { "FullLoopCrossfadesTheSecondHalfIntoTheFirst", true, 1000, 44100.0, { 0.0f, 1.0, 0.0, 0.0, 1.0 }, 1000, 500,
                     { { 499, rampAt (499) }, { 500, rampAt (500) }, { 750, loopCrossfadeAt (500, 250, 500) }, { 999, loopCrossfadeAt (500, 499, 500) } } },
        RenderCase { "LoopOnAnOddRegionHalvesFirst", true, 1001, 44100.0, { 0.0f, 1.0, 0.0, 0.0, 1.0 }, 1001, 500,
                     { { 500, (float) 500 / 1000.0f }, { 501, (float) 501 / 1000.0f } } },
        RenderCase { "LoopReplacesTheEndFadeOfACutRegion", true, 1000, 44100.0, { 0.0f, 0.5, 0.0, 0.0, 0.5 }, 500, 125,
                     { { 374, rampAt (374) }, { 375, rampAt (375) } } },
        RenderCase { "StartAtTheEndIsEmpty", false, 1000, 44100.0, { 1.0f, 1.0, 0.0, 0.0, 1.0 }, 0, 0, {} },
        RenderCase { "ZeroLengthIsEmpty", false, 1000, 44100.0, { 0.0f, 0.0, 0.5, 0.5, 0.5 }, 0, 0, {} }),
    brolk::test::RowName());
// clang-format on

TEST (SampleRenderer, ARegionOutsideTheSampleNeverGivesANegativeCount)
{
    juce::AudioBuffer<float> full (2, 100);
    full.clear();

    // The regions start past the end, end below zero, start below zero, and end beyond the sample;
    // each count must still lie between 0 and 100.
    for (const auto& region : { halvorand::SampleRegion { 2.0f, 1.0 }, halvorand::SampleRegion { 0.5f, -1.0 },
                                halvorand::SampleRegion { -1.0f, 0.5 }, halvorand::SampleRegion { 0.9f, 5.0 } })
    {
        const auto rendered = halvorand::renderSample (full, region, 44100.0);
        EXPECT_GE (rendered.buffer.getNumSamples(), 0);
        EXPECT_LE (rendered.buffer.getNumSamples(), 100);
    }
}

TEST (SampleRenderer, LoopEndRunsIntoLoopStartWithoutAStep)
{
    // A voice that plays the last looped sample and jumps to the loop start sees neighbours.
    const auto source = brolk::test::sine (2, 20000, 97.0, 44100.0, 0.8f);
    const auto rendered = halvorand::renderSample (source, { 0.0f, 1.0, 0.0, 0.0, 0.6 }, 44100.0);
    const auto& b = rendered.buffer;
    const auto last = b.getNumSamples() - 1;
    // Neighbouring samples of a sine of amplitude A differ by at most 2A sin(πf/fs). Here that is
    // 1.6 · sin(π·97/44100) ≈ 0.0111, plus 0.001 of slack, giving about 0.012.
    const auto maximumStep = 2.0f * 0.8f * std::sin ((float) (pi * 97.0 / 44100.0)) + 1.0e-3f;

    // The jump from the last looped sample back to the loop start may be twice one ordinary step,
    // about 0.024.
    EXPECT_LT (std::abs (b.getSample (0, rendered.loopStart) - b.getSample (0, last)), 2.0f * maximumStep);
}
} // namespace
