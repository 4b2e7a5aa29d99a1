// Cost of the voice filter, as each of the five voices runs it for every output sample: the
// per-sample step (FilterProcessor::runSample) and the runs of frames the voices use
// (FilterProcessor::runSamples), with a still or a moving cutoff. With a moving cutoff the
// runs are measured both ways: a design at every sample (interval 1, as the per-sample step
// does) and a design every 16 or 64 samples with the coefficients moving in straight lines
// between (interval 64 is what the voices use).

#include "engine/sampler/FilterProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{

constexpr int blockSize = 512;
constexpr double rate = 48000.0;

float sweep (int i) noexcept
{
    return 200.0f + 4000.0f * (0.5f + 0.5f * std::sin ((float) i * 0.001f));
}

} // namespace

// choice: the filter type as the parameter numbers it (LP12, LP24, HP12, HP24, BP12, BP24).
static void filterVoicePath (benchmark::State& state)
{
    const auto choice = (int) state.range (0);
    const bool moving = state.range (1) != 0;

    halvorand::FilterProcessor filter;
    filter.setType (choice);
    filter.prepare (juce::dsp::ProcessSpec { rate, blockSize, 2 });
    filter.restartAt (2000.0f);

    float left = 0.0f, right = 0.0f;
    int n = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            auto l = (float) ((n * 7919) % 1000) * 0.001f - 0.5f;
            auto r = l;
            filter.runSample (moving ? sweep (n) : 2000.0f, l, r);
            left += l;
            right += r;
        }

        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (filterVoicePath)
    ->ArgNames ({ "choice", "moving" })
    ->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 0, 1 } });

// choice: LP12 (0) or LP24 (1); interval: samples between designs while the cutoff moves.
static void filterVoiceRuns (benchmark::State& state)
{
    const auto choice = (int) state.range (0);
    const auto interval = (int) state.range (1);
    const bool moving = state.range (2) != 0;
    constexpr int run = 64;

    halvorand::FilterProcessor filter;
    filter.setType (choice);
    filter.setDesignInterval (interval);
    filter.prepare (juce::dsp::ProcessSpec { rate, blockSize, 2 });
    filter.restartAt (2000.0f);

    // The input and the cutoffs of a second, made before the timing starts.
    constexpr int length = 48000;
    std::vector<float> input ((size_t) length), cutoffTrack ((size_t) length);

    for (int i = 0; i < length; ++i)
    {
        input[(size_t) i] = (float) ((i * 7919) % 1000) * 0.001f - 0.5f;
        cutoffTrack[(size_t) i] = moving ? sweep (i) : 2000.0f;
    }

    std::array<float, run> left {}, right {};
    float sum = 0.0f;
    int n = 0;

    for (auto _ : state)
    {
        for (int start = 0; start < blockSize; start += run, n = (n + run) % length)
        {
            std::copy_n (input.begin() + n, run, left.begin());
            std::copy_n (input.begin() + n, run, right.begin());
            filter.runSamples (cutoffTrack.data() + n, left.data(), right.data(), run);
            sum += left[0] + right[run - 1];
        }

        benchmark::DoNotOptimize (sum);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (filterVoiceRuns)
    ->ArgNames ({ "choice", "interval", "moving" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 16, 64 }, { 0, 1 } });

// The same sweep rebuilding coefficients with JUCE's allocating factories, for comparison.
static void filterFactoryRebuild (benchmark::State& state)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    juce::dsp::IIR::Filter<float> left, right;
    juce::LinearSmoothedValue<float> frequency (2000.0f);
    frequency.reset (rate, 0.01f);

    float sum = 0.0f;
    int n = 0;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            frequency.setTargetValue (sweep (n));
            auto c = Coefficients::makeLowPass (rate, frequency.getNextValue(), 0.707f);
            left.coefficients = c;
            right.coefficients = c;

            const auto x = (float) ((n * 7919) % 1000) * 0.001f - 0.5f;
            sum += left.processSample (x) + right.processSample (x);
        }

        benchmark::DoNotOptimize (sum);
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (filterFactoryRebuild);
