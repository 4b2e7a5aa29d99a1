#include "SamplerSound.h"
#include "SampleRenderer.h"

#include <cmath>

namespace halvorand
{
namespace
{
template <typename Value>
Value unitFraction (Value fraction) noexcept
{
    return std::isnan (fraction) ? Value (0) : juce::jlimit (Value (0), Value (1), fraction);
}

bool isUsableRate (double rate) noexcept
{
    return std::isfinite (rate) && rate > 0.0;
}
} // namespace

SamplerSound::SamplerSound() = default;
SamplerSound::~SamplerSound() = default;

bool SamplerSound::loadFile (const juce::File& fileToLoad, double engineSampleRate)
{
    if (! isUsableRate (engineSampleRate))
        return false;

    const juce::ScopedLock sl (loaderLock);
    std::optional<SampleFile> newFile;

    try
    {
        juce::String refusal;
        newFile = readSampleFile (fileToLoad, engineSampleRate, refusal);

        if (! newFile.has_value())
            return refuseLocked (refusal);
    }
    catch (const std::bad_alloc&)
    {
        return refuseLocked (outOfMemory);
    }

    return adoptAtRateLocked (std::move (newFile), engineSampleRate);
}

bool SamplerSound::setEngineSampleRate (double engineSampleRate)
{
    if (! isUsableRate (engineSampleRate))
        return false;

    const juce::ScopedLock sl (loaderLock);

    if (! loaded)
    {
        sampleRate = engineSampleRate;
        return true;
    }

    // The sample is held at this rate already (a host restarting its engine, changing its
    // block size or bouncing offline prepares at the rate it had): nothing is made again. The
    // voices keep the rendering they played until their next note, so a new one would be made
    // beside it, a copy more than a load holds.
    if (engineSampleRate == sampleRate && fullBuffer->getNumSamples() > 0)
        return true;

    try
    {
        // The copies at the old rate go before those at the new rate are made, so that a rate
        // change holds no more than a load at that rate does. The rendering goes when no voice
        // holds it (in a prepare none does); a note started before the new one is published
        // plays silence rather than the old rate's samples at the wrong speed.
        fullBuffer = std::make_shared<const juce::AudioBuffer<float>>();
        rendered.publish (std::make_shared<const RenderedSample>());

        // At a higher rate the held copies grow with it. A sample that no longer fits is not
        // played at the old rate's pitch: the sound goes silent until a rate (or a file) fits.
        if (const auto refusal = tooLongRefusal (file.buffer.getNumSamples(), file.buffer.getNumChannels(),
                                                 file.sampleRate, engineSampleRate);
            refusal.isNotEmpty())
        {
            sampleRate = engineSampleRate;
            lastRefusal = refusal;
            renderLocked();
            return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        return refuseLocked (outOfMemory);
    }

    return adoptAtRateLocked (std::nullopt, engineSampleRate);
}

bool SamplerSound::adoptAtRateLocked (std::optional<SampleFile> newFile, double engineSampleRate)
{
    try
    {
        const auto& source = newFile.has_value() ? *newFile : file;
        auto newFull = std::make_shared<const juce::AudioBuffer<float>> (resampleToRate (source, engineSampleRate));

        if (newFull->getNumSamples() == 0)
            return false;

        if (newFile.has_value())
            file = std::move (*newFile);

        fullBuffer = std::move (newFull);
        sampleRate = engineSampleRate;
        loaded = true; // a rate change finds it set already
        lastRefusal.clear();
    }
    catch (const std::bad_alloc&)
    {
        return refuseLocked (outOfMemory);
    }

    renderLocked();
    return true;
}

bool SamplerSound::refuseLocked (const juce::String& reason)
{
    lastRefusal = reason;
    return false;
}

juce::String SamplerSound::getLastRefusal() const
{
    const juce::ScopedLock sl (loaderLock);
    return lastRefusal;
}

void SamplerSound::setLastRefusal (const juce::String& reason)
{
    const juce::ScopedLock sl (loaderLock);
    lastRefusal = reason;
}

std::shared_ptr<const juce::AudioBuffer<float>> SamplerSound::getFullBuffer() const
{
    const juce::ScopedLock sl (loaderLock);
    return fullBuffer;
}

void SamplerSound::render()
{
    const juce::ScopedLock sl (loaderLock);
    renderLocked();
}

bool SamplerSound::renderLocked()
{
    if (! loaded)
        return false;

    try
    {
        auto rendering = std::make_shared<const RenderedSample> (renderSample (*fullBuffer, getRegion(), sampleRate));
        rendered.publish (rendering);

        if (onSampleRendered != nullptr)
            onSampleRendered (rendering->buffer);
    }
    catch (const std::bad_alloc&)
    {
        // The previous rendering stays; the next render tries again.
        return false;
    }

    return true;
}

void SamplerSound::publishRendering (RenderedSample::Ptr rendering)
{
    const juce::ScopedLock sl (loaderLock);
    rendered.publish (std::move (rendering));
}

void SamplerSound::releaseRetiredRenderings()
{
    const juce::ScopedLock sl (loaderLock);
    rendered.releaseRetired();
}

void SamplerSound::setStart (float fraction) noexcept { start = unitFraction (fraction); }
void SamplerSound::setLength (double fraction) noexcept { length = unitFraction (fraction); }
void SamplerSound::setFadeIn (double fraction) noexcept { fadeIn = unitFraction (fraction); }
void SamplerSound::setFadeOut (double fraction) noexcept { fadeOut = unitFraction (fraction); }
void SamplerSound::setLoop (double fraction) noexcept { loop = unitFraction (fraction); }

SampleRegion SamplerSound::getRegion() const noexcept
{
    return { start.load(), length.load(), fadeIn.load(), fadeOut.load(), loop.load() };
}

} // namespace halvorand
