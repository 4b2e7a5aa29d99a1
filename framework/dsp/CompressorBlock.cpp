/*
 * Runs the compressor in place on the output buffers, in pieces no longer than the prepared block
 * size. Each piece goes through input gain, the pre-processor, the side-chain fill, the side
 * chain's gain computation, mix and range, the meter, the gain stage, output gain, make-up and
 * listen. allocateBuffers sizes every buffer and pointer array, both at construction and in
 * prepare, so processing allocates nothing.
 */
#include "CompressorBlock.h"
#include "CompressorTimeConstants.h"
#include "VDQSampleGuard.h"

#include <cmath>

namespace ap::dsp
{

Compressor::Compressor()
{
    // Buffers exist even before prepare, so a block processed early still has room to run.
    allocateBuffers (numChannels, maximumBlockSize);
    gainStage = std::make_unique<CompressorVCAGainStage>();
}

Compressor::~Compressor() = default;

void Compressor::allocateBuffers (int channels, int samples)
{
    // A spec of zero still leaves one channel and one sample, so processing runs one sample per
    // piece instead of never advancing.
    channels = juce::jmax (1, channels);
    samples = juce::jmax (1, samples);

    for (auto* buffer : { &sidechainBuffer, &gains, &gainsCopy, &previousOutput })
    {
        buffer->setSize (channels, samples);
        buffer->clear();
    }

    for (auto* pointers : { &inputPiece, &outputPiece, &sidechainPiece })
        pointers->assign ((size_t) channels, nullptr);

    // Matching the allocated size means the first piece of that length does not clear
    // previousOutput again; it was just cleared above.
    lastBlockLength = samples;
}

void Compressor::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    allocateBuffers ((int) spec.numChannels, (int) spec.maximumBlockSize);

    if (preProcessor != nullptr)
        preProcessor->prepare (spec);

    sidechain.prepare (spec);

    if (auto* block = dynamic_cast<juce::VDQProcessorBase*> (gainStage.get()))
        block->prepare (spec);

    // Each smoother jumps to its target, so a setting made before prepare takes effect at once
    // instead of ramping from the old value.
    for (auto* smoother : { &inputGain, &outputGain, &mix })
    {
        smoother->reset (tenMillisecondSteps (sampleRate));
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());
    }
}

void Compressor::reset()
{
    juce::VDQProcessorBase::reset();
    sidechain.reset();

    if (auto* block = dynamic_cast<juce::VDQProcessorBase*> (gainStage.get()))
        block->reset();
}

void Compressor::setThreshold (float decibels)
{
    getGainComputer().setThreshold (decibels);
}

void Compressor::setInputGain (float linearGain) noexcept
{
    if (std::isfinite (linearGain))
        inputGain.setTargetValue (linearGain);
}

void Compressor::setOutputGain (float linearGain) noexcept
{
    if (std::isfinite (linearGain))
        outputGain.setTargetValue (linearGain);
}

void Compressor::setMix (float wetAmount) noexcept
{
    if (std::isfinite (wetAmount))
        mix.setTargetValue (wetAmount);
}

void Compressor::setPreProcessor (std::unique_ptr<juce::VDQProcessorBase> newPreProcessor)
{
    preProcessor = std::move (newPreProcessor);

    // The pre-processor is prepared with the sizes the buffers already have, so one installed
    // after prepare() is ready at once.
    if (preProcessor != nullptr)
        preProcessor->prepare (juce::dsp::ProcessSpec { sampleRate, (juce::uint32) sidechainBuffer.getNumSamples(),
                                                        (juce::uint32) sidechainBuffer.getNumChannels() });
}

void Compressor::setGainStage (std::unique_ptr<CompressorGainStageBase> newGainStage)
{
    gainStage = std::move (newGainStage);

    if (auto* block = dynamic_cast<juce::VDQProcessorBase*> (gainStage.get()))
        block->prepare (juce::dsp::ProcessSpec { sampleRate, (juce::uint32) sidechainBuffer.getNumSamples(),
                                                 (juce::uint32) sidechainBuffer.getNumChannels() });
}

void Compressor::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    processWithSidechain (input, output, nullptr, numSamples, numInputChannels, numOutputChannels, 0);
}

void Compressor::processWithSidechain (float** input, float** output, float** sidechainChannels, int numSamples,
                                       int numInputChannels, int numOutputChannels, int numSidechainChannels)
{
    // The per-channel state exists for the prepared channels only.
    jassert (numOutputChannels <= sidechainBuffer.getNumChannels());
    // Example: with 2 prepared channels and 4 outputs, 2 channels are processed. A null input or
    // side-chain array counts as 0 channels, so it is never indexed.
    const auto channels = juce::jmin (numOutputChannels, sidechainBuffer.getNumChannels());
    const auto inputs = input != nullptr ? juce::jlimit (0, channels, numInputChannels) : 0;
    const auto sidechains = sidechainChannels != nullptr ? juce::jlimit (0, channels, numSidechainChannels) : 0;

    if (numSamples <= 0 || channels <= 0)
        return;

    // A block longer than the prepared maximum runs in pieces.
    const auto capacity = sidechainBuffer.getNumSamples();

    // Example: with a capacity of 512 and 1200 samples, the pieces are 512, 512 and 176 long, and
    // each piece's channel pointers are advanced by its offset.
    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const auto length = juce::jmin (capacity, numSamples - offset);

        for (int c = 0; c < channels; ++c)
            outputPiece[(size_t) c] = output[c] + offset;

        for (int c = 0; c < inputs; ++c)
            inputPiece[(size_t) c] = input[c] + offset;

        for (int c = 0; c < sidechains; ++c)
            sidechainPiece[(size_t) c] = sidechainChannels[c] + offset;

        processPiece (inputPiece.data(), outputPiece.data(), sidechainPiece.data(), length, inputs, channels, sidechains);
    }
}

void Compressor::processPiece (float** input, float** output, float** sidechainChannels, int n,
                               int numInputChannels, int c, int k) noexcept
{
    // The previous block's output (the feedback side chain) only lines up with blocks of the
    // same length: a new length starts it from silence.
    if (n != lastBlockLength)
    {
        previousOutput.clear();
        lastBlockLength = n;
    }

    // A NaN or infinity would settle in the envelopes; it is silence from here on.
    VDQ::clearNonFiniteSamples (output, c, n);

    // The multiply is skipped while the gain rests at 1. While the gain ramps, every channel gets
    // the same smoothed value for a given sample.
    if (inputGain.isSmoothing() || inputGain.getTargetValue() != 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto g = inputGain.getNextValue();

            for (int ch = 0; ch < c; ++ch)
                output[ch][i] *= g;
        }
    }

    if (preProcessor != nullptr)
        preProcessor->processBlock (input, output, n, numInputChannels, c);

    // The side chain is filled after input gain and pre-processing, so feed-forward detection sees
    // the signal that the gain stage acts on.
    fillSidechain (output, sidechainChannels, n, c, k);
    sidechain.processSidechain (sidechainBuffer, gains, c, n);
    applyMixAndRange (c, n);

    for (int ch = 0; ch < c; ++ch)
        gainsCopy.copyFrom (ch, 0, gains, ch, 0, n);

    updateMeter (n);

    juce::dsp::AudioBlock<float> block (output, (size_t) c, (size_t) n);
    gainStage->applyGain (block, gains);

    if (outputGain.isSmoothing() || outputGain.getTargetValue() != 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto g = outputGain.getNextValue();

            for (int ch = 0; ch < c; ++ch)
                output[ch][i] *= g;
        }
    }

    if (autoMakeup)
    {
        // The mix target is used here, not the per-sample ramp. Example: 7.5 dB x mix 0.5 x amount
        // 1 = 3.75 dB, which gives a factor of 10^0.1875, about 1.54.
        const auto decibels = autoMakeupGain() * mix.getTargetValue() * makeupAmount;
        const auto factor = decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;

        for (int ch = 0; ch < c; ++ch)
            juce::FloatVectorOperations::multiply (output[ch], factor, n);
    }

    // Stored after make-up and before listen, so feedback mode detects the compressed signal
    // rather than the monitor.
    for (int ch = 0; ch < c; ++ch)
        previousOutput.copyFrom (ch, 0, output[ch], n);

    if (listen)
        listenToMonitor (output, n, c);

    // Gains up to +100 dB may still take an enormous sample beyond the float range.
    VDQ::clearNonFiniteSamples (output, c, n);
}

void Compressor::fillSidechain (float** output, float** sidechainChannels, int n, int c, int k) noexcept
{
    for (int ch = 0; ch < c; ++ch)
    {
        auto* destination = sidechainBuffer.getWritePointer (ch);
        juce::FloatVectorOperations::clear (destination, n);

        // With the external side chain set, channels at or beyond k stay silent from the clear
        // above. Any mode other than 0 reads previousOutput, unless the external side chain is
        // set, in which case the channel stays cleared.
        if (sidechainMode == 0)
        {
            if (! externalSidechain)
                juce::FloatVectorOperations::copy (destination, output[ch], n);
            else if (ch < k)
                juce::FloatVectorOperations::copy (destination, sidechainChannels[ch], n);
        }
        else if (! externalSidechain)
        {
            juce::FloatVectorOperations::copy (destination, previousOutput.getReadPointer (ch), n);
        }
    }

    // An external side chain is not ours to clean; its copy is.
    if (externalSidechain)
        VDQ::clearNonFiniteSamples (sidechainBuffer.getArrayOfWritePointers(), c, n);
}

void Compressor::applyMixAndRange (int c, int n) noexcept
{
    const auto limited = range != -1.0f;
    // Example: a range of 12 dB gives a floorGain of 10^-0.6, about 0.251. A range of 100 dB or
    // more lets gains reach 0.
    const auto floorGain = -range <= -100.0f ? 0.0f : std::pow (10.0f, -range * 0.05f);

    if (! limited && ! mix.isSmoothing() && mix.getTargetValue() == 1.0f)
    {
        // 1 + (1 - 1) is 1.
        if (getGainComputer().gaveUnityGains())
            return;

        // 1 + 1 x (g - 1), as the general loop computes it.
        for (int ch = 0; ch < c; ++ch)
        {
            auto* g = gains.getWritePointer (ch);

            for (int i = 0; i < n; ++i)
                g[i] = 1.0f + (g[i] - 1.0f);
        }

        return;
    }

    // The floor is applied before the mix. At m = 0.5, a floored gain of 0.251 becomes 1 + 0.5 x
    // (0.251 - 1), about 0.626.
    for (int i = 0; i < n; ++i)
    {
        const auto m = mix.getNextValue();

        for (int ch = 0; ch < c; ++ch)
        {
            auto g = gains.getSample (ch, i);

            if (limited)
                g = juce::jmax (g, floorGain);

            gains.setSample (ch, i, 1.0f + m * (g - 1.0f));
        }
    }
}

void Compressor::updateMeter (int n) noexcept
{
    // (Gains of exactly 1 stay so through a mix of 1 without a range.)
    const auto unity = getGainComputer().gaveUnityGains() && range == -1.0f && ! mix.isSmoothing() && mix.getTargetValue() == 1.0f;
    // When the gains are known to be exactly 1, the search for the minimum is skipped.
    const auto minimum = unity ? 1.0f : juce::FloatVectorOperations::findMinimum (gains.getReadPointer (0), n);
    meter.exchange (CompressorGainComputer::levelDecibels (minimum));
}

void Compressor::listenToMonitor (float** output, int n, int c) noexcept
{
    const auto& monitor = sidechain.getMonitor();
    const auto monitorChannels = sidechain.getMonitorChannels();

    if (n <= 0 || monitorChannels <= 0)
        return;

    // With exactly two output channels, channel 1 hears monitor channel 1, or channel 0 when the
    // monitor is mono. Any further output channels keep the compressed signal.
    juce::FloatVectorOperations::copy (output[0], monitor.getReadPointer (0), n);

    if (c == 2)
        juce::FloatVectorOperations::copy (output[1], monitor.getReadPointer (monitorChannels >= 2 ? 1 : 0), n);
}

} // namespace ap::dsp
