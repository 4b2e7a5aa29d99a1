#include "SamplerEngine.h"
#include "SamplerVoice.h"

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
    sound->onSampleRendered = [this] (juce::AudioBuffer<float> rendered)
    {
        if (onSampleRendered != nullptr)
            onSampleRendered (rendered);
    };

    synth.setCurrentPlaybackSampleRate (sampleRate.load());

    for (int i = 0; i < voiceCount; ++i)
        synth.addVoice (new halvorand::SamplerVoice (*this));

    synth.addSound (sound.get());
    applyVoiceSettings();
}

SamplerEngine::~SamplerEngine() = default;

bool SamplerEngine::loadSample (juce::String path)
{
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // A file that is not there yet is still the sample that was asked for: its path is kept so
    // that the next rate change loads it. One that is there but refused (not audio, too long)
    // leaves the path and the sound as they were.
    if (file == juce::File() || ! file.exists())
    {
        const juce::ScopedLock sl (pathLock);
        samplePath = path;
        return false;
    }

    if (! sound->loadFile (file, sampleRate))
        return false;

    {
        const juce::ScopedLock sl (pathLock);
        samplePath = path;
    }

    testSampler.getTestSound().setSample (sound->getFullBuffer());
    return true;
}

void SamplerEngine::setSampleRate (double newSampleRate)
{
    sampleRate = newSampleRate;

    if (! sound->isLoaded())
    {
        loadSample (getSamplePath());
    }
    else
    {
        sound->setEngineSampleRate (newSampleRate);

        // Also after a refused rate: the test sampler then plays the same silence as the voices.
        testSampler.getTestSound().setSample (sound->getFullBuffer());
    }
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

void SamplerEngine::notesStarted() noexcept
{
    if (sound->hasRetiredRenderings())
        renderWorker.requestTidy();
}

void SamplerEngine::applyVoiceSettings() noexcept
{
    synth.setLegato (glideOn.load());
    settingsVersion.fetch_add (1);
}

std::uint32_t SamplerEngine::getVoiceSettingsVersion() const noexcept
{
    return settingsVersion.load();
}

halvorand::VoiceSettings SamplerEngine::getVoiceSettings() const noexcept
{
    const auto read = [] (const EnvelopeSettings& e)
    {
        return halvorand::EnvelopeValues { e.attack.load(), e.hold.load(), e.decay.load(), e.sustain.load(),
                                           e.release.load(), e.velocity.load(), e.amount.load() };
    };

    halvorand::VoiceSettings s;
    s.volume = read (volumeEnvelope);
    s.pitch = read (pitchEnvelope);
    s.filter = read (filterEnvelope);
    s.timeScale = timeScale.load();
    s.holdScale = holdScale.load();
    s.keytrack = keytrack.load();
    s.resonance = resonance.load();
    s.cutoff = cutoff.load();
    s.filterType = (int) filterType.load();
    s.glideOn = glideOn.load();
    s.glideTime = glideTime.load();
    s.loopOn = loopOn.load();
    s.pitchSemitones = (double) pitch.load();
    s.fineCents = (double) fine.load();
    s.metalAmount = metalAmount.load();
    return s;
}
