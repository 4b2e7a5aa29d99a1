/*
 * Cuts a region out of a two-channel buffer and shapes it into a rendered sample. renderSample
 * works out the span and copies it, duplicating a mono source's one channel. It then applies the
 * helpers in a fixed order: the fade-in across the whole region, the linear fade-out at its end,
 * and then either the loop crossfade or a short raised-cosine end fade. The helpers share no
 * state.
 */
#include "SampleRenderer.h"

#include <cmath>

namespace halvorand
{
namespace
{
// Gain falls from 1 at index 0 toward 0 as index nears count; count 4 gives 1, 0.854, 0.5 and
// 0.146.
float raisedCosine (int index, int count)
{
    // The divisor passes through float on purpose: the curve's shape is fixed to that rounding.
    const auto x = (double) index * juce::MathConstants<double>::pi / (double) (float) count;
    return (float) ((std::cos (x) + 1.0) * 0.5);
}

void applyFadeIn (juce::AudioBuffer<float>& buffer, double depth)
{
    const auto count = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int k = 0; k < count; ++k)
            data[k] *= (float) ((1.0 - depth) + depth * ((float) k / (float) count));
    }
}

void applyFadeOut (juce::AudioBuffer<float>& buffer, double fraction)
{
    const auto count = buffer.getNumSamples();
    // For example, 1000 samples at fraction 0.25 ramp the last 250 down to zero.
    const auto fadeLength = juce::jlimit (0, count, (int) (count * fraction));

    if (fadeLength > 0)
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, count - fadeLength, fadeLength, 1.0f, 0.0f);
}

// The end of the region crossfades from its own content into the region's beginning, so a
// voice that jumps back to the loop start continues without a step.
void applyLoopCrossfade (juce::AudioBuffer<float>& buffer, double loop)
{
    const auto count = buffer.getNumSamples();
    // With 1000 samples and loop 0.5, the last 250 samples blend into samples 0 to 249. A loop of
    // at most 1 keeps the fade within half the buffer, so the head never reads a tail sample
    // already overwritten.
    const auto fadeLength = (int) ((double) (count / 2) * loop);
    const auto fadeStart = count - fadeLength;

    if (fadeLength <= 0)
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer (channel);

        for (int l = 0; l < fadeLength; ++l)
        {
            const auto x = (double) l * juce::MathConstants<double>::pi / (double) (float) fadeLength;
            const auto tail = data[fadeStart + l];
            // The head's weight rises from 0 as the tail's falls from 1, so the first blended
            // sample is the tail's own.
            data[fadeStart + l] = data[l] * (float) ((1.0 - std::cos (x)) * 0.5) + tail * (float) ((std::cos (x) + 1.0) * 0.5);
        }
    }
}

void applyEndFade (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto count = buffer.getNumSamples();
    // The constant passes through float, so 48 kHz gives 479 samples, not 480.
    const auto tenMilliseconds = (int) (sampleRate * (double) 0.01f);
    const auto fadeLength = juce::jmin (count, tenMilliseconds);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* data = buffer.getWritePointer (channel, count - juce::jmax (0, fadeLength));

        for (int k = 0; k < fadeLength; ++k)
            data[k] *= raisedCosine (k, fadeLength);
    }
}
} // namespace

RenderedSample renderSample (const juce::AudioBuffer<float>& fullBuffer, const SampleRegion& region, double sampleRate)
{
    const auto total = fullBuffer.getNumSamples();
    const auto start = juce::jlimit (0, total, (int) ((float) total * region.start));
    const auto end = (juce::int64) start + (juce::int64) ((double) total * region.length);
    // Clamped to what the buffer holds past start: 1000 samples with start 0.9 and length 0.5 give
    // start 900 and count 100.
    const auto count = (int) juce::jlimit ((juce::int64) 0, (juce::int64) (total - start), juce::jmin ((juce::int64) total, end) - start);

    RenderedSample result;
    result.region = region;
    result.buffer.setSize (2, count);

    // An empty span or a source with no channels skips copying and shaping; the result still
    // carries its region.
    if (count == 0 || fullBuffer.getNumChannels() == 0)
        return result;

    for (int channel = 0; channel < 2; ++channel)
        result.buffer.copyFrom (channel, 0, fullBuffer, juce::jmin (channel, fullBuffer.getNumChannels() - 1), start, count);

    applyFadeIn (result.buffer, region.fadeIn);
    applyFadeOut (result.buffer, region.fadeOut);

    // A loop replaces the end fade; a full-length region without a loop keeps its ending unfaded.
    if (region.loop > 0.0)
        applyLoopCrossfade (result.buffer, region.loop);
    else if (region.length < 1.0)
        applyEndFade (result.buffer, sampleRate);

    // At 1000 samples and loop 0.5 this gives 250, the length of the blended head, so a jump back
    // resumes just after the crossfaded part.
    result.loopStart = (int) ((double) count * region.loop * 0.5);
    return result;
}

} // namespace halvorand
