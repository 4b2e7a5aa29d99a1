#include "ErosionProcessor.h"

#include <cmath>

namespace halvorand
{

namespace
{
bool isPositive (float value) noexcept { return std::isfinite (value) && value > 0.0f; }
} // namespace

ErosionProcessor::ErosionProcessor()
{
    random.setSeedRandomly();
    allocateBuffers();
    designFilter();
}

ErosionProcessor::~ErosionProcessor() = default;

//==============================================================================
int ErosionProcessor::latencySamplesFor (double rate) noexcept
{
    // Whole samples: a fixed delay of 220.5 samples (44.1 kHz) would be read halfway between
    // two samples, a low-pass with a null at Nyquist, even with the knob at 0.
    return rate > 0.0 ? (int) std::floor (rate / 200.0) + 1 : 1;
}

double ErosionProcessor::bandPassCentreFor (double hertz, double rate) noexcept
{
    return juce::jlimit (1.0, juce::jmax (1.0, 0.45 * rate), hertz);
}

juce::IIRCoefficients ErosionProcessor::designBandPass (double hertz, double quality, double rate) noexcept
{
    return juce::IIRCoefficients::makeBandPass (rate, bandPassCentreFor (hertz, rate), quality);
}

void ErosionProcessor::setFrequency (float hertz) noexcept
{
    if (isPositive (hertz))
        frequency.store (hertz);
}

void ErosionProcessor::setQ (float quality) noexcept
{
    if (isPositive (quality))
        q.store (quality);
}

void ErosionProcessor::setDepth (float newDepth) noexcept
{
    if (std::isfinite (newDepth))
        depth.store (newDepth);
}

void ErosionProcessor::setFeedback (float share) noexcept
{
    if (std::isfinite (share))
        feedback.store (juce::jlimit (0.0f, 0.99f, share));
}

void ErosionProcessor::updateFilter() noexcept
{
    designedFrequency.store (frequency.load());
    designedQ.store (q.load());
}

//==============================================================================
float ErosionProcessor::BandPass::process (float x) noexcept
{
    auto y = b0 * x + s1;

    if (! (y < -1.0e-8f || y > 1.0e-8f))
        y = 0.0f;

    s1 = b1 * x - a1 * y + s2;
    s2 = b2 * x - a2 * y;
    return y;
}

void ErosionProcessor::designFilter() noexcept
{
    appliedFrequency = designedFrequency.load();
    appliedQ = designedQ.load();

    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const auto design = designBandPass ((double) appliedFrequency, (double) appliedQ, rate);
    const auto* c = design.coefficients;
    bandPass.b0 = c[0];
    bandPass.b1 = c[1];
    bandPass.b2 = c[2];
    bandPass.a1 = c[3];
    bandPass.a2 = c[4];
}

void ErosionProcessor::applyPendingDesign() noexcept
{
    if (designedFrequency.load() != appliedFrequency || designedQ.load() != appliedQ)
        designFilter();
}

void ErosionProcessor::allocateBuffers()
{
    const auto length = sampleRate > 0.0 ? (int) std::floor (sampleRate) + 1 : 1;

    if (delayBuffer.getNumChannels() != 2 || delayBuffer.getNumSamples() != length)
        delayBuffer.setSize (2, length);

    delayBuffer.clear();
    writeIndex = 0;
}

//==============================================================================
void ErosionProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    allocateBuffers();
    designFilter();
    bandPass.resetState();
}

void ErosionProcessor::reset()
{
    juce::VDQProcessorBase::reset();
    allocateBuffers();
    bandPass.resetState();
}

void ErosionProcessor::process (float**, float** output, int numSamples, int, int numOutputChannels)
{
    applyPendingDesign();

    jassert (numOutputChannels <= delayBuffer.getNumChannels());
    const auto channels = juce::jmin (numOutputChannels, delayBuffer.getNumChannels());
    const auto length = delayBuffer.getNumSamples();

    if (channels <= 0 || length < 2)
        return;

    const auto fixedDelay = (double) (latencySamplesFor (sampleRate) - 1);
    const auto modulationScale = 0.003 * (double) depth.load() * sampleRate;
    const auto longestDelay = (double) (length - 2);
    const auto share = feedback.load();
    float* history[] { delayBuffer.getWritePointer (0), delayBuffer.getWritePointer (1) };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto noise = random.nextFloat() * 2.0f - 1.0f;
        auto modulation = bandPass.process (noise);

        if (! std::isfinite (modulation))
        {
            modulation = 0.0f;
            bandPass.resetState();
        }

        auto delay = fixedDelay + (double) modulation * modulationScale;

        if (! std::isfinite (delay))
            delay = fixedDelay;

        // One sample more than the delay: the sample written last lies one behind the write index.
        auto readPosition = (double) writeIndex - 1.0 - juce::jlimit (0.0, longestDelay, delay);

        if (readPosition < 0.0)
            readPosition += (double) length;

        auto k = (int) readPosition;
        const auto fraction = (float) (readPosition - (double) k);

        if (k >= length)
            k -= length;

        const auto next = k + 1 < length ? k + 1 : 0;

        for (int c = 0; c < channels; ++c)
        {
            auto* buffer = history[c];
            const auto x = output[c][i];
            const auto out = buffer[k] + (buffer[next] - buffer[k]) * fraction;
            output[c][i] = out;
            buffer[writeIndex] = out * share + x;
        }

        if (++writeIndex >= length)
            writeIndex = 0;
    }
}

} // namespace halvorand
