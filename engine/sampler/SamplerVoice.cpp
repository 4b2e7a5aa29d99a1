#include "SamplerVoice.h"
#include "SamplerSound.h"

#include <cmath>

namespace halvorand
{
namespace
{
constexpr float twoPi = 6.2831855f;
constexpr float maximumCutoff = 20000.0f;
constexpr float minimumCutoff = 20.0f;

double noteFrequency (int note) noexcept
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}
}

SamplerVoice::SamplerVoice (const VoiceSettingsSource& settings)
    : settingsSource (settings)
{
    // The glide moves 99 % of the way within the glide time.
    glideSmoother.alternativeForm = true;
    glideSmoother.updateCoefficient();
}

SamplerVoice::~SamplerVoice() = default;

bool SamplerVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<SamplerSound*> (sound) != nullptr;
}

//==============================================================================
void SamplerVoice::setCurrentPlaybackSampleRate (double newRate)
{
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    if (newRate <= 0.0)
        return;

    filter.prepare (juce::dsp::ProcessSpec { newRate, 1024, 2 });

    const auto tenMilliseconds = (int) std::floor ((double) 0.01f * newRate);
    fadeOutGain.reset (tenMilliseconds);
    metalDepth.reset (tenMilliseconds);
    loopGain.reset ((int) std::floor ((double) (loopFadeTime / 1000.0f) * newRate));
    glideSmoother.setSampleRate (newRate);

    // Envelope lengths are in samples: read the settings again at the new rate.
    seenVersion = 0;
}

void SamplerVoice::pullSettings() noexcept
{
    const auto version = settingsSource.getVoiceSettingsVersion();

    if (version == seenVersion)
        return;

    seenVersion = version;
    applySettings (settingsSource.getVoiceSettings());
}

void SamplerVoice::applySettings (const VoiceSettings& s) noexcept
{
    const auto rate = (float) getSampleRate();

    const auto setEnvelope = [&s, rate] (HoldEnvelope& envelope, const EnvelopeValues& v) {
        const auto release = juce::jmax (v.release * s.timeScale, 0.01f);
        envelope.setLengths (v.attack * s.timeScale * rate, v.hold * s.holdScale * rate,
                             v.decay * s.timeScale * rate, v.sustain, release * rate);
    };

    setEnvelope (volumeEnvelope, s.volume);
    volumeVelocity = s.volume.velocity / 100.0f;
    volumeAmount = s.volume.amount;

    setEnvelope (pitchEnvelope, s.pitch);
    pitchVelocity = s.pitch.velocity / 100.0f;
    pitchAmount = s.pitch.amount;

    setEnvelope (filterEnvelope, s.filter);
    filterVelocity = s.filter.velocity / 100.0f;
    filterAmount = s.filter.amount;

    keytrack = s.keytrack;
    resonance = s.resonance;
    filter.setResonance (resonance);
    cutoff = s.cutoff;
    filter.setCutoff (cutoff);
    filterType = s.filterType;
    filter.setType (filterType);

    const bool wasGliding = glideOn;
    glideOn = s.glideOn;
    glideTime = s.glideTime;

    // Switching glide off mid-glide lands the note on its pitch instead of leaving it detuned.
    if (wasGliding && ! glideOn)
        currentRatio = targetRatio;

    if (glideTime > 0.0f)
        glideSmoother.setTimeMs (glideTime);

    loopOn = s.loopOn;

    // Only a change of pitch or fine moves a sounding note, and the wheel's bend stays.
    if (s.pitchSemitones != pitch || s.fineCents != fine)
    {
        pitch = s.pitchSemitones;
        fine = s.fineCents;

        if (isVoiceActive())
            updatePitchRatio();
    }

    metalDepthTarget = s.metalAmount * 4.0f / 100.0f;
    metalDepth.setTargetValue (metalDepthTarget);
}

//==============================================================================
double SamplerVoice::ratioFor (int note, int wheel) const noexcept
{
    const auto bend = (wheel - 8192) * 12.0 / 8192.0;
    return std::pow (2.0, ((double) (note - rootNote) + pitch + bend + fine / 100.0) / 12.0);
}

float SamplerVoice::keytrackOffsetFor (int note) const noexcept
{
    return (float) noteFrequency (note) - (float) noteFrequency (rootNote);
}

void SamplerVoice::updatePitchRatio() noexcept
{
    targetRatio = (float) ratioFor (lastNote, lastWheel);

    if (! glideOn)
        currentRatio = targetRatio;
}

void SamplerVoice::setMetalFrequency (int note) noexcept
{
    const auto rate = getSampleRate();

    if (rate > 0.0)
        metalPhaseStep = 2.0f * (float) noteFrequency (note) * 0.125f * juce::MathConstants<float>::pi / (float) rate;
}

void SamplerVoice::fadeOut (juce::uint64 order) noexcept
{
    fadingOut = true;
    fadeOutOrder = order;
    fadeOutGain.setTargetValue (0.0f);
}

bool SamplerVoice::isSounding() const noexcept
{
    if (isVoiceActive())
        return true;

    const bool fadedOut = ! fadeOutGain.isSmoothing() && fadeOutGain.getCurrentValue() == 0.0f;
    return ! volumeEnvelope.isIdle() && ! fadedOut;
}

//==============================================================================
void SamplerVoice::startNote (int note, float noteVelocity, juce::SynthesiserSound* sound, int wheel)
{
    pullSettings();
    lastWheel = wheel;

    if (legatoStart)
    {
        legatoStart = false;

        if (glideOn && note != lastNote)
            targetRatio = (float) ratioFor (note, wheel);
    }
    else
    {
        volumeEnvelope.noteOn();
        pitchEnvelope.noteOn();
        filterEnvelope.noteOn();
        filter.reset();

        if (auto* samplerSound = dynamic_cast<SamplerSound*> (sound))
            rendered = samplerSound->getRendered();

        loopStart = rendered != nullptr ? rendered->loopStart : 0;
        targetRatio = currentRatio = (float) ratioFor (note, wheel);
        readPosition = 0.0;
        publishedPosition.store (0.0, std::memory_order_relaxed);
        metalPhase = 0.0f;
        loopGain.setCurrentAndTargetValue (1.0f);
    }

    velocity = noteVelocity;
    lastNote = note;
    keytrackOffset = keytrackOffsetFor (note);
    setMetalFrequency (note);

    fadingOut = false;
    fadeOutGain.setCurrentAndTargetValue (1.0f);
}

void SamplerVoice::stopNote (float, bool allowTailOff)
{
    if (! allowTailOff)
    {
        // The synthesiser stops a voice this way just before moving it legato: the note goes on.
        if (legatoStart)
            return;

        clearCurrentNote();
    }

    volumeEnvelope.noteOff();
    pitchEnvelope.noteOff();
    filterEnvelope.noteOff();
}

void SamplerVoice::pitchWheelMoved (int newPitchWheelValue)
{
    lastWheel = newPitchWheelValue;
    targetRatio = currentRatio = (float) ratioFor (lastNote, lastWheel);
}

//==============================================================================
float SamplerVoice::nextSample (float& left, float& right) noexcept
{
    if (glideOn)
        currentRatio = (currentRatio - targetRatio) * glideSmoother.getCoefficient() + targetRatio;

    // Pitch envelope: up to two octaves up for a positive amount, down for a negative one.
    const auto p = pitchEnvelope.process();
    const auto pitchFactor = pitchAmount > 0.0f ? 1.0f + 3.0f * p * pitchAmount / 100.0f
                                                : (1.0f - 0.75f * p) + (pitchAmount + 100.0f) * 0.75f * p / 100.0f;

    auto rate = ((velocity - 1.0f) * pitchVelocity + 1.0f) * pitchFactor * currentRatio;

    if (metalDepthTarget > 0.0f || metalDepth.isSmoothing())
    {
        const auto depth = metalDepth.getNextValue();
        rate *= 1.0f + std::sin (metalPhase) * depth * metalFactor;
        metalPhase += metalPhaseStep;

        if (metalPhase >= twoPi)
            metalPhase -= twoPi;
    }

    // Linear interpolation between neighbours; nothing before the start or past the end.
    const auto& buffer = rendered->buffer;
    const auto length = buffer.getNumSamples();
    const auto k = (int) std::floor (readPosition);
    const auto t = (float) (readPosition - (double) k);
    const auto* channel0 = buffer.getReadPointer (0);
    const auto* channel1 = buffer.getReadPointer (juce::jmin (1, buffer.getNumChannels() - 1));

    const auto read = [k, t, length] (const float* x) {
        if (k >= 0 && k < length - 1)
            return (1.0f - t) * x[k] + t * x[k + 1];

        return k == length - 1 ? x[k] : 0.0f;
    };

    left = read (channel0);
    right = read (channel1);

    readPosition += (double) rate;

    if (loopOn && (float) k >= (float) length - loopFadeTime / 1000.0f * (float) getSampleRate()
        && ! loopGain.isSmoothing() && loopGain.getTargetValue() != 0.0f)
        loopGain.setTargetValue (0.0f);

    if (k > length - 1)
    {
        if (loopOn)
        {
            readPosition = (double) loopStart;
            loopGain.setTargetValue (1.0f);
        }
        else
        {
            readPosition = (double) length;
        }
    }

    const auto envelope = volumeEnvelope.process();
    const auto loopLevel = loopGain.getNextValue();
    const auto fadeLevel = fadeOutGain.getNextValue();
    const auto gain = ((velocity - 1.0f) * volumeVelocity + 1.0f) * (volumeAmount / 100.0f * envelope);

    left *= gain * loopLevel * fadeLevel;
    right *= gain * loopLevel * fadeLevel;

    // The filter follows its envelope and, with keytracking, the note (0 Hz offset at the root).
    const auto q = filterEnvelope.process();
    const auto amount = filterAmount / 100.0f;
    auto frequency = (std::abs (amount) * amount + filterVelocity * velocity * filterVelocity) * q * maximumCutoff + cutoff;

    if (keytrack)
        frequency += keytrackOffset;

    return juce::jlimit (minimumCutoff, maximumCutoff, frequency);
}

void SamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // A voice without a note whose sound has ended costs nothing.
    if (! isSounding() || rendered == nullptr)
        return;

    pullSettings();

    const auto numChannels = juce::jmin (2, output.getNumChannels());

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        float left = 0.0f, right = 0.0f;
        lastCutoff = nextSample (left, right);
        filter.runSample (lastCutoff, left, right);

        if (numChannels > 1)
            output.addSample (1, i, right);

        if (numChannels > 0)
            output.addSample (0, i, left);
    }

    publishedPosition.store (readPosition, std::memory_order_relaxed);

    if (fadingOut && ! fadeOutGain.isSmoothing() && fadeOutGain.getCurrentValue() == 0.0f)
    {
        clearCurrentNote();
        fadingOut = false;
    }

    if (volumeEnvelope.isIdle() && isVoiceActive())
        clearCurrentNote();
}

} // namespace halvorand
