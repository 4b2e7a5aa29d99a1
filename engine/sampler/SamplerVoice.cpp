#include "SamplerVoice.h"
#include "SamplerSound.h"

#include "framework/dsp/StereoFilterProcessor_V3Runs.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace halvorand
{
namespace
{
constexpr float maximumCutoff = 20000.0f;
constexpr float minimumCutoff = 20.0f;

// Changes of velocity or Volume Amount reach the level over this time instead of at once.
constexpr double levelRampSeconds = 0.005;

// Samples between two designs of the filter while its cutoff moves: 1.3 ms at 48 kHz. The
// coefficients walk in straight lines between designs made for where the cutoff will be, which
// follows even a fast resonant sweep as closely as designs 16 samples apart do (see the filter's
// tests), and a design (a tanf and a normalisation) is costly: every 16 samples, the designs took
// a tenth of the whole instrument's time.
constexpr int filterDesignInterval = 64;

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

    // The voice drives its filter sample by sample and never fades it as a block.
    filter.setRunsSampleBySample (true);

    // While a filter envelope moves the cutoff, a design every few samples with the
    // coefficients moving in straight lines between them sounds as one at every sample (see
    // VDQ::StereoFilterProcessor_V3) at a fraction of the cost.
    filter.setDesignInterval (filterDesignInterval);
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
    level.reset ((int) std::floor (levelRampSeconds * newRate));
    glideSmoother.setSampleRate (newRate);

    const auto sustainRiseStep = (float) (1.0 / (levelRampSeconds * newRate));
    for (auto* envelope : { &volumeEnvelope, &pitchEnvelope, &filterEnvelope })
        envelope->sustainRiseStep = sustainRiseStep;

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
    level.setTargetValue (levelFor (velocity));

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

float SamplerVoice::cutoffFor (float filterEnvelopeLevel) const noexcept
{
    // The filter follows its envelope and, with keytracking, the note (0 Hz offset at the root).
    const auto amount = filterAmount / 100.0f;
    auto frequency = (std::abs (amount) * amount + filterVelocity * velocity * filterVelocity) * filterEnvelopeLevel * maximumCutoff + cutoff;

    if (keytrack)
        frequency += keytrackOffset;

    return juce::jlimit (minimumCutoff, maximumCutoff, frequency);
}

float SamplerVoice::levelFor (float noteVelocity) const noexcept
{
    return ((noteVelocity - 1.0f) * volumeVelocity + 1.0f) * (volumeAmount / 100.0f);
}

void SamplerVoice::updatePitchRatio() noexcept
{
    targetRatio = ratioFor (lastNote, lastWheel);

    if (! glideOn)
        currentRatio = targetRatio;
}

void SamplerVoice::setMetalFrequency (int note) noexcept
{
    const auto rate = getSampleRate();

    if (rate > 0.0)
    {
        metalPhaseStep = 2.0f * (float) noteFrequency (note) * 0.125f * juce::MathConstants<float>::pi / (float) rate;
        metalTurn = { std::cos ((double) metalPhaseStep), std::sin ((double) metalPhaseStep) };
    }
}

void SamplerVoice::fadeOut (juce::uint64 order) noexcept
{
    fadingOut = true;
    fadeOutOrder = order;
    fadeOutGain.setTargetValue (0.0f);
}

bool SamplerVoice::isPlayingSample() const noexcept
{
    if (isVoiceActive())
        return true;

    const bool fadedOut = ! fadeOutGain.isSmoothing() && fadeOutGain.getCurrentValue() == 0.0f;
    return ! volumeEnvelope.isIdle() && ! fadedOut;
}

bool SamplerVoice::isSounding() const noexcept
{
    return isPlayingSample() || ! filter.hasRungOut();
}

//==============================================================================
void SamplerVoice::startNote (int note, float noteVelocity, juce::SynthesiserSound* sound, int wheel)
{
    pullSettings();
    lastWheel = wheel;
    const bool noteMoves = note != lastNote;

    velocity = noteVelocity;
    lastNote = note;
    keytrackOffset = keytrackOffsetFor (note);
    setMetalFrequency (note);

    if (legatoStart)
    {
        legatoStart = false;

        // Lands on the new pitch also when glide went off just before the note (the
        // synthesiser may still have been legato for it).
        if (noteMoves)
        {
            targetRatio = ratioFor (note, wheel);

            if (! glideOn)
                currentRatio = targetRatio;
        }

        level.setTargetValue (levelFor (velocity));
    }
    else
    {
        volumeEnvelope.noteOn();
        pitchEnvelope.noteOn();
        filterEnvelope.noteOn();

        if (auto* samplerSound = dynamic_cast<SamplerSound*> (sound))
            rendered = samplerSound->getRendered();

        loopStart = rendered != nullptr ? rendered->loopStart : 0;
        loopIsCrossfaded = rendered != nullptr && rendered->region.loop > 0.0 && loopStart > 0;
        loopHasJumped = false;
        loopGain = 1.0f;
        targetRatio = currentRatio = ratioFor (note, wheel);
        readPosition = 0.0;
        publishedPosition.store (0.0, std::memory_order_relaxed);
        metalPhasor = { 1.0, 0.0 };
        level.setCurrentAndTargetValue (levelFor (velocity));

        // The filter starts settled where this note begins: nothing glides over from the
        // cutoff, key or type of the voice's last note.
        filter.restartAt (cutoffFor (filterEnvelope.output));
    }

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
    targetRatio = currentRatio = ratioFor (lastNote, lastWheel);
}

float SamplerVoice::loopGainAt (double position, int length) const noexcept
{
    // A sample rendered with its loop crossfade joins its end to the loop start seamlessly
    // and plays on at full level. One without it (a note that started before the looped
    // rendering arrived) dips to silence at the jump, the dip timed in the sample's own
    // samples so that it lands on the jump at every pitch.
    if (! loopOn || loopIsCrossfaded)
        return 1.0f;

    const auto loopLength = (double) (length - loopStart);
    const auto dip = juce::jmin ((double) (loopFadeTime / 1000.0f) * getSampleRate(), loopLength / 2.0);

    if (dip <= 0.0)
        return 1.0f;

    auto gain = juce::jlimit (0.0, 1.0, ((double) length - position) / dip);

    if (loopHasJumped)
        gain = juce::jmin (gain, juce::jlimit (0.0, 1.0, (position - (double) loopStart) / dip));

    return (float) gain;
}

//==============================================================================
bool SamplerVoice::playFrames (float* left, float* right, float* cutoffs, int numFrames) noexcept
{
    // One loop makes each frame: the envelopes' steps, the rate, the reading and, while the
    // cutoff stands still, the filter, with the same arithmetic per frame as ever. Their
    // chains of steps (each waits for its own last result) then overlap. What does not change
    // within the run is worked out once, and the state is held in locals, so that the frames
    // written cannot be taken for the voice's own (which would have to be read back after each).
    jassert (numFrames <= framesPerRun);

    // Rates: glide, pitch envelope and Metal.
    const auto velocityRate = (velocity - 1.0f) * pitchVelocity + 1.0f;
    const auto pitchUp = pitchAmount > 0.0f;
    const auto amountOfPitch = pitchAmount;
    const auto pitchFactorOf = [pitchUp, amountOfPitch] (float p) {
        // Up to two octaves up for a positive amount, down for a negative one.
        return pitchUp ? 1.0f + 3.0f * p * amountOfPitch / 100.0f
                       : (1.0f - 0.75f * p) + (amountOfPitch + 100.0f) * 0.75f * p / 100.0f;
    };

    const auto pitchStill = pitchEnvelope.isStill();
    const auto metalOn = metalDepthTarget > 0.0f || metalDepth.isSmoothing();
    const auto glide = glideOn;
    const auto glideCoefficient = (double) glideSmoother.getCoefficient();
    const auto glideTarget = targetRatio;
    const auto stillPitchFactor = pitchFactorOf (pitchEnvelope.output);
    auto ratio = currentRatio;
    // Without glide or a moving pitch envelope the rate before Metal is the same for the run.
    const auto stillRate = velocityRate * stillPitchFactor * (float) ratio;
    // Plain copies, not structured bindings: C++17 lets no lambda capture those (GCC allows
    // it, clang refuses it).
    auto cosine = metalPhasor.first, sine = metalPhasor.second;
    const auto turnCosine = metalTurn.first, turnSine = metalTurn.second;
    auto depthOfMetal = metalDepth;
    const auto factorOfMetal = metalFactor;

    // Cutoffs: the filter follows its envelope and, with keytracking, the note (0 Hz offset at
    // the root).
    const auto amount = filterAmount / 100.0f;
    const auto filterScale = std::abs (amount) * amount + filterVelocity * velocity * filterVelocity;
    const auto baseCutoff = cutoff;
    const auto tracking = keytrack;
    const auto trackingOffset = keytrackOffset;
    const auto cutoffFrom = [filterScale, baseCutoff, tracking, trackingOffset] (float filterLevel) {
        auto frequency = filterScale * filterLevel * maximumCutoff + baseCutoff;

        if (tracking)
            frequency += trackingOffset;

        return juce::jlimit (minimumCutoff, maximumCutoff, frequency);
    };

    // The cutoff stands still while its envelope does, or while the envelope has no say in it
    // (0 x level is 0 for every level it can have; the envelope still steps).
    const auto filterStill = filterEnvelope.isStill();
    const auto cutoffStill = filterStill || filterScale == 0.0f;
    const auto stillCutoff = cutoffFrom (filterEnvelope.output);
    const auto filterRuns = cutoffStill && filter.standsStillAt (stillCutoff);

    // Reading: linear interpolation between neighbours; nothing before the start or past the
    // end. In a loop the last sample's neighbour is the loop start, where the voice goes on.
    const auto& buffer = rendered->buffer;
    const auto length = buffer.getNumSamples();
    const bool looping = loopOn && loopStart < length;
    const bool loopDips = loopOn && ! loopIsCrossfaded;
    const auto next = loopStart;
    // An empty rendering (no sample, Start at 100 % or Length at 0 %) plays silence. Metal can
    // take the read position below 0, and in a buffer of no samples the reading's "last
    // sample" is index -1: it is read from a frame of silence instead of the memory before the
    // buffer. Decided here, once a run, so that the frames need no check of their own.
    static constexpr float silentFrame[1] {};
    const auto* channel0 = length > 0 ? buffer.getReadPointer (0) : silentFrame + 1;
    const auto* channel1 = length > 0 ? buffer.getReadPointer (juce::jmin (1, buffer.getNumChannels() - 1)) : silentFrame + 1;
    const auto fadeStill = ! fadeOutGain.isSmoothing();
    const auto levelStill = ! level.isSmoothing();
    auto fade = fadeOutGain;
    auto levelRamp = level;
    auto position = readPosition;
    auto gainOfLoop = 1.0f;
    auto jumped = loopHasJumped;
    auto pitchShape = pitchEnvelope, volumeShape = volumeEnvelope, filterShape = filterEnvelope;

    // While the volume envelope stands still (sustain), the level and fade do not ramp and no
    // loop dip is due, every frame of the run takes the same gain: worked out once, with the
    // same products in the same order.
    const auto gainsStill = volumeShape.isStill() && levelStill && fadeStill && ! loopDips;
    const auto stillGain = levelRamp.getTargetValue() * volumeShape.output * gainOfLoop * fade.getTargetValue();

    // Inlined into each call, so that the state the loop carries stays in registers: called
    // out of line, the captured locals are reached through the closure and read back from
    // memory after every frame written (a float written could be one of them).
    // Reading well inside the sample, the run needs no check of its ends: no frame can step
    // further than the largest rate the glide, pitch envelope and Metal can give (with a
    // margin), so a run that starts that far from both ends stays inside. Positions then are
    // never negative either, where the integer part is already the floor.
    const auto ratioBound = glide ? juce::jmax (std::abs (ratio), std::abs (glideTarget)) : std::abs (ratio);
    const auto pitchBound = (double) (pitchStill ? std::abs (stillPitchFactor)
                                                 : juce::jmax (std::abs (pitchFactorOf (0.0f)), std::abs (pitchFactorOf (1.0f))));
    const auto metalBound = metalOn ? 1.0 + (double) juce::jmax (std::abs (depthOfMetal.getCurrentValue()), std::abs (depthOfMetal.getTargetValue())) * (double) std::abs (factorOfMetal)
                                    : 1.0;
    const auto reach = (std::abs ((double) velocityRate) * pitchBound * ratioBound * metalBound * 1.01 + 1.0e-6) * numFrames;
    // Written so that a NaN anywhere reads as not inside.
    const bool inside = position - reach >= 1.0 && position + reach <= (double) length - 3.0;

    const auto makeFrames = [&](auto pitchMoves, auto filterMoves, auto gainMoves, auto insideSample, auto&& finishFrame) __attribute__ ((always_inline))
    {
        for (int i = 0; i < numFrames; ++i)
        {
            if (glide)
                ratio = (ratio - glideTarget) * glideCoefficient + glideTarget;

            auto rate = ! glide && ! pitchMoves ? stillRate
                                                : velocityRate * (pitchMoves ? pitchFactorOf (pitchShape.process()) : stillPitchFactor) * (float) ratio;

            if (metalOn)
            {
                // Metal's sine is the second part of a unit phasor turned by the phase step
                // each frame: a rotation instead of std::sin.
                const auto depth = depthOfMetal.getNextValue();
                rate *= 1.0f + (float) sine * depth * factorOfMetal;

                const auto turnedCosine = cosine * turnCosine - sine * turnSine;
                sine = sine * turnCosine + cosine * turnSine;
                cosine = turnedCosine;
            }

            auto k = (int) position;

            if (! insideSample && (double) k > position)
                --k;

            const auto t = (float) (position - (double) k);
            const auto read = [k, t, length, looping, next] (const float* x) {
                if (k >= 0 && k < length - 1)
                    return (1.0f - t) * x[k] + t * x[k + 1];

                if (k != length - 1)
                    return 0.0f;

                return looping ? (1.0f - t) * x[k] + t * x[next] : x[k];
            };

            const auto l = insideSample ? (1.0f - t) * channel0[k] + t * channel0[k + 1] : read (channel0);
            const auto r = insideSample ? (1.0f - t) * channel1[k] + t * channel1[k + 1] : read (channel1);

            if (loopDips)
            {
                loopHasJumped = jumped;
                gainOfLoop = loopGainAt (position, length);
            }

            position += (double) rate;

            // Past the end: a loop goes on from the loop start, keeping the overshoot, so it
            // never reads past the end; without a loop the voice stays at the end and reads
            // silence.
            if (! insideSample && position >= (double) length)
            {
                if (looping)
                {
                    const auto loopLength = (double) (length - loopStart);

                    while (position >= (double) length)
                        position -= loopLength;

                    jumped = true;
                }
                else
                {
                    position = (double) length;
                }
            }

            if (gainMoves)
            {
                const auto envelope = volumeShape.process();
                const auto fadeLevel = fadeStill ? fade.getTargetValue() : fade.getNextValue();
                const auto gain = (levelStill ? levelRamp.getTargetValue() : levelRamp.getNextValue()) * envelope;

                left[i] = l * (gain * gainOfLoop * fadeLevel);
                right[i] = r * (gain * gainOfLoop * fadeLevel);
            }
            else
            {
                left[i] = l * stillGain;
                right[i] = r * stillGain;
            }

            const auto filterLevel = filterMoves ? filterShape.process() : 0.0f;
            cutoffs[i] = cutoffStill ? stillCutoff : cutoffFrom (filterLevel);
            finishFrame (left[i], right[i]);
        }
    };

    using Yes = std::true_type;
    using No = std::false_type;
    const auto unfiltered = [] (float&, float&) {};

    const auto makeFramesWithGains = [&](auto pitchMoves, auto filterMoves, auto&& finishFrame) __attribute__ ((always_inline))
    {
        if (gainsStill && inside)
            makeFrames (pitchMoves, filterMoves, No(), Yes(), finishFrame);
        else if (gainsStill)
            makeFrames (pitchMoves, filterMoves, No(), No(), finishFrame);
        else if (inside)
            makeFrames (pitchMoves, filterMoves, Yes(), Yes(), finishFrame);
        else
            makeFrames (pitchMoves, filterMoves, Yes(), No(), finishFrame);
    };

    if (filterRuns)
    {
        auto run = filter.fixedRun();
        const auto filtered = [&run] (float& l, float& r) { run.process (l, r); };

        if (pitchStill && filterStill)
            makeFramesWithGains (No(), No(), filtered);
        else if (pitchStill)
            makeFramesWithGains (No(), Yes(), filtered);
        else if (filterStill)
            makeFramesWithGains (Yes(), No(), filtered);
        else
            makeFramesWithGains (Yes(), Yes(), filtered);
    }
    else if (pitchStill)
    {
        if (filterStill)
            makeFramesWithGains (No(), No(), unfiltered);
        else
            makeFramesWithGains (No(), Yes(), unfiltered);
    }
    else
    {
        if (filterStill)
            makeFramesWithGains (Yes(), No(), unfiltered);
        else
            makeFramesWithGains (Yes(), Yes(), unfiltered);
    }

    if (metalOn)
    {
        // Back onto the unit circle once per run.
        const auto radius = std::sqrt (cosine * cosine + sine * sine);
        metalPhasor = { cosine / radius, sine / radius };
        metalDepth = depthOfMetal;
    }

    currentRatio = ratio;
    readPosition = position;
    loopGain = gainOfLoop;
    loopHasJumped = jumped;
    fadeOutGain = fade;
    level = levelRamp;
    pitchEnvelope = pitchShape;
    volumeEnvelope = volumeShape;
    filterEnvelope = filterShape;
    return filterRuns;
}

void SamplerVoice::filterAndAdd (float* left, float* right, const float* cutoffs, int numFrames,
                                 juce::AudioBuffer<float>& output, int startSample, bool filtered) noexcept
{
    if (! filtered)
        filter.runSamples (cutoffs, left, right, numFrames);

    const auto numChannels = juce::jmin (2, output.getNumChannels());

    if (numChannels > 1)
        juce::FloatVectorOperations::add (output.getWritePointer (1, startSample), right, numFrames);

    if (numChannels > 0)
        juce::FloatVectorOperations::add (output.getWritePointer (0, startSample), left, numFrames);
}

void SamplerVoice::renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    if (rendered == nullptr)
        return;

    std::array<float, framesPerRun> left {}, right {}, cutoffs {};

    if (! isPlayingSample())
    {
        // The note has ended, but a resonant filter still rings: feed it silence until it is
        // quiet, so the voice never stops with a click. A quiet finished voice costs nothing.
        if (filter.hasRungOut())
            return;

        for (int done = 0; done < numSamples; done += framesPerRun)
        {
            const auto n = juce::jmin (framesPerRun, numSamples - done);
            std::fill (left.begin(), left.begin() + n, 0.0f);
            std::fill (right.begin(), right.begin() + n, 0.0f);
            std::fill (cutoffs.begin(), cutoffs.begin() + n, lastCutoff);
            filterAndAdd (left.data(), right.data(), cutoffs.data(), n, output, startSample + done, false);
        }

        return;
    }

    pullSettings();

    for (int done = 0; done < numSamples; done += framesPerRun)
    {
        const auto n = juce::jmin (framesPerRun, numSamples - done);
        const auto filtered = playFrames (left.data(), right.data(), cutoffs.data(), n);
        lastCutoff = cutoffs[(size_t) n - 1];
        filterAndAdd (left.data(), right.data(), cutoffs.data(), n, output, startSample + done, filtered);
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
