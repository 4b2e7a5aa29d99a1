// Cost of the voice filter's per-sample step, as each of the five voices runs it for every
// output sample: the product's own FilterProcessor::runSample, with a still or a moving cutoff.

#include "engine/sampler/FilterProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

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
