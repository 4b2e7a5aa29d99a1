/*
 * Wires the sampler's sound, its render worker and the synthesiser together. Each region setter
 * hands its value to the sound before asking the worker for a render, so that render uses the new
 * value; waitForPendingRender blocks on the same worker. The sample path sits behind pathLock so
 * it can be read while another thread sets it. setSampleRate uses the recorded path to try again a
 * load the sound does not hold.
 */
#include "SamplerEngine.h"

SamplerEngine::EnvelopeSettings::EnvelopeSettings (float attackSeconds, float holdSeconds, float decaySeconds,
                                                  float sustainLevel, float releaseSeconds, float velocityPercent,
                                                  float amountPercent) noexcept
    : attack (attackSeconds), hold (holdSeconds), decay (decaySeconds), sustain (sustainLevel),
      release (releaseSeconds), velocity (velocityPercent), amount (amountPercent)
{
}

SamplerEngine::SamplerEngine()
    : sound (new halvorand::SamplerSound()),
      renderWorker (*sound)
{
    // The engine's callback is looked up at each rendering, so it may be set after construction;
    // while it is unset, renderings are not passed on.
    sound->onSampleRendered = [this] (juce::AudioBuffer<float> rendered)
    {
        if (onSampleRendered != nullptr)
            onSampleRendered (rendered);
    };

    synth.addSound (sound.get());
}

SamplerEngine::~SamplerEngine() = default;

void SamplerEngine::loadSample (juce::String path)
{
    {
        const juce::ScopedLock sl (pathLock);
        samplePath = path;
    }

    // Only an absolute path reaches the sound; a relative one is only recorded.
    if (juce::File::isAbsolutePath (path))
        sound->loadFile (juce::File (path), sampleRate);
}

void SamplerEngine::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;

    // Without a loaded sample, the recorded path is tried again at the new rate.
    if (sound->isLoaded())
        sound->setEngineSampleRate (newSampleRate);
    else
        loadSample (getSamplePath());
}

juce::String SamplerEngine::getSamplePath() const
{
    const juce::ScopedLock sl (pathLock);
    return samplePath;
}

void SamplerEngine::setSampleStart (float fraction)
{
    sound->setStart (fraction);
    renderWorker.requestRender();
}

void SamplerEngine::setSampleLength (double fraction)
{
    sound->setLength (fraction);
    renderWorker.requestRender();
}

void SamplerEngine::setSampleFadeIn (double fraction)
{
    sound->setFadeIn (fraction);
    renderWorker.requestRender();
}

void SamplerEngine::setSampleFadeOut (double fraction)
{
    sound->setFadeOut (fraction);
    renderWorker.requestRender();
}

void SamplerEngine::setSampleLoop (double fraction)
{
    sound->setLoop (fraction);
    renderWorker.requestRender();
}

bool SamplerEngine::waitForPendingRender (int timeoutMilliseconds) const
{
    return renderWorker.waitUntilRendered (timeoutMilliseconds);
}

void SamplerEngine::applyVoiceSettings() noexcept
{
}
