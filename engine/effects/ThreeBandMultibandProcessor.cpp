/*
 * Splits a block into three bands with cascaded state-variable crossovers, passes each band
 * through smoothed gains and a virtual hook, then sums the bands back into the output in place.
 * Each piece of the block is at most as long as the band buffers that prepare() sizes, because
 * split() writes into them from index 0. Filters 0 and 1 serve process(), while 2 and 3 serve
 * processAlignedDry(), so each path keeps its own filter state. Gains are linear values in
 * per-band, per-channel smoothers, stepped once per sample.
 */
#include "ThreeBandMultibandProcessor.h"

#include "framework/dsp/VDQSampleGuard.h"

#include <cmath>

namespace halvorand::dsp
{

void CrossoverSection::setCutoff (double frequency, double sampleRate) noexcept
{
    // The cutoff is prewarped. For 200 Hz at 48 kHz, g = tan(0.01309) ≈ 0.01309 and h = 1 / (1 +
    // 0.01851 + 0.00017) ≈ 0.982.
    g = (float) std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    h = 1.0f / (1.0f + R2 * g + g * g);
}

void CrossoverSection::reset() noexcept
{
    s1.fill (0.0f);
    s2.fill (0.0f);
    lowS1.fill (0.0f);
    lowS2.fill (0.0f);
}

void CrossoverSection::snapToZero() noexcept
{
    // Called after every split, so tiny values decaying in the state are flushed to zero.
    for (auto* states : { &s1, &s2, &lowS1, &lowS2 })
        for (auto& state : *states)
            juce::dsp::util::snapToZero (state);
}

bool CrossoverSection::isStateFinite() const noexcept
{
    // A NaN or infinity in any channel's state makes guardFilters() reset the whole section.
    for (const auto* states : { &s1, &s2, &lowS1, &lowS2 })
        for (const auto state : *states)
            if (! std::isfinite (state))
                return false;

    return true;
}

//==============================================================================
ThreeBandMultibandProcessor::ThreeBandMultibandProcessor()
{
    // Even-indexed filters take 200 Hz and odd ones 800 Hz, at the base's default rate until
    // prepare().
    for (size_t i = 0; i < filters.size(); ++i)
        filters[i].setCutoff (i % 2 == 0 ? lowCrossover : highCrossover, sampleRate);

    for (auto& band : bands)
    {
        // The buffers exist before prepare() and hold at least one sample, so the piece loop
        // always advances.
        band.setSize (numChannelsHeld, juce::jmax (1, maximumBlockSize));
        band.clear();
    }

    // Every band gain starts at 0 dB.
    for (auto* gains : { &bandInputGains, &bandOutputGains })
        for (auto& band : *gains)
            for (auto& smoother : band)
                smoother.setCurrentAndTargetValue (1.0f);
}

ThreeBandMultibandProcessor::~ThreeBandMultibandProcessor() = default;

void ThreeBandMultibandProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);

    for (size_t i = 0; i < filters.size(); ++i)
    {
        filters[i].setCutoff (i % 2 == 0 ? lowCrossover : highCrossover, spec.sampleRate);
        filters[i].reset();
    }

    for (auto& band : bands)
    {
        band.setSize (numChannelsHeld, juce::jmax (1, (int) spec.maximumBlockSize));
        band.clear();
    }

    // Gain ramps last 50 ms, which is 2400 steps at 48 kHz. reset(steps) also snaps each smoother
    // to its target.
    const auto steps = (int) std::floor (spec.sampleRate * 0.05);

    for (auto* gains : { &bandInputGains, &bandOutputGains })
        for (auto& band : *gains)
            for (auto& smoother : band)
                smoother.reset (steps);
}

void ThreeBandMultibandProcessor::reset()
{
    // Only filter memory is cleared here; the gain smoothers keep their values.
    juce::VDQProcessorBase::reset();

    for (auto& filter : filters)
        filter.reset();
}

void ThreeBandMultibandProcessor::bypassFadeFinished()
{
    reset();
}

void ThreeBandMultibandProcessor::preProcess (float**, int, int) {}
void ThreeBandMultibandProcessor::postProcess (float**, int, int) {}
void ThreeBandMultibandProcessor::processBand1 (float**, int, int) {}
void ThreeBandMultibandProcessor::processBand2 (float**, int, int) {}
void ThreeBandMultibandProcessor::processBand3 (float**, int, int) {}

void ThreeBandMultibandProcessor::setTargets (Smoothers& smoothers, float decibels) noexcept
{
    if (std::isnan (decibels))
        return;

    // For example, -6 dB gives 10^(-0.3) ≈ 0.501, and -100 dB or less gives exact silence. Both
    // channels get the same target.
    const auto gain = decibels <= -100.0f ? 0.0f : std::pow (10.0f, decibels / 20.0f);

    for (auto& smoother : smoothers)
        smoother.setTargetValue (gain);
}

void ThreeBandMultibandProcessor::setBandInputGain (int band, float decibels) noexcept
{
    if (juce::isPositiveAndBelow (band, numBands))
        setTargets (bandInputGains[(size_t) band], decibels);
}

void ThreeBandMultibandProcessor::setBandGain (int band, float decibels) noexcept
{
    if (juce::isPositiveAndBelow (band, numBands))
        setTargets (bandOutputGains[(size_t) band], decibels);
}

void ThreeBandMultibandProcessor::setBandSwitch (int band, float value) noexcept
{
    if (juce::isPositiveAndBelow (band, numBands))
        bandSwitches[(size_t) band] = value;
}

void ThreeBandMultibandProcessor::split (CrossoverSection& low, CrossoverSection& high, float* const* data,
                                         int offset, int numSamples, int channels) noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        // The band buffers are written from index 0, while the input is read from offset within
        // the full block.
        auto* lowBand = bands[0].getWritePointer (c);
        auto* midBand = bands[1].getWritePointer (c);
        auto* highBand = bands[2].getWritePointer (c);
        const auto* in = data[c] + offset;

        for (int i = 0; i < numSamples; ++i)
        {
            // 200 Hz: the fourth-order low-pass is the low band; the all-pass minus it is the rest.
            const auto a = low.process (c, in[i]);
            // The rest is taken from the all-pass, not from the input, so the low band plus the
            // rest equals the 200 Hz all-pass of the input.
            const auto rest = a.allpass() - a.lowpass4;

            // 800 Hz on the rest: mid band and high band the same way.
            const auto b = high.process (c, rest);
            lowBand[i] = a.lowpass4;
            midBand[i] = b.lowpass4;
            // The mid band plus the high band equals the 800 Hz all-pass of the rest.
            highBand[i] = b.allpass() - b.lowpass4;
        }
    }

    low.snapToZero();
    high.snapToZero();
}

void ThreeBandMultibandProcessor::guardFilters() noexcept
{
    for (auto& filter : filters)
        if (! filter.isStateFinite())
            filter.reset();
}

void ThreeBandMultibandProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    const auto channels = juce::jmin (numOutputChannels, numChannelsHeld);

    if (numSamples <= 0 || channels <= 0)
        return;

    // preProcess() and postProcess() see the whole block, while the band hooks see one piece at a
    // time.
    preProcess (output, numSamples, channels);

    const auto capacity = bands[0].getNumSamples();

    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const auto length = juce::jmin (capacity, numSamples - offset);
        // Each piece overwrites the band buffers, so all three bands are processed and summed
        // before the next piece starts.
        split (filters[0], filters[1], output, offset, length, channels);

        for (int b = 0; b < numBands; ++b)
        {
            auto** band = const_cast<float**> (bands[(size_t) b].getArrayOfWritePointers());
            // Any nonzero switch value counts as on.
            const auto on = bandSwitches[(size_t) b] != 0.0f;

            if (on)
            {
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < length; ++i)
                        band[c][i] *= bandInputGains[(size_t) b][(size_t) c].getNextValue();

                // clang-format off
                if (b == 0)       processBand1 (band, length, channels);
                else if (b == 1)  processBand2 (band, length, channels);
                else              processBand3 (band, length, channels);
                // clang-format on
            }

            // Output gains still apply to a band that is switched off.
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < length; ++i)
                    band[c][i] *= bandOutputGains[(size_t) b][(size_t) c].getNextValue();
        }

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                output[c][offset + i] = bands[0].getSample (c, i) + bands[1].getSample (c, i) + bands[2].getSample (c, i);
    }

    // The check runs once per block, after all pieces. A filter with non-finite state restarts
    // from zero, and then the output goes through the framework's sample guard.
    guardFilters();
    VDQ::clearNonFiniteSamples (output, channels, numSamples);

    postProcess (output, numSamples, channels);
}

void ThreeBandMultibandProcessor::processAlignedDry (float**, float** output, int numSamples, int, int numOutputChannels)
{
    const auto channels = juce::jmin (numOutputChannels, numChannelsHeld);

    if (numSamples <= 0 || channels <= 0)
        return;

    const auto capacity = bands[0].getNumSamples();

    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const auto length = juce::jmin (capacity, numSamples - offset);
        // Uses filters 2 and 3, so running this path leaves process()'s filter state untouched.
        split (filters[2], filters[3], output, offset, length, channels);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                output[c][offset + i] = bands[0].getSample (c, i) + bands[1].getSample (c, i) + bands[2].getSample (c, i);
    }

    guardFilters();
    VDQ::clearNonFiniteSamples (output, channels, numSamples);
}

} // namespace halvorand::dsp
