#include "framework/dsp/AvxPaths.h"
#include "framework/dsp/StereoFilterProcessor_V3.h"
#include "support/AudioMaterial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

// A voice's runs of frames while its cutoff moves (the walk between designs) give what the
// sample-by-sample steps give, bit for bit, in the SSE2 form and in the AVX form that runs the
// second stage a few frames behind the first: at every rate, for runs of any length (so that
// designs fall on a run's first and last frames), while the cutoff drops fast, slides slowly,
// stands still in the middle of a run (the walk stops there) and jumps, and while a new Q
// moves together with the cutoff.

using juce::FilterParameters;
using VDQ::StereoFilterProcessor_V3;

namespace
{
constexpr int numFrames = 4096;
constexpr int designInterval = 64; // as a voice's

enum class Motion
{
    fastDrop,
    slowSlide,
    standsMidRun,
    jumps
};

/** The cutoff a voice hands over at frame i. */
float cutoffAt (Motion motion, int i, double rate)
{
    const auto t = (double) i / rate;

    switch (motion)
    {
        case Motion::fastDrop:
            // A filter envelope's decay: designs closer than the interval near the bottom, and
            // a cutoff that comes to rest once the decay is below a float's step.
            return (float) (120.0 + 9000.0 * std::exp (-t / 0.012));
        case Motion::slowSlide:
            return (float) (1000.0 + 200.0 * t);
        case Motion::standsMidRun:
        {
            // Rises, stands long enough for the ramp and the walk to come to rest, falls.
            const auto rise = juce::jmin (i, 1000);
            const auto fall = juce::jmax (0, i - 2600);
            return (float) (400.0 + 3.0 * rise - 1.5 * fall);
        }
        case Motion::jumps:
            return 500.0f * (float) (1 + (i / 300) % 4);
        default:
            return 1000.0f;
    }
}

const char* motionName (Motion motion)
{
    switch (motion)
    {
        case Motion::fastDrop:
            return "FastDrop";
        case Motion::slowSlide:
            return "SlowSlide";
        case Motion::standsMidRun:
            return "StandsMidRun";
        case Motion::jumps:
            return "Jumps";
        default:
            return "";
    }
}

/** The first frames of the factory 808, or a sweep (left) against a softer, inverted copy
    of it (right), so that the two lanes differ. */
juce::AudioBuffer<float> material (bool use808, double rate)
{
    if (use808)
    {
        const auto hit = brolk::test::factory808();
        juce::AudioBuffer<float> buffer (2, numFrames);
        buffer.clear();

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, hit, c, 0, juce::jmin (numFrames, hit.getNumSamples()));

        return buffer;
    }

    auto buffer = brolk::test::sweep (2, numFrames, rate, 40.0, 16000.0, 0.7f);
    buffer.applyGain (1, 0, numFrames, -0.5f);
    return buffer;
}

struct WalkCase
{
    const char* type;
    int filterType, order;
    Motion motion;
    bool use808;
    int changeFrame; // a new Q handed over here (mid-stream), or -1
};

std::ostream& operator<< (std::ostream& os, const WalkCase& c) { return os << c.type << motionName (c.motion); }

struct Render
{
    double rate;
    float q;
    int runLength; // 0: sample by sample
};

FilterParameters parametersFor (const WalkCase& c, float frequency, float q)
{
    FilterParameters p;
    p.type = c.filterType;
    p.order = c.order;
    p.frequency = frequency;
    p.q = q;
    return p;
}

/** What a voice's filter makes of the material: frame by frame through the per-sample steps
    (runLength 0), or in runs of frames, followed by a stretch of silence with the cutoff
    standing, which hears the states the last run handed back. */
juce::AudioBuffer<float> render (const WalkCase& c, const Render& r)
{
    StereoFilterProcessor_V3 filter;
    filter.setDesignInterval (designInterval);
    filter.setRampLength (0.01f);
    filter.setParameters (parametersFor (c, cutoffAt (c.motion, 0, r.rate), r.q));
    filter.prepare (juce::dsp::ProcessSpec { r.rate, 512, 2 });

    const auto tail = 256;
    auto out = material (c.use808, r.rate);
    out.setSize (2, numFrames + tail, true, true);

    std::vector<float> cutoffs ((size_t) (numFrames + tail));

    for (int i = 0; i < numFrames + tail; ++i)
        cutoffs[(size_t) i] = cutoffAt (c.motion, juce::jmin (i, numFrames - 1), r.rate);

    const auto change = [&] (int frame) {
        if (frame == c.changeFrame)
            filter.setParameters (parametersFor (c, cutoffs[(size_t) frame], r.q * 2.5f));
    };

    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);

    if (r.runLength == 0)
    {
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            change (i);
            filter.setFrequencyTarget (cutoffs[(size_t) i]);

            if (filter.needsCoefficientUpdate())
            {
                filter.updateCoefficients();
                filter.clearDirty();
            }

            right[i] = filter.processFilterSample (right[i], 1);
            left[i] = filter.processFilterSample (left[i], 0);
        }

        return out;
    }

    for (int start = 0; start < out.getNumSamples();)
    {
        change (start);
        auto n = juce::jmin (r.runLength, out.getNumSamples() - start);

        if (start < c.changeFrame)
            n = juce::jmin (n, c.changeFrame - start);

        filter.processVoiceSamples (cutoffs.data() + start, left + start, right + start, n);
        start += n;
    }

    return out;
}

/** The first frame where two renderings differ in any bit, or -1. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int& channel)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
    {
        for (channel = 0; channel < 2; ++channel)
        {
            const auto x = a.getSample (channel, i), y = b.getSample (channel, i);

            if (std::memcmp (&x, &y, sizeof (float)) != 0)
                return i;
        }
    }

    return -1;
}

std::string describe (const Render& r, const char* form)
{
    return std::string (form) + " form, " + std::to_string ((int) r.rate) + " Hz, Q " + std::to_string (r.q) + ", runs of " + std::to_string (r.runLength);
}

// clang-format off
const WalkCase walkCases[] = {
    { "LP24", 4, 3, Motion::fastDrop,     true,  -1 },
    { "LP24", 4, 3, Motion::slowSlide,    false, -1 },
    { "LP24", 4, 3, Motion::standsMidRun, true,  -1 },
    { "LP24", 4, 3, Motion::jumps,        false, -1 },
    { "HP24", 0, 3, Motion::fastDrop,     false, -1 },
    { "HP24", 0, 3, Motion::standsMidRun, true,  -1 },
    { "BP24", 6, 3, Motion::fastDrop,     true,  -1 },
    { "BP24", 6, 3, Motion::jumps,        false, -1 },
    { "LP12", 4, 1, Motion::fastDrop,     true,  -1 },
    { "HP12", 0, 1, Motion::slowSlide,    false, -1 },
    { "BP12", 6, 0, Motion::standsMidRun, true,  -1 },
    // Two stages that are not alike: a Butterworth section and a first-order one.
    { "LP18", 4, 2, Motion::fastDrop,     true,  -1 },
    { "HP18", 0, 2, Motion::jumps,        false, -1 },
    // A new Q while the cutoff moves: the walks that follow step the Q as well.
    { "LP24QMoves", 4, 3, Motion::fastDrop,  true,  300 },
    { "HP24QMoves", 0, 3, Motion::slowSlide, false, 1000 },
};
// clang-format on

const double rates[] = { 44100.0, 48000.0, 96000.0 };
const float resonances[] = { 0.6f, 7.0f };
const int runLengths[] = { 1, 2, 3, 63, 64, 65, 128 };

class FilterWalk : public ::testing::TestWithParam<WalkCase>
{};
} // namespace

TEST_P (FilterWalk, RunsEqualTheSampleBySampleStepsInEitherForm)
{
    const auto& c = GetParam();
    const auto avxForm = VDQ::avxPathsAvailable();

    for (const auto rate : rates)
    {
        for (const auto q : resonances)
        {
            const auto expected = render (c, { rate, q, 0 });
            ASSERT_TRUE (brolk::test::allFinite (expected));

            for (const auto length : runLengths)
            {
                for (const auto avx : { false, true })
                {
                    if (avx && ! avxForm)
                        continue;

                    const VDQ::ScopedAvxPaths form (avx);
                    const Render r { rate, q, length };
                    int channel = 0;
                    const auto frame = firstDifference (render (c, r), expected, channel);
                    ASSERT_EQ (frame, -1) << describe (r, avx ? "AVX" : "SSE2") << ": differs at frame " << frame << ", channel " << channel;
                }
            }
        }
    }
}

TEST_P (FilterWalk, TheAvxFormEqualsTheSse2FormBitForBit)
{
    if (! VDQ::avxPathsAvailable())
        GTEST_SKIP() << "the AVX forms do not run here";

    const auto& c = GetParam();

    for (const auto rate : rates)
    {
        for (const auto q : resonances)
        {
            for (const auto length : runLengths)
            {
                const Render r { rate, q, length };
                juce::AudioBuffer<float> sse2;

                {
                    const VDQ::ScopedAvxPaths off (false);
                    sse2 = render (c, r);
                }

                int channel = 0;
                const auto frame = firstDifference (render (c, r), sse2, channel);
                ASSERT_EQ (frame, -1) << describe (r, "AVX") << ": differs from the SSE2 form at frame " << frame << ", channel " << channel;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Voices, FilterWalk, ::testing::ValuesIn (walkCases),
                          [] (const auto& row) { return std::string (row.param.type) + motionName (row.param.motion) + (row.param.use808 ? "808" : "Sweep"); });
