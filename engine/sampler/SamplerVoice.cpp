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
    const auto rateChanges = newRate != getSampleRate();
    juce::SynthesiserVoice::setCurrentPlaybackSampleRate (newRate);

    if (newRate <= 0.0)
        return;

    // A new rate comes in the host's prepare, while no audio runs, after the synthesiser has
    // stopped every note: the voice goes quiet (a tail read from the old rate's rendering would
    // play at the wrong speed) and lets go of that rendering, so that the sound can free it
    // before it renders the sample at the new rate.
    if (rateChanges && ! isVoiceActive())
    {
        rendered.reset();

        for (auto* envelope : { &volumeEnvelope, &pitchEnvelope, &filterEnvelope })
            envelope->stop();
    }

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

/**
    The filter follows its envelope and, with keytracking, the note (0 Hz offset at the root):
    one formula for the note's first cutoff and for every frame's.
*/
struct SamplerVoice::FilterCutoff
{
    float at (float filterEnvelopeLevel) const noexcept
    {
        auto frequency = scale * filterEnvelopeLevel * maximumCutoff + base;

        if (tracking)
            frequency += trackingOffset;

        return juce::jlimit (minimumCutoff, maximumCutoff, frequency);
    }

    // clang-format off
    float scale;            // of the envelope's level: its amount and the velocity's
    float base;             // the Cutoff setting
    bool tracking;
    float trackingOffset;   // the note's, in Hz
    // clang-format on
};

SamplerVoice::FilterCutoff SamplerVoice::filterCutoff() const noexcept
{
    const auto amount = filterAmount / 100.0f;
    return { std::abs (amount) * amount + filterVelocity * velocity * filterVelocity, cutoff, keytrack, keytrackOffset };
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
        filter.restartAt (filterCutoff().at (filterEnvelope.output));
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

float SamplerVoice::loopGainAt (double position, int length, bool jumped) const noexcept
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

    if (jumped)
        gain = juce::jmin (gain, juce::jlimit (0.0, 1.0, (position - (double) loopStart) / dip));

    return (float) gain;
}

//==============================================================================
// A run of frames. One loop makes each frame: the envelopes' steps, the rate, the reading and,
// while the cutoff stands still, the filter, with the same arithmetic per frame as ever. Their
// chains of steps (each waits for its own last result) then overlap. What does not change
// within the run is worked out once (RunConstants); what the frames move is held in locals
// (RunState), so that the frames written cannot be taken for the voice's own (which would have
// to be read back after each); and the frame comes in a form compiled for what moves within the
// run (FrameForm), chosen once per run. tests/engine/sampler/SamplerVoicePlainFormTest.cpp holds
// every form to a voice written out plainly, frame by frame.

/** What a run of frames moves, loaded from the voice before the run and stored back after it. */
struct SamplerVoice::RunState
{
    static RunState load (const SamplerVoice& voice) noexcept
    {
        return { voice.currentRatio, voice.readPosition, voice.loopHasJumped, 1.0f,
                 voice.fadeOutGain, voice.level,
                 voice.metalPhasor.first, voice.metalPhasor.second, voice.metalDepth,
                 voice.pitchEnvelope, voice.volumeEnvelope, voice.filterEnvelope };
    }

    void store (SamplerVoice& voice, bool metalTurned) const noexcept
    {
        voice.currentRatio = ratio;
        voice.readPosition = position;
        voice.loopHasJumped = jumped;
        voice.loopGain = loopGain;
        voice.fadeOutGain = fade;
        voice.level = level;
        voice.pitchEnvelope = pitchEnvelope;
        voice.volumeEnvelope = volumeEnvelope;
        voice.filterEnvelope = filterEnvelope;

        if (metalTurned)
        {
            // Back onto the unit circle once per run.
            const auto radius = std::sqrt (cosine * cosine + sine * sine);
            voice.metalPhasor = { cosine / radius, sine / radius };
            voice.metalDepth = metalDepth;
        }
    }

    // clang-format off
    double ratio;              // glides towards the target
    double position;           // the read position
    bool jumped;               // the loop has jumped since the note started
    float loopGain;            // of the last frame; a run without a dip plays at full level
    juce::LinearSmoothedValue<float> fade, level;
    double cosine, sine;       // Metal's phasor
    juce::LinearSmoothedValue<float> metalDepth;
    HoldEnvelope pitchEnvelope, volumeEnvelope, filterEnvelope;
    // clang-format on
};

/** What stands still through a run: the settings and the note as the frames use them. */
struct SamplerVoice::RunConstants
{
    explicit RunConstants (const SamplerVoice& voice) noexcept
        : velocityRate ((voice.velocity - 1.0f) * voice.pitchVelocity + 1.0f),
          pitchUp (voice.pitchAmount > 0.0f),
          pitchAmount (voice.pitchAmount),
          stillPitchFactor (pitchFactorAt (voice.pitchEnvelope.output)),
          stillRate (velocityRate * stillPitchFactor * (float) voice.currentRatio),
          glide (voice.glideOn),
          glideCoefficient ((double) voice.glideSmoother.getCoefficient()),
          glideTarget (voice.targetRatio),
          metalOn (voice.metalDepthTarget > 0.0f || voice.metalDepth.isSmoothing()),
          turnCosine (voice.metalTurn.first),
          turnSine (voice.metalTurn.second),
          metalFactor (voice.metalFactor),
          cutoff (voice.filterCutoff()),
          // The cutoff stands still while its envelope does, or while the envelope has no say
          // in it (0 x level is 0 for every level it can have; the envelope still steps).
          cutoffStill (voice.filterEnvelope.isStill() || cutoff.scale == 0.0f),
          stillCutoff (cutoff.at (voice.filterEnvelope.output)),
          length (voice.rendered->buffer.getNumSamples()),
          // An empty rendering (no sample, Start at 100 % or Length at 0 %) plays silence. Metal
          // can take the read position below 0, and in a buffer of no samples the reading's
          // "last sample" is index -1: it is read from a frame of silence instead of the memory
          // before the buffer. Decided here, once a run, so that the frames need no check of
          // their own.
          channel0 (length > 0 ? voice.rendered->buffer.getReadPointer (0) : silentFrame + 1),
          channel1 (length > 0 ? voice.rendered->buffer.getReadPointer (juce::jmin (1, voice.rendered->buffer.getNumChannels() - 1)) : silentFrame + 1),
          looping (voice.loopOn && voice.loopStart < length),
          loopStart (voice.loopStart),
          loopDips (voice.loopOn && ! voice.loopIsCrossfaded),
          fadeStill (! voice.fadeOutGain.isSmoothing()),
          levelStill (! voice.level.isSmoothing()),
          // While the volume envelope stands still (sustain), the level and fade do not ramp
          // and no loop dip is due, every frame of the run takes this gain.
          gainsStill (voice.volumeEnvelope.isStill() && levelStill && fadeStill && ! loopDips),
          stillGain (frameGain (voice.level.getTargetValue(), voice.volumeEnvelope.output, 1.0f, voice.fadeOutGain.getTargetValue()))
    {
    }

    /** Up to two octaves up for a positive amount, down for a negative one. */
    float pitchFactorAt (float pitchEnvelopeLevel) const noexcept
    {
        return pitchUp ? 1.0f + 3.0f * pitchEnvelopeLevel * pitchAmount / 100.0f
                       : (1.0f - 0.75f * pitchEnvelopeLevel) + (pitchAmount + 100.0f) * 0.75f * pitchEnvelopeLevel / 100.0f;
    }

    /** A frame's gain: the same products in the same order for a run that stands still. */
    static float frameGain (float levelNow, float envelope, float loopGain, float fade) noexcept
    {
        return levelNow * envelope * loopGain * fade;
    }

    /** Reading: linear interpolation between neighbours; nothing before the start or past the
        end. In a loop the last sample's neighbour is the loop start, where the voice goes on. */
    float readAt (const float* x, int k, float t) const noexcept
    {
        if (k >= 0 && k < length - 1)
            return readInside (x, k, t);

        if (k != length - 1)
            return 0.0f;

        return looping ? (1.0f - t) * x[k] + t * x[loopStart] : x[k];
    }

    /** Reading where both neighbours lie inside the sample. */
    static float readInside (const float* x, int k, float t) noexcept
    {
        return (1.0f - t) * x[k] + t * x[k + 1];
    }

    /** True when no frame of the voice's next run can read outside the sample, so that it
        needs no check of its ends: no frame can step further than the largest rate the glide,
        pitch envelope and Metal can give (with a margin), so a run that starts that far from
        both ends stays inside. Positions then are never negative either, where the integer part
        is already the floor. Written so that a NaN anywhere reads as not inside. */
    bool keepsInside (const SamplerVoice& voice, bool pitchMoves, int numFrames) const noexcept
    {
        const auto ratio = voice.currentRatio;
        const auto ratioBound = glide ? juce::jmax (std::abs (ratio), std::abs (glideTarget)) : std::abs (ratio);
        const auto pitchBound = (double) (pitchMoves ? juce::jmax (std::abs (pitchFactorAt (0.0f)), std::abs (pitchFactorAt (1.0f)))
                                                     : std::abs (stillPitchFactor));
        const auto& depth = voice.metalDepth;
        const auto metalBound = metalOn ? 1.0 + (double) juce::jmax (std::abs (depth.getCurrentValue()), std::abs (depth.getTargetValue())) * (double) std::abs (metalFactor)
                                        : 1.0;
        const auto reach = (std::abs ((double) velocityRate) * pitchBound * ratioBound * metalBound * 1.01 + 1.0e-6) * numFrames;
        return voice.readPosition - reach >= 1.0 && voice.readPosition + reach <= (double) length - 3.0;
    }

    static constexpr float silentFrame[1] {};

    // Rates: glide, pitch envelope and Metal.
    const float velocityRate;
    const bool pitchUp;
    const float pitchAmount;
    const float stillPitchFactor;
    // Without glide or a moving pitch envelope the rate before Metal is the same for the run.
    const float stillRate;
    const bool glide;
    const double glideCoefficient, glideTarget;
    const bool metalOn;
    const double turnCosine, turnSine;
    const float metalFactor;

    // Cutoffs.
    const FilterCutoff cutoff;
    const bool cutoffStill;
    const float stillCutoff;

    // Reading.
    const int length;
    const float* const channel0;
    const float* const channel1;
    const bool looping;
    const int loopStart;
    const bool loopDips;

    // Gains.
    const bool fadeStill, levelStill, gainsStill;
    const float stillGain;
};

namespace
{
/** Which parts of a frame move within a run, as constants: each combination is a form of the
    frame compiled on its own, the parts that stand still worked out once for the run. */
template <bool pitchMovesInRun, bool filterEnvelopeMovesInRun, bool gainsMoveInRun, bool insideTheSample, bool filteredAlong>
struct FrameForm
{
    static constexpr bool pitchMoves = pitchMovesInRun;
    static constexpr bool filterEnvelopeMoves = filterEnvelopeMovesInRun;
    static constexpr bool gainsMove = gainsMoveInRun;
    static constexpr bool inside = insideTheSample;
    static constexpr bool filtered = filteredAlong;
};

/** Calls function with each flag as a std::bool_constant: what the function does with them is
    compiled for every combination of the flags, and the one for these flags is chosen here. */
template <typename Function>
void withConstants (Function&& function)
{
    function();
}

template <typename Function, typename... Flags>
void withConstants (Function&& function, bool flag, Flags... flags)
{
    const auto passing = [&function] (auto constant) {
        return [&function, constant] (auto... constants) { function (constant, constants...); };
    };

    if (flag)
        withConstants (passing (std::true_type()), flags...);
    else
        withConstants (passing (std::false_type()), flags...);
}

/** The filter's step after each frame: a FixedRun while the filter stands still at the run's
    cutoff, nothing otherwise (the frames are filtered after the run). */
template <bool filtered>
struct FilterAlong
{
    explicit FilterAlong (FilterProcessor&) noexcept {}
    void process (float&, float&) noexcept {}
};

template <>
struct FilterAlong<true>
{
    explicit FilterAlong (FilterProcessor& filter) noexcept : run (filter.fixedRun()) {}
    void process (float& left, float& right) noexcept { run.process (left, right); }

    VDQ::StereoFilterProcessor_V3::FixedRun run;
};
} // namespace

bool SamplerVoice::playFrames (float* left, float* right, float* cutoffs, int numFrames) noexcept
{
    jassert (numFrames <= framesPerRun);

    const RunConstants constants (*this);
    const auto pitchMoves = ! pitchEnvelope.isStill();
    const auto filterEnvelopeMoves = ! filterEnvelope.isStill();
    const auto inside = constants.keepsInside (*this, pitchMoves, numFrames);
    // While the cutoff stands still where the filter stands, the filter takes each frame as it
    // is made.
    const auto filtered = constants.cutoffStill && filter.standsStillAt (constants.stillCutoff);

    withConstants ([&] (auto... form) { makeFrames<FrameForm<decltype (form)::value...>> (constants, left, right, cutoffs, numFrames); },
                   pitchMoves, filterEnvelopeMoves, ! constants.gainsStill, inside, filtered);

    return filtered;
}

// Each form is a function of its own with every step of the frame inlined into its loop: in one
// function, 32 loops ran out of the compiler's inlining budget and called the envelopes' steps
// out of line. The state is a local copy and the frames are written through pointers that alias
// nothing else (__restrict), so the state and the constants stay in registers (or in the
// function's own stack slots) instead of being read back after every frame written.
template <typename Form>
__attribute__ ((noinline, flatten)) void SamplerVoice::makeFrames (const RunConstants& c, float* __restrict left, float* __restrict right,
                                                                   float* __restrict cutoffs, int numFrames) noexcept
{
    auto s = RunState::load (*this);
    FilterAlong<Form::filtered> filterAlong (filter);

    for (int i = 0; i < numFrames; ++i)
    {
        if (c.glide)
            s.ratio = (s.ratio - c.glideTarget) * c.glideCoefficient + c.glideTarget;

        auto rate = ! c.glide && ! Form::pitchMoves ? c.stillRate
                                                    : c.velocityRate * (Form::pitchMoves ? c.pitchFactorAt (s.pitchEnvelope.process()) : c.stillPitchFactor) * (float) s.ratio;

        if (c.metalOn)
        {
            // Metal's sine is the second part of a unit phasor turned by the phase step each
            // frame: a rotation instead of std::sin.
            const auto depth = s.metalDepth.getNextValue();
            rate *= 1.0f + (float) s.sine * depth * c.metalFactor;

            const auto turnedCosine = s.cosine * c.turnCosine - s.sine * c.turnSine;
            s.sine = s.sine * c.turnCosine + s.cosine * c.turnSine;
            s.cosine = turnedCosine;
        }

        auto k = (int) s.position;

        if (! Form::inside && (double) k > s.position)
            --k;

        const auto t = (float) (s.position - (double) k);
        const auto l = Form::inside ? RunConstants::readInside (c.channel0, k, t) : c.readAt (c.channel0, k, t);
        const auto r = Form::inside ? RunConstants::readInside (c.channel1, k, t) : c.readAt (c.channel1, k, t);

        if (c.loopDips)
            s.loopGain = loopGainAt (s.position, c.length, s.jumped);

        s.position += (double) rate;

        // Past the end: a loop goes on from the loop start, keeping the overshoot, so it never
        // reads past the end; without a loop the voice stays at the end and reads silence.
        if (! Form::inside && s.position >= (double) c.length)
        {
            if (c.looping)
            {
                const auto loopLength = (double) (c.length - c.loopStart);

                while (s.position >= (double) c.length)
                    s.position -= loopLength;

                s.jumped = true;
            }
            else
            {
                s.position = (double) c.length;
            }
        }

        if (Form::gainsMove)
        {
            const auto envelope = s.volumeEnvelope.process();
            const auto fadeLevel = c.fadeStill ? s.fade.getTargetValue() : s.fade.getNextValue();
            const auto levelNow = c.levelStill ? s.level.getTargetValue() : s.level.getNextValue();
            const auto gain = RunConstants::frameGain (levelNow, envelope, s.loopGain, fadeLevel);
            left[i] = l * gain;
            right[i] = r * gain;
        }
        else
        {
            left[i] = l * c.stillGain;
            right[i] = r * c.stillGain;
        }

        const auto filterLevel = Form::filterEnvelopeMoves ? s.filterEnvelope.process() : 0.0f;
        cutoffs[i] = c.cutoffStill ? c.stillCutoff : c.cutoff.at (filterLevel);
        filterAlong.process (left[i], right[i]);
    }

    s.store (*this, c.metalOn);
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
