/*
 * Switches a processing block between its processed (wet) and unprocessed (dry) signal with a
 * linear gain ramp held in bypassGain. Enable requests from any thread wait in an atomic until
 * applyPendingRequest takes them, at the start of processBlock or prepare, and retargets the ramp.
 * While the gain is steady, processBlock runs only the heard path, plus the other path on a
 * discarded copy when processInactivePath is set. While the gain moves, crossfade copies each
 * chunk into dryBuffer and wetBuffer, runs both paths and mixes them by the ramp into mixBuffer
 * before writing back.
 */
#include "VDQProcessorBase.h"

#include <cmath>

namespace juce
{

VDQProcessorBase::VDQProcessorBase()
{
    // Gives the scratch buffers a usable size from the member defaults (2 channels of 64 samples),
    // so a fade before prepare, or in a block kept sample by sample, still has room.
    ensureScratchSize (numChannels, maximumBlockSize);
}

int VDQProcessorBase::fadeStepsFor (float fadeSeconds, double rate) noexcept
{
    // The float fade time is widened before the multiplication: 0.01f lies slightly below
    // 0.01, which gives 440 steps at 44.1 kHz and 479 at 48 kHz.
    return (int) std::floor ((double) fadeSeconds * rate);
}

int VDQProcessorBase::currentFadeSteps() const noexcept
{
    // The ramp length follows the direction being moved towards, so enabled must already hold the
    // new state when this is called.
    return fadeStepsFor (enabled ? fadeInTime : fadeOutTime, sampleRate);
}

void VDQProcessorBase::prepare (double newSampleRate, int newMaximumBlockSize)
{
    // Taking the request first lets currentFadeSteps use the new direction, and the reset below
    // then jumps the gain to its target, so a block prepared right after setEnabled starts without
    // a fade.
    applyPendingRequest();

    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / newSampleRate;
    maximumBlockSize = newMaximumBlockSize;

    // Such a block keeps the scratch of construction (see setRunsSampleBySample), so nothing
    // larger is allocated for it.
    if (! runsSampleBySample)
        ensureScratchSize (numChannels, maximumBlockSize);

    // reset also ends any fade in progress: the gain jumps straight to its target.
    bypassGain.reset (currentFadeSteps());
}

void VDQProcessorBase::prepare (const dsp::ProcessSpec& spec)
{
    // Only the inactive path runs the dry delay: a block without it would hold a delay line
    // of 22000 samples per channel that nothing reads (processBypassed() then passes the
    // signal as the zero delay would).
    if (processInactivePath)
    {
        dryDelay.prepare (spec);
        // Until this is set, processBypassed leaves its output untouched.
        dryPathPrepared = true;
    }

    // Set before the forwarding call, which sizes the scratch buffers by numChannels.
    numChannels = (int) spec.numChannels;

    prepare (spec.sampleRate, (int) spec.maximumBlockSize);
}

void VDQProcessorBase::ensureScratchSize (int channels, int samples)
{
    // At least one channel and one sample, so the chunk loops of crossfade and processInactiveCopy
    // always advance; a capacity of 0 would never end them.
    channels = jmax (1, channels);
    samples = jmax (1, samples);

    for (auto* buffer : { &mixBuffer, &dryBuffer, &wetBuffer })
        buffer->setSize (channels, samples, false, true, false);
}

void VDQProcessorBase::setBlockSize (int newMaximumBlockSize)
{
    // Only records the size: the scratch buffers keep their prepared length and longer blocks are
    // split into chunks.
    maximumBlockSize = newMaximumBlockSize;
}

void VDQProcessorBase::reset()
{
    // Only the dry delay is cleared; the bypass gain and any fade in progress stay as they are.
    dryDelay.reset();
}

void VDQProcessorBase::setTempo (double beatsPerMinute)
{
    // An unordered comparison on purpose: a NaN tempo is stored, only 0 is ignored.
    if (! (beatsPerMinute == 0.0))
        tempo = beatsPerMinute;
}

void VDQProcessorBase::setEnabledWithoutFade (bool shouldBeEnabled)
{
    // requestedEnabled is stored first, so isEnabled reports the new state as soon as the request
    // exists; a later call before the next block replaces this request.
    requestedEnabled.store (shouldBeEnabled);
    pendingRequest.store (shouldBeEnabled ? enableWithoutFade : disableWithoutFade);
}

void VDQProcessorBase::setEnabled (bool shouldBeEnabled)
{
    requestedEnabled.store (shouldBeEnabled);
    pendingRequest.store (shouldBeEnabled ? enable : disable);
}

bool VDQProcessorBase::isEnabled() const noexcept
{
    return requestedEnabled.load();
}

// exchange takes and clears the request in one atomic step, so a request stored meanwhile by
// another thread stays pending for the next call.
void VDQProcessorBase::applyPendingRequest() noexcept
{
    // clang-format off
    switch (pendingRequest.exchange (none))
    {
        case enable:              applyEnabled (true); break;
        case disable:             applyEnabled (false); break;
        // bypassGain is left as it is; outside a fade processBlock looks only at this flag.
        case enableWithoutFade:   enabled = true; break;
        case disableWithoutFade:  enabled = false; break;
        case none:
        default:                  break;
    }
    // clang-format on
}

void VDQProcessorBase::applyEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;

    // With differing fade times the step count must change with the direction: reset rebuilds the
    // ramp length, then the gain is set back on the previous target, from which the new fade
    // starts.
    if (! approximatelyEqual (fadeInTime, fadeOutTime))
    {
        const auto target = bypassGain.getTargetValue();
        bypassGain.reset (currentFadeSteps());
        bypassGain.setCurrentAndTargetValue (target);
    }

    // setTargetValue starts a ramp of the set step count from the current value; a target equal to
    // the current target starts none.
    bypassGain.setTargetValue (shouldBeEnabled ? 1.0f : 0.0f);
}

void VDQProcessorBase::processBypassed (float**, float** output, int numSamples, int, int numOutputChannels)
{
    if (! dryPathPrepared)
        return;

    // Channels past the prepared count pass unchanged.
    const auto channels = jmin (numOutputChannels, numChannels);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = output[c];

        for (int i = 0; i < numSamples; ++i)
        {
            // Pushing before popping makes a zero delay return the sample just pushed.
            dryDelay.pushSample (c, data[i]);
            data[i] = dryDelay.popSample (c);
        }
    }
}

void VDQProcessorBase::processAlignedDry (float**, float**, int, int, int) {}

void VDQProcessorBase::process (const dsp::ProcessContextReplacing<float>&) {}

void VDQProcessorBase::process (float**, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    // The array form works in place on output, so the owner must already have put the input there.
    processInPlace (output, numSamples, numInputChannels, numOutputChannels);
}

void VDQProcessorBase::processInPlace (float** data, int numSamples, int, int numOutputChannels)
{
    for (int c = 0; c < numOutputChannels; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // processSample changes a local copy by reference, which is then stored back.
            auto sample = data[c][i];
            processSample (sample, c);
            data[c][i] = sample;
        }
    }
}

void VDQProcessorBase::processSample (float&, int) {}

void VDQProcessorBase::processWithSidechain (float**, float**, float**, int, int, int, int) {}

void VDQProcessorBase::processBlock (float** input, float** output, int numSamples,
                                     int numInputChannels, int numOutputChannels)
{
    // Requests are taken before the empty-block check, so zero-length calls never hold a state
    // change back.
    applyPendingRequest();

    if (numSamples <= 0)
        return;

    // Outside a fade no gain is applied; a disabled block without processInactivePath leaves the
    // output exactly as it came.
    if (! bypassGain.isSmoothing())
    {
        if (enabled)
        {
            // The dry path runs on a copy of the untouched output before process overwrites it.
            if (processInactivePath)
                processInactiveCopy (output, numSamples, numInputChannels, numOutputChannels, false);

            process (input, output, numSamples, numInputChannels, numOutputChannels);
        }
        else if (processInactivePath)
        {
            // Here the copy feeds the unheard wet path, and the heard dry path then runs on the
            // real output.
            processInactiveCopy (output, numSamples, numInputChannels, numOutputChannels, true);
            processBypassed (input, output, numSamples, numInputChannels, numOutputChannels);
        }

        return;
    }

    // In place: the output holds the input.
    jassert (numOutputChannels <= wetBuffer.getNumChannels());
    // Reading and writing the same buffer works because crossfade copies each chunk into scratch
    // before writing the mix back.
    const auto read = [output] (int c) -> const float* { return output[c]; };
    const auto write = [output] (int c) { return output[c]; };
    const auto runWet = [this, numInputChannels] (float** wet, int length, int channels) {
        process (wet, wet, length, jmin (numInputChannels, channels), channels);
    };

    // Channels beyond the scratch buffers' count are not touched during a fade.
    crossfade (numSamples, jmin (numOutputChannels, wetBuffer.getNumChannels()), processInactivePath, read, runWet, write);
}

void VDQProcessorBase::processBlock (const dsp::ProcessContextReplacing<float>& context)
{
    applyPendingRequest();

    // Unlike the array form, a steady disabled block leaves the context untouched and runs no
    // inactive path.
    if (! bypassGain.isSmoothing())
    {
        if (enabled)
            process (context);

        return;
    }

    const auto& inputBlock = context.getInputBlock();
    auto& outputBlock = context.getOutputBlock();
    const auto numSamples = (int) inputBlock.getNumSamples();

    if (numSamples <= 0)
        return;

    const auto read = [&inputBlock] (int c) -> const float* { return inputBlock.getChannelPointer ((size_t) c); };
    const auto write = [&outputBlock] (int c) { return outputBlock.getChannelPointer ((size_t) c); };
    const auto runWet = [this] (float** wet, int length, int channels) {
        // The wet scratch is wrapped as a block of exactly this chunk's channels and length.
        dsp::AudioBlock<float> wetBlock (wet, (size_t) channels, (size_t) length);
        process (dsp::ProcessContextReplacing<float> (wetBlock));
    };

    // The block-context form has no dry path of its own.
    crossfade (numSamples, jmin ((int) inputBlock.getNumChannels(), wetBuffer.getNumChannels()), false, read, runWet, write);
}

void VDQProcessorBase::processInactiveCopy (float** output, int numSamples, int numInputChannels,
                                            int numOutputChannels, bool runWetPath)
{
    // The path that is not heard still runs, on a scratch copy whose result is discarded.
    const auto channels = jmin (numOutputChannels, wetBuffer.getNumChannels());

    for (int offset = 0; offset < numSamples; offset += wetBuffer.getNumSamples())
    {
        const auto length = jmin (wetBuffer.getNumSamples(), numSamples - offset);

        for (int c = 0; c < channels; ++c)
            wetBuffer.copyFrom (c, 0, output[c] + offset, length);

        // The pointers are wetBuffer's own, so the unheard path runs in place on the scratch copy.
        auto** scratch = const_cast<float**> (wetBuffer.getArrayOfWritePointers());

        if (runWetPath)
            process (scratch, scratch, length, jmin (numInputChannels, channels), channels);
        else
            processBypassed (scratch, scratch, length, channels, channels);
    }
}

template <typename ReadChannel, typename RunWet, typename WriteChannel>
void VDQProcessorBase::crossfade (int numSamples, int channels, bool runDryPath, ReadChannel&& read, RunWet&& runWet,
                                  WriteChannel&& write)
{
    // The ramp advances numSamples + 1 steps per faded block: one for the start gain and one
    // for every sample.
    const auto startGain = bypassGain.getNextValue();
    // The gain is stepped once per sample only to find where it ends, then applied as one straight
    // line: 64 samples of a 440-step fade-in from 0 give startGain 1/440 and endGain 65/440.
    auto endGain = startGain;

    for (int i = 0; i < numSamples; ++i)
        endGain = bypassGain.getNextValue();

    // numSamples is positive here, since both callers return earlier on an empty block.
    const auto gainStep = (endGain - startGain) / (float) numSamples;
    const auto capacity = wetBuffer.getNumSamples();
    auto** dry = const_cast<float**> (dryBuffer.getArrayOfWritePointers());
    auto** wet = const_cast<float**> (wetBuffer.getArrayOfWritePointers());

    // A block longer than prepared is faded in pieces along the same straight line.
    for (int offset = 0; offset < numSamples; offset += capacity)
    {
        const auto length = jmin (capacity, numSamples - offset);
        // Chunk ends lie on the block's line, so chunks join without a jump: a capacity of 64 and
        // a 100-sample block give chunks 0 to 64 and 64 to 100.
        const auto chunkStart = startGain + gainStep * (float) offset;
        const auto chunkEnd = chunkStart + gainStep * (float) length;

        for (int c = 0; c < channels; ++c)
        {
            // Both copies are taken before either path runs, as read may return the very buffer
            // that write fills.
            dryBuffer.copyFrom (c, 0, read (c) + offset, length);
            wetBuffer.copyFrom (c, 0, read (c) + offset, length);
        }

        // Without a dry path the dry copy stays the unprocessed input.
        if (runDryPath)
            processBypassed (dry, dry, length, channels, channels);

        runWet (wet, length, channels);

        for (int c = 0; c < channels; ++c)
        {
            // Dry is weighted 1 minus the gain and wet by the gain, both ramping across the chunk,
            // so the weights add up to 1 at every sample.
            mixBuffer.copyFromWithRamp (c, 0, dry[c], length, 1.0f - chunkStart, 1.0f - chunkEnd);
            mixBuffer.addFromWithRamp (c, 0, wet[c], length, chunkStart, chunkEnd);
            FloatVectorOperations::copy (write (c) + offset, mixBuffer.getReadPointer (c), length);
        }
    }

    // crossfade runs only while the gain is smoothing, so this fires in the single block whose
    // fade-out reaches its end.
    if (! bypassGain.isSmoothing() && ! enabled)
        bypassFadeFinished();
}

} // namespace juce
