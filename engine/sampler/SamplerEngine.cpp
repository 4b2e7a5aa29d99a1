#include "SamplerEngine.h"
#include "SampleFolders.h"
#include "SamplePath.h"
#include "SamplerVoice.h"

#include "framework/core/VDQFileChecks.h"

SamplerEngine::EnvelopeSettings::EnvelopeSettings (const halvorand::EnvelopeValues& initial) noexcept
    : attack (initial.attack), hold (initial.hold), decay (initial.decay), sustain (initial.sustain),
      release (initial.release), velocity (initial.velocity), amount (initial.amount)
{
}

SamplerEngine::Settings::Settings (const halvorand::VoiceSettings& initial) noexcept
    : volumeEnvelope (initial.volume),
      timeScale (initial.timeScale),
      holdScale (initial.holdScale),
      pitchEnvelope (initial.pitch),
      filterEnvelope (initial.filter),
      keytrack (initial.keytrack),
      resonance (initial.resonance),
      cutoff (initial.cutoff),
      filterType ((float) initial.filterType),
      glideOn (initial.glideOn),
      glideTime (initial.glideTime),
      loopOn (initial.loopOn),
      pitch ((float) initial.pitchSemitones),
      fine ((float) initial.fineCents),
      metalAmount (initial.metalAmount)
{
}

SamplerEngine::SamplerEngine()
    : sound (new halvorand::SamplerSound()),
      renderWorker (*sound)
{
    // The sound hands over its one copy of each rendering; from here it is moved, not copied.
    sound->onSampleRendered = [this] (juce::AudioBuffer<float> rendered) {
        if (onSampleRendered != nullptr)
            onSampleRendered (std::move (rendered));
    };

    synth.setCurrentPlaybackSampleRate (sampleRate.load());

    // The synthesiser owns the voices for as long as it lives, and nothing removes them.
    for (int i = 0; i < voiceCount; ++i)
    {
        auto* voice = new halvorand::SamplerVoice (*this);
        synth.addVoice (voice);

        if (i == 0)
            firstVoice = voice;
    }

    synth.addSound (sound.get());
    applyVoiceSettings();
}

SamplerEngine::~SamplerEngine() = default;

bool SamplerEngine::loadSample (juce::String path)
{
    return loadSample (path, path);
}

juce::File SamplerEngine::resolveSample (const juce::String& written)
{
    return resolveSamplePath (written, halvorand::SampleFolders::getRoot());
}

bool SamplerEngine::loadSample (juce::String path, juce::String written)
{
    const juce::ScopedLock loading (loadLock);
    const auto file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    // A file that is not there yet, or that this user may not read yet, is still the sample
    // that was asked for: its path is kept so that the next prepare loads it. One that is there
    // but refused (not audio, too long) leaves the path and the sound as they were.
    if (file == juce::File() || ! file.exists() || VDQ::isReadDenied (file))
    {
        writtenPath = written;
        const juce::ScopedLock sl (pathLock);
        samplePath = path;
        samplePathPlays = path == heldPath; // a file gone since it was loaded still plays
        return false;
    }

    if (! sound->loadFile (file, sampleRate))
        return false;

    heldPath = path;
    writtenPath = written;

    {
        const juce::ScopedLock sl (pathLock);
        samplePath = path;
        samplePathPlays = true;
    }

    testSampler.getTestSound().setSample (sound->getFullBuffer());
    return true;
}

void SamplerEngine::sampleFileMoved (const juce::String& from, const juce::String& to)
{
    const juce::ScopedLock loading (loadLock);

    if (heldPath != from)
        return;

    heldPath = to;

    if (writtenPath == from)
        writtenPath = to;

    const juce::ScopedLock sl (pathLock);

    if (samplePath == from)
        samplePath = to;
}

void SamplerEngine::setSampleRate (double newSampleRate)
{
    const juce::ScopedLock loading (loadLock);
    sampleRate = newSampleRate;

    // The path is what the editor shows and the state records: a file that was missing when it
    // was chosen plays from the first prepare that finds it, or a reopened project would sound
    // different from the one that was saved. It is looked for as a restore would look for it:
    // a path written for another machine's layout, or relative to the samples folder, names
    // another file here than the one it named while nothing was there.
    if (const auto file = resolveSample (writtenPath); file != juce::File() && file.getFullPathName() != heldPath
                                                       && loadSample (file.getFullPathName(), writtenPath))
        return;

    if (! sound->isLoaded())
        return;

    // The test sampler shares the sample at the old rate: it lets go first, so that the sound
    // can free that copy before it makes the one at the new rate.
    testSampler.getTestSound().setSample (std::make_shared<const juce::AudioBuffer<float>>());
    sound->setEngineSampleRate (newSampleRate);

    // Also after a refused rate: the test sampler then plays the same silence as the voices.
    testSampler.getTestSound().setSample (sound->getFullBuffer());
}

juce::String SamplerEngine::getSamplePath() const
{
    const juce::ScopedLock sl (pathLock);
    return samplePath;
}

SamplerEngine::NamedSample SamplerEngine::getNamedSample() const
{
    const juce::ScopedLock sl (pathLock);
    return { samplePath, samplePathPlays };
}

float SamplerEngine::getPlaybackPosition() const noexcept
{
    return halvorand::playbackFraction (firstVoice->getReadPosition(), getRendered()->buffer.getNumSamples());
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
    synth.setLegato (settings.glideOn.load());
    settingsVersion.fetch_add (1);
}

void SamplerEngine::setMetal (float percent) noexcept
{
    changeSettings ([percent] (Settings& s) { s.metalAmount = percent; });
}

void SamplerEngine::setPitch (float semitones) noexcept
{
    changeSettings ([semitones] (Settings& s) { s.pitch = semitones; });
}

void SamplerEngine::setFine (float cents) noexcept
{
    changeSettings ([cents] (Settings& s) { s.fine = cents; });
}

void SamplerEngine::setKeytrack (float onOff) noexcept
{
    changeSettings ([onOff] (Settings& s) { s.keytrack = onOff != 0.0f; });
}

void SamplerEngine::setRegionParameter (RegionSetting setting, float percent)
{
    switch (setting)
    {
        case RegionSetting::start: setSampleStart (percent / 100.0f); break;
        case RegionSetting::length: setSampleLength ((double) percent / 100.0); break;
        case RegionSetting::fadeIn: setSampleFadeIn ((double) percent / 100.0); break;
        case RegionSetting::fadeOut: setSampleFadeOut ((double) percent / 100.0); break;
    }
}

void SamplerEngine::setEnvelopeParameter (Envelope envelope, EnvelopeStage stage, float value) noexcept
{
    changeSettings ([envelope, stage, value] (Settings& s) {
        auto& e = envelope == Envelope::volume ? s.volumeEnvelope : (envelope == Envelope::pitch ? s.pitchEnvelope : s.filterEnvelope);

        // Times arrive in milliseconds; the envelopes count in seconds.
        switch (stage)
        {
            case EnvelopeStage::attack: e.attack = value / 1000.0f; break;
            case EnvelopeStage::hold: e.hold = value / 1000.0f; break;
            case EnvelopeStage::decay: e.decay = value / 1000.0f; break;
            case EnvelopeStage::sustain: e.sustain = value; break;
            case EnvelopeStage::release: e.release = value / 1000.0f; break;
            case EnvelopeStage::velocity: e.velocity = value; break;
            case EnvelopeStage::amount: e.amount = value; break;
        }
    });
}

void SamplerEngine::setEnvelopeShape (float percent) noexcept
{
    changeSettings ([percent] (Settings& s) {
        s.timeScale = (percent + 100.0f) * 1.9f / 200.0f + 0.1f;
        s.holdScale = (percent + 100.0f) * 1.15f / 200.0f + 0.1f;
    });
}

void SamplerEngine::setGlide (float milliseconds) noexcept
{
    // The legato switch goes first, on its own, and only when it changes.
    if ((milliseconds > 0.0f) != settings.glideOn.load())
        changeSettings ([milliseconds] (Settings& s) { s.glideOn = milliseconds > 0.0f; });

    changeSettings ([milliseconds] (Settings& s) { s.glideTime = milliseconds; });
}

void SamplerEngine::setLoop (float percent) noexcept
{
    setSampleLoop ((double) percent / 100.0);

    if ((percent > 0.0f) != settings.loopOn.load())
        changeSettings ([percent] (Settings& s) { s.loopOn = percent > 0.0f; });
}

std::uint32_t SamplerEngine::getVoiceSettingsVersion() const noexcept
{
    return settingsVersion.load();
}

halvorand::VoiceSettings SamplerEngine::getVoiceSettings() const noexcept
{
    const auto read = [] (const EnvelopeSettings& e) {
        return halvorand::EnvelopeValues { e.attack.load(), e.hold.load(), e.decay.load(), e.sustain.load(),
                                           e.release.load(), e.velocity.load(), e.amount.load() };
    };

    const auto& from = settings;
    halvorand::VoiceSettings s;
    s.volume = read (from.volumeEnvelope);
    s.pitch = read (from.pitchEnvelope);
    s.filter = read (from.filterEnvelope);
    s.timeScale = from.timeScale.load();
    s.holdScale = from.holdScale.load();
    s.keytrack = from.keytrack.load();
    s.resonance = from.resonance.load();
    s.cutoff = from.cutoff.load();
    s.filterType = (int) from.filterType.load();
    s.glideOn = from.glideOn.load();
    s.glideTime = from.glideTime.load();
    s.loopOn = from.loopOn.load();
    s.pitchSemitones = (double) from.pitch.load();
    s.fineCents = (double) from.fine.load();
    s.metalAmount = from.metalAmount.load();
    return s;
}
