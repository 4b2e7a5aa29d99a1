// The voice against its arithmetic written out plainly, one frame at a time. The voice makes its
// frames in runs: what stands still through a run is worked out once, a form of the frame is
// chosen for what moves, and a run that provably stays inside the sample reads it without
// checking either end. Whatever form a run takes, what the voice adds to the output, and where
// it leaves its read position, must be these very bits.

#include "VoiceRig.h"
#include "support/TestNames.h"

#include "framework/dsp/VDQEnvelopeDetector.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using halvorand::HoldEnvelope;
using halvorand::VoiceSettings;

//==============================================================================
/** The voices' settings, changed between blocks as the engine changes them. */
class SettingsSource : public halvorand::VoiceSettingsSource
{
public:
    std::uint32_t getVoiceSettingsVersion() const noexcept override { return version; }
    VoiceSettings getVoiceSettings() const noexcept override { return values; }

    template <typename Change>
    void change (Change&& changeValues)
    {
        changeValues (values);
        ++version;
    }

private:
    VoiceSettings values;
    std::uint32_t version = 1;
};

/** Where the plain voice has read: the rows say which ends of the sample they reach. */
struct Reach
{
    int framesBelowTheStart = 0;
    int framesAtTheEnd = 0; // within three samples of it, or past it
    int framesInTheMiddle = 0;
    int loopJumps = 0;
};

//==============================================================================
/**
    The voice, plainly. Each frame steps the glide and the pitch envelope, turns Metal, reads the
    sample with both ends checked, steps the read position and the loop, steps the volume
    envelope and the level and fade ramps, and works out the gain and the cutoff from scratch, in
    the voice's order and precision. Two things of the voice's runs of 64 frames belong to its
    sound and are kept: whether Metal turns is decided at the start of a run, and its phasor is
    put back onto the unit circle at the end of one; and the filter (held to its own plain form
    by its tests) takes a run's frames in one go. The notes and settings are handled as the voice
    handles them; the JUCE voice's own note and sound are the two fields that
    juce::Synthesiser::startVoice and clearCurrentNote() set.
*/
class PlainVoice
{
public:
    explicit PlainVoice (const halvorand::VoiceSettingsSource& settingsToUse)
        : settings (settingsToUse)
    {
        glideSmoother.alternativeForm = true;
        glideSmoother.updateCoefficient();
        filter.setRunsSampleBySample (true);
        filter.setDesignInterval (64);
    }

    void setSampleRate (double newRate)
    {
        sampleRate = newRate;
        filter.prepare (juce::dsp::ProcessSpec { newRate, 1024, 2 });

        const auto tenMilliseconds = (int) std::floor ((double) 0.01f * newRate);
        fadeOutGain.reset (tenMilliseconds);
        metalDepth.reset (tenMilliseconds);
        level.reset ((int) std::floor (0.005 * newRate));
        glideSmoother.setSampleRate (newRate);

        for (auto* envelope : { &volumeEnvelope, &pitchEnvelope, &filterEnvelope })
            envelope->sustainRiseStep = (float) (1.0 / (0.005 * newRate));

        seenVersion = 0;
    }

    /** juce::Synthesiser::startVoice: a voice that still holds a sound is stopped first. */
    void start (int note, float noteVelocity, halvorand::SamplerSound& sound, int wheel)
    {
        if (holdsSound)
            stopNote (false);

        playingNote = note;
        holdsSound = true;
        startNote (note, noteVelocity, sound, wheel);
    }

    void setLegatoStart() { legatoStart = true; }

    void stopNote (bool allowTailOff)
    {
        if (! allowTailOff)
        {
            if (legatoStart)
                return;

            clearCurrentNote();
        }

        for (auto* envelope : { &volumeEnvelope, &pitchEnvelope, &filterEnvelope })
            envelope->noteOff();
    }

    void pitchWheelMoved (int wheel)
    {
        lastWheel = wheel;
        targetRatio = currentRatio = ratioFor (lastNote, lastWheel);
    }

    void fadeOut()
    {
        fadingOut = true;
        fadeOutGain.setTargetValue (0.0f);
    }

    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples)
    {
        if (rendered == nullptr)
            return;

        std::array<float, 64> left {}, right {}, cutoffs {};

        if (! isPlayingSample())
        {
            if (filter.hasRungOut())
                return;

            for (int done = 0; done < numSamples; done += 64)
            {
                const auto n = juce::jmin (64, numSamples - done);
                left.fill (0.0f);
                right.fill (0.0f);
                cutoffs.fill (lastCutoff);
                filterAndAdd (left, right, cutoffs, n, output, startSample + done);
            }

            return;
        }

        pullSettings();

        for (int done = 0; done < numSamples; done += 64)
        {
            const auto n = juce::jmin (64, numSamples - done);
            const auto metalTurns = metalDepthTarget > 0.0f || metalDepth.isSmoothing();

            for (int i = 0; i < n; ++i)
                makeFrame (left[(size_t) i], right[(size_t) i], cutoffs[(size_t) i], metalTurns);

            if (metalTurns)
            {
                const auto radius = std::sqrt (metalPhasor.first * metalPhasor.first + metalPhasor.second * metalPhasor.second);
                metalPhasor = { metalPhasor.first / radius, metalPhasor.second / radius };
            }

            lastCutoff = cutoffs[(size_t) n - 1];
            filterAndAdd (left, right, cutoffs, n, output, startSample + done);
        }

        publishedPosition = readPosition;

        if (fadingOut && ! fadeOutGain.isSmoothing() && fadeOutGain.getCurrentValue() == 0.0f)
        {
            clearCurrentNote();
            fadingOut = false;
        }

        if (volumeEnvelope.isIdle() && isVoiceActive())
            clearCurrentNote();
    }

    bool isVoiceActive() const { return playingNote >= 0; }

    double publishedPosition = 0.0;
    double currentRatio = 1.0;
    float loopGain = 1.0f;
    float lastCutoff = 20000.0f;
    Reach reach;

private:
    void clearCurrentNote()
    {
        playingNote = -1;
        holdsSound = false;
    }

    bool isPlayingSample() const
    {
        if (isVoiceActive())
            return true;

        const bool fadedOut = ! fadeOutGain.isSmoothing() && fadeOutGain.getCurrentValue() == 0.0f;
        return ! volumeEnvelope.isIdle() && ! fadedOut;
    }

    void pullSettings()
    {
        if (settings.getVoiceSettingsVersion() == seenVersion)
            return;

        seenVersion = settings.getVoiceSettingsVersion();
        const auto s = settings.getVoiceSettings();
        const auto rate = (float) sampleRate;

        const auto setEnvelope = [&s, rate] (HoldEnvelope& envelope, const halvorand::EnvelopeValues& v) {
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
        filter.setResonance (s.resonance);
        cutoff = s.cutoff;
        filter.setCutoff (cutoff);
        filter.setType (s.filterType);

        const bool wasGliding = glideOn;
        glideOn = s.glideOn;

        if (wasGliding && ! glideOn)
            currentRatio = targetRatio;

        if (s.glideTime > 0.0f)
            glideSmoother.setTimeMs (s.glideTime);

        loopOn = s.loopOn;

        if (s.pitchSemitones != pitch || s.fineCents != fine)
        {
            pitch = s.pitchSemitones;
            fine = s.fineCents;

            if (isVoiceActive())
            {
                targetRatio = ratioFor (lastNote, lastWheel);

                if (! glideOn)
                    currentRatio = targetRatio;
            }
        }

        metalDepthTarget = s.metalAmount * 4.0f / 100.0f;
        metalDepth.setTargetValue (metalDepthTarget);
    }

    void startNote (int note, float noteVelocity, halvorand::SamplerSound& sound, int wheel)
    {
        pullSettings();
        lastWheel = wheel;
        const bool noteMoves = note != lastNote;

        velocity = noteVelocity;
        lastNote = note;
        keytrackOffset = (float) noteFrequency (note) - (float) noteFrequency (halvorand::SamplerVoice::rootNote);

        if (sampleRate > 0.0)
        {
            const auto phaseStep = 2.0f * (float) noteFrequency (note) * 0.125f * juce::MathConstants<float>::pi / (float) sampleRate;
            metalTurn = { std::cos ((double) phaseStep), std::sin ((double) phaseStep) };
        }

        if (legatoStart)
        {
            legatoStart = false;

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
            for (auto* envelope : { &volumeEnvelope, &pitchEnvelope, &filterEnvelope })
                envelope->noteOn();

            rendered = sound.getRendered();
            loopStart = rendered->loopStart;
            loopIsCrossfaded = rendered->region.loop > 0.0 && loopStart > 0;
            loopHasJumped = false;
            loopGain = 1.0f;
            targetRatio = currentRatio = ratioFor (note, wheel);
            readPosition = 0.0;
            publishedPosition = 0.0;
            metalPhasor = { 1.0, 0.0 };
            level.setCurrentAndTargetValue (levelFor (velocity));
            filter.restartAt (cutoffFor (filterEnvelope.output));
        }

        fadingOut = false;
        fadeOutGain.setCurrentAndTargetValue (1.0f);
    }

    //==============================================================================
    /** One frame: the sample's two channels through the gains, and the cutoff. */
    void makeFrame (float& left, float& right, float& cutoffHertz, bool metalTurns)
    {
        if (glideOn)
            currentRatio = (currentRatio - targetRatio) * (double) glideSmoother.getCoefficient() + targetRatio;

        const auto velocityRate = (velocity - 1.0f) * pitchVelocity + 1.0f;
        auto rate = velocityRate * pitchFactorOf (pitchEnvelope.process()) * (float) currentRatio;

        if (metalTurns)
        {
            const auto depth = metalDepth.getNextValue();
            rate *= 1.0f + (float) metalPhasor.second * depth * metalFactor;

            const auto [cosine, sine] = metalPhasor;
            metalPhasor = { cosine * metalTurn.first - sine * metalTurn.second,
                            sine * metalTurn.first + cosine * metalTurn.second };
        }

        const auto& buffer = rendered->buffer;
        const auto length = buffer.getNumSamples();
        const auto looping = loopOn && loopStart < length;
        const auto k = (int) std::floor (readPosition);
        const auto t = (float) (readPosition - (double) k);

        // Every read checks both ends: outside the sample there is silence.
        const auto read = [&buffer, length, looping, k, t, this] (int channel) {
            const auto x = [&buffer, length, channel] (int index) { return index >= 0 && index < length ? buffer.getSample (channel, index) : 0.0f; };

            if (k >= 0 && k < length - 1)
                return (1.0f - t) * x (k) + t * x (k + 1);

            if (k != length - 1)
                return 0.0f;

            return looping ? (1.0f - t) * x (k) + t * x (loopStart) : x (k);
        };

        const auto l = read (0);
        const auto r = read (juce::jmin (1, buffer.getNumChannels() - 1));
        reach.framesBelowTheStart += k < 0 ? 1 : 0;
        reach.framesAtTheEnd += k >= length - 3 ? 1 : 0;
        reach.framesInTheMiddle += k > 0 && k < length - 3 ? 1 : 0;

        loopGain = loopOn && ! loopIsCrossfaded ? loopGainAt (readPosition, length) : 1.0f;
        readPosition += (double) rate;

        if (readPosition >= (double) length)
        {
            if (looping)
            {
                while (readPosition >= (double) length)
                    readPosition -= (double) (length - loopStart);

                loopHasJumped = true;
                ++reach.loopJumps;
            }
            else
            {
                readPosition = (double) length;
            }
        }

        const auto envelope = volumeEnvelope.process();
        const auto fadeLevel = fadeOutGain.getNextValue();
        const auto gain = level.getNextValue() * envelope;
        left = l * (gain * loopGain * fadeLevel);
        right = r * (gain * loopGain * fadeLevel);
        cutoffHertz = cutoffFor (filterEnvelope.process());
    }

    void filterAndAdd (std::array<float, 64>& left, std::array<float, 64>& right, const std::array<float, 64>& cutoffs, int n,
                       juce::AudioBuffer<float>& output, int startSample)
    {
        filter.runSamples (cutoffs.data(), left.data(), right.data(), n);

        for (int i = 0; i < n; ++i)
        {
            output.getWritePointer (0)[startSample + i] += left[(size_t) i];
            output.getWritePointer (1)[startSample + i] += right[(size_t) i];
        }
    }

    //==============================================================================
    static double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

    double ratioFor (int note, int wheel) const
    {
        const auto bend = (wheel - 8192) * 12.0 / 8192.0;
        return std::pow (2.0, ((double) (note - halvorand::SamplerVoice::rootNote) + pitch + bend + fine / 100.0) / 12.0);
    }

    float pitchFactorOf (float p) const
    {
        return pitchAmount > 0.0f ? 1.0f + 3.0f * p * pitchAmount / 100.0f
                                  : (1.0f - 0.75f * p) + (pitchAmount + 100.0f) * 0.75f * p / 100.0f;
    }

    float cutoffFor (float filterEnvelopeLevel) const
    {
        const auto amount = filterAmount / 100.0f;
        auto frequency = (std::abs (amount) * amount + filterVelocity * velocity * filterVelocity) * filterEnvelopeLevel * 20000.0f + cutoff;

        if (keytrack)
            frequency += keytrackOffset;

        return juce::jlimit (20.0f, 20000.0f, frequency);
    }

    float levelFor (float noteVelocity) const
    {
        return ((noteVelocity - 1.0f) * volumeVelocity + 1.0f) * (volumeAmount / 100.0f);
    }

    float loopGainAt (double position, int length) const
    {
        const auto loopLength = (double) (length - loopStart);
        const auto dip = juce::jmin ((double) (loopFadeTime / 1000.0f) * sampleRate, loopLength / 2.0);

        if (dip <= 0.0)
            return 1.0f;

        auto gain = juce::jlimit (0.0, 1.0, ((double) length - position) / dip);

        if (loopHasJumped)
            gain = juce::jmin (gain, juce::jlimit (0.0, 1.0, (position - (double) loopStart) / dip));

        return (float) gain;
    }

    //==============================================================================
    const halvorand::VoiceSettingsSource& settings;
    std::uint32_t seenVersion = 0;
    double sampleRate = 44100.0;
    int playingNote = -1;
    bool holdsSound = false;

    int lastNote = -1, lastWheel = 8192;
    halvorand::RenderedSample::Ptr rendered;
    double readPosition = 0.0;
    HoldEnvelope volumeEnvelope, pitchEnvelope, filterEnvelope;
    const float loopFadeTime = 50.0f;
    double targetRatio = 1.0;
    float volumeVelocity = 0.0f, volumeAmount = 100.0f;
    float pitchVelocity = 0.0f, pitchAmount = 0.0f;
    float filterVelocity = 0.0f, filterAmount = 0.0f;
    bool glideOn = false;
    juce::VDQEnvelopeDetector glideSmoother { 1.0f, 44100.0 };
    double pitch = 0.0, fine = 0.0;
    bool loopOn = false, fadingOut = false, legatoStart = false;
    float velocity = 0.0f;
    int loopStart = 0;
    bool loopIsCrossfaded = false, loopHasJumped = false;
    bool keytrack = false;
    float keytrackOffset = 0.0f, cutoff = 20000.0f;
    juce::LinearSmoothedValue<float> fadeOutGain { 0.0f }, level { 0.0f }, metalDepth { 0.0f };
    halvorand::FilterProcessor filter;
    float metalDepthTarget = 0.0f;
    const float metalFactor = 0.5f;
    std::pair<double, double> metalPhasor { 1.0, 0.0 }, metalTurn { 1.0, 0.0 };
};

//==============================================================================
/**
    A rendering whose samples lie between guards: any read before the start or past the end of a
    channel picks up a NaN, which no gain (not even 0) turns back into a number, and the guards
    are poisoned, so that AddressSanitizer stops at the read.
*/
class GuardedRendering
{
public:
    static halvorand::RenderedSample::Ptr copyOf (const halvorand::RenderedSample& source)
    {
        auto guarded = std::make_shared<GuardedRendering> (source);
        return { guarded, &guarded->rendering };
    }

    explicit GuardedRendering (const halvorand::RenderedSample& source)
    {
        const auto length = source.buffer.getNumSamples();
        const auto stride = (length + 7) / 8 * 8 + guard;
        memory.assign ((size_t) (guard + 2 * stride), std::numeric_limits<float>::quiet_NaN());
        float* channels[2] {};

        for (int c = 0; c < 2; ++c)
        {
            channels[c] = memory.data() + guard + c * stride;

            if (length > 0)
                std::copy_n (source.buffer.getReadPointer (juce::jmin (c, source.buffer.getNumChannels() - 1)), length, channels[c]);
        }

        rendering.buffer.setDataToReferTo (channels, 2, length);
        rendering.loopStart = source.loopStart;
        rendering.region = source.region;

        ASAN_POISON_MEMORY_REGION (memory.data(), sizeof (float) * guard);

        for (int c = 0; c < 2; ++c)
            ASAN_POISON_MEMORY_REGION (channels[c] + length, sizeof (float) * (size_t) (stride - length));
    }

    ~GuardedRendering() { ASAN_UNPOISON_MEMORY_REGION (memory.data(), sizeof (float) * memory.size()); }

private:
    static constexpr int guard = 64;
    std::vector<float> memory;
    halvorand::RenderedSample rendering;

    JUCE_DECLARE_NON_COPYABLE (GuardedRendering)
};

//==============================================================================
/** Starts notes on a voice as the instrument's synthesiser does (it sets the voice's note and
    sound, then calls startNote with the channel's wheel). */
struct NoteStarter : juce::Synthesiser
{
    using juce::Synthesiser::handleMidiEvent;
    using juce::Synthesiser::startVoice;
};

std::uint32_t bitsOf (float value)
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t bitsOf (double value)
{
    std::uint64_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

/** The voice and the plain voice, given the same notes, settings and blocks. */
class VoiceAndPlainVoice
{
public:
    VoiceAndPlainVoice (double rate, halvorand::SamplerSound& soundToPlay)
        : sound (soundToPlay)
    {
        voice.setCurrentPlaybackSampleRate (rate);
        plain.setSampleRate (rate);
    }

    template <typename Change>
    void change (Change&& changeValues)
    {
        settings.change (std::forward<Change> (changeValues));
    }

    void start (int note, float velocity)
    {
        starter.startVoice (&voice, &sound, 1, note, velocity);
        plain.start (note, velocity, sound, wheel);
    }

    void glideTo (int note, float velocity)
    {
        voice.setLegatoStart();
        plain.setLegatoStart();
        start (note, velocity);
    }

    void release()
    {
        voice.stopNote (0.0f, true);
        plain.stopNote (true);
    }

    void stopAtOnce()
    {
        voice.stopNote (0.0f, false);
        plain.stopNote (false);
    }

    void fadeOut()
    {
        voice.fadeOut (++fadeOrder);
        plain.fadeOut();
    }

    void moveWheel (int value)
    {
        wheel = value;
        starter.handleMidiEvent (juce::MidiMessage::pitchWheel (1, value));
        voice.pitchWheelMoved (value);
        plain.pitchWheelMoved (value);
    }

    /** Renders a block through both and holds the voice to the plain one's bits. */
    void render (int numSamples, int blockStart)
    {
        // Output that is there already: the voice adds to it.
        for (auto* block : { &voiceOutput, &plainOutput })
        {
            block->setSize (2, numSamples + 3, false, false, true);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < numSamples + 3; ++i)
                    block->setSample (c, i, alreadyThere (c, i));
        }

        voice.renderNextBlock (voiceOutput, 3, numSamples);
        plain.renderNextBlock (plainOutput, 3, numSamples);

        for (int c = 0; c < 2; ++c)
        {
            for (int i = 0; i < numSamples + 3; ++i)
            {
                const auto got = voiceOutput.getSample (c, i), expected = plainOutput.getSample (c, i);
                ASSERT_EQ (bitsOf (got), bitsOf (expected)) << "channel " << c << ", frame " << blockStart + i - 3 << " (" << i - 3
                                                            << " of a block of " << numSamples << "): " << got << " instead of " << expected;
            }
        }

        ASSERT_EQ (bitsOf (voice.getReadPosition()), bitsOf (plain.publishedPosition)) << "after the block at " << blockStart;
        ASSERT_EQ (bitsOf (voice.getCurrentRatio()), bitsOf (plain.currentRatio)) << "after the block at " << blockStart;
        ASSERT_EQ (bitsOf (voice.getLoopGain()), bitsOf (plain.loopGain)) << "after the block at " << blockStart;
        ASSERT_EQ (bitsOf (voice.getLastCutoff()), bitsOf (plain.lastCutoff)) << "after the block at " << blockStart;
        ASSERT_EQ (voice.isVoiceActive(), plain.isVoiceActive()) << "after the block at " << blockStart;
        for (int c = 0; c < 2; ++c)
            for (int i = 3; i < numSamples + 3; ++i)
                loudest = juce::jmax (loudest, std::abs (voiceOutput.getSample (c, i) - alreadyThere (c, i)));
    }

    static float alreadyThere (int channel, int index) { return 0.25f * (float) ((index + channel) % 5) - 0.5f; }

    SettingsSource settings;
    halvorand::SamplerSound& sound;
    NoteStarter starter;
    halvorand::SamplerVoice voice { settings };
    PlainVoice plain { settings };
    juce::AudioBuffer<float> voiceOutput, plainOutput;
    int wheel = 8192;
    juce::uint64 fadeOrder = 0;
    float loudest = 0.0f;
};

//==============================================================================
struct Event
{
    double seconds;
    std::function<void (VoiceAndPlainVoice&)> happen;
};

/** What a row must reach for its name to hold: each end of the sample, and loop jumps. */
struct Reaches
{
    bool belowTheStart = false;
    bool theEnd = false;
    int loopJumps = 0;
};

struct VoiceRow
{
    std::string name;
    double rate;
    std::vector<int> blocks; // cycled, and cut where an event falls
    halvorand::SampleRegion region;
    double seconds;
    std::function<void (VoiceSettings&)> settings;
    std::vector<Event> events;
    Reaches reaches;
};

void PrintTo (const VoiceRow& row, std::ostream* out)
{
    *out << row.name;
}

// clang-format off
const std::vector<int> hostBlocks    { 512 };
const std::vector<int> unevenBlocks  { 1, 63, 64, 65, 7, 200, 3, 128, 500, 31 };
const std::vector<int> shortBlocks   { 16, 33, 2, 64, 5 };
// clang-format on

/** The 808 as rendered at the rate: its whole length, a short stretch of it, or none. */
halvorand::SampleRegion regionOf (double length, double loop = 0.0)
{
    halvorand::SampleRegion region;
    region.length = length;
    region.loop = loop;
    return region;
}

const auto releaseAt = [] (double seconds) { return Event { seconds, [] (VoiceAndPlainVoice& v) { v.release(); } }; };
const auto startAt = [] (double seconds, int note, float velocity = 1.0f) {
    return Event { seconds, [note, velocity] (VoiceAndPlainVoice& v) { v.start (note, velocity); } };
};
const auto glideAt = [] (double seconds, int note, float velocity = 1.0f) {
    return Event { seconds, [note, velocity] (VoiceAndPlainVoice& v) { v.glideTo (note, velocity); } };
};
const auto changeAt = [] (double seconds, std::function<void (VoiceSettings&)> change) {
    return Event { seconds, [change] (VoiceAndPlainVoice& v) { v.change (change); } };
};

/**
    Three notes whose envelopes, settings and level each move and stand still in turn, so that
    every combination comes about: the pitch moving or still, the filter envelope moving (with
    a say in the cutoff or without), the filter standing at its cutoff or moving to a new one,
    and the gains moving or still.
*/
void everyCombination (VoiceSettings& s)
{
    s.volume = { 0.0f, 0.0f, 0.0f, 1.0f, 0.05f, 0.0f, 100.0f };
    s.pitch = { 0.15f, 0.0f, 0.15f, 0.5f, 0.05f, 0.0f, 50.0f };
    s.filter = { 0.1f, 0.0f, 0.1f, 0.5f, 0.05f, 0.0f, 0.0f };
    s.cutoff = 2000.0f;
}

std::vector<Event> everyCombinationEvents (int note)
{
    const auto cutoffAt = [] (double seconds, float hertz) { return changeAt (seconds, [hertz] (VoiceSettings& s) { s.cutoff = hertz; }); };
    const auto levelAt = [] (double seconds, float amount) { return changeAt (seconds, [amount] (VoiceSettings& s) { s.volume.amount = amount; }); };
    const auto filterAmountAt = [] (double seconds, float amount) {
        return changeAt (seconds, [amount] (VoiceSettings& s) { s.filter.amount = amount; });
    };

    return {
        // The pitch moves until 0.3 s, the filter envelope (without a say) until 0.2 s.
        startAt (0.0, note), cutoffAt (0.22, 900.0f), levelAt (0.25, 70.0f), cutoffAt (0.27, 1200.0f), levelAt (0.27, 90.0f),
        cutoffAt (0.32, 700.0f), levelAt (0.35, 60.0f), cutoffAt (0.37, 1500.0f), levelAt (0.37, 100.0f),
        // The filter envelope has a say: it moves the cutoff until 1.05 s, the pitch until 0.6 s.
        changeAt (0.44, [] (VoiceSettings& s) {
            s.filter = { 0.3f, 0.0f, 0.3f, 0.3f, 0.05f, 0.0f, 60.0f };
            s.pitch = { 0.1f, 0.0f, 0.05f, 0.5f, 0.05f, 0.0f, -50.0f };
        }),
        startAt (0.45, note), levelAt (0.5, 80.0f), levelAt (0.7, 50.0f), filterAmountAt (0.8, 0.0f), levelAt (0.9, 100.0f),
        // Again without a say, from the start.
        startAt (1.1, note), releaseAt (1.3)
    };
}

/** Short notes of many pitches, Metal switched on as each starts: its depth and its sine
    rise together through the first runs, which on a sliver of a sample lie near its end. */
std::vector<Event> metalRisingFromEachStart()
{
    std::vector<Event> events;

    for (int i = 0; i < 40; ++i)
    {
        const auto t = 0.025 * i;
        events.push_back (changeAt (t, [] (VoiceSettings& s) { s.metalAmount = 100.0f; }));
        events.push_back (startAt (t, 70 + (i * 7) % 23));
        events.push_back (changeAt (t + 0.012, [] (VoiceSettings& s) { s.metalAmount = 0.0f; }));
    }

    return events;
}

std::vector<VoiceRow> voiceRows()
{
    const auto longHold = [] (VoiceSettings& s) { s.volume.release = 0.2f; };
    const auto looping = [] (VoiceSettings& s) {
        s.loopOn = true;
        s.volume.release = 0.1f;
    };
    const auto metal = [] (float amount) { return [amount] (VoiceSettings& s) { s.metalAmount = amount; }; };

    // clang-format off
    return {
        // A note through the whole 808, no loop: it reaches the end and stays there until released.
        { "PlainNoteThroughThe808At44100", 44100.0, hostBlocks, regionOf (1.0), 3.2,
          longHold, { startAt (0.0, 60, 0.8f), releaseAt (3.0) }, { false, true, 0 } },

        { "FastNoteToTheEndAt96000InUnevenBlocks", 96000.0, unevenBlocks, regionOf (0.2), 0.6,
          longHold, { startAt (0.0, 79), releaseAt (0.5) }, { false, true, 0 } },

        // Slow notes step less than a sample per frame, where a run that stops just short of the
        // end is nearest to it.
        { "SlowNoteToTheEndAt48000", 48000.0, unevenBlocks, regionOf (0.01), 1.0,
          longHold, { startAt (0.0, 31, 0.9f) }, { false, true, 0 } },

        // The lowest note steps about a thirtieth of a sample per frame, two samples per run:
        // some run is sure to start within any few samples of the end, once per pass of a loop.
        { "LowestNoteToTheEndAt44100", 44100.0, unevenBlocks, regionOf (0.002), 0.5,
          longHold, { startAt (0.0, 0) }, { false, true, 0 } },

        { "LowestNoteThroughACrossfadedLoopAt48000", 48000.0, shortBlocks, regionOf (0.002, 0.5), 1.5,
          looping, { startAt (0.0, 0) }, { false, true, 4 } },

        { "SlowNoteFallingWithItsPitchEnvelopeAt22050", 22050.0, shortBlocks, regionOf (0.01), 1.2,
          [] (VoiceSettings& s) {
              s.pitch = { 0.3f, 0.05f, 0.4f, 0.0f, 0.3f, 0.0f, -100.0f };
              s.volume.release = 0.3f;
          },
          { startAt (0.0, 40), releaseAt (0.9) }, { false, true, 0 } },

        // The pitch envelope rising (attack), held, falling (decay) to its sustain and released.
        { "PitchEnvelopeUpAt48000", 48000.0, unevenBlocks, regionOf (0.3), 1.5,
          [] (VoiceSettings& s) {
              s.pitch = { 0.15f, 0.05f, 0.3f, 0.25f, 0.2f, 50.0f, 70.0f };
              s.volume.release = 0.2f;
          },
          { startAt (0.0, 60, 0.7f), releaseAt (0.8) }, { false, true, 0 } },

        { "PitchEnvelopeDownWithVelocityAt44100", 44100.0, hostBlocks, regionOf (0.3), 1.5,
          [] (VoiceSettings& s) {
              s.pitch = { 0.05f, 0.0f, 0.5f, 0.5f, 0.3f, 100.0f, -60.0f };
              s.volume = { 0.001f, 0.02f, 0.3f, 0.6f, 0.2f, 50.0f, 80.0f };
          },
          { startAt (0.0, 67, 0.4f), releaseAt (0.9) }, { false, false, 0 } },

        // Glide up and down between legato notes, and glide switched off mid-glide.
        { "GlideUpAndDownAt48000", 48000.0, unevenBlocks, regionOf (0.5), 1.6,
          [] (VoiceSettings& s) {
              s.glideOn = true;
              s.glideTime = 120.0f;
              s.volume.release = 0.1f;
          },
          { startAt (0.0, 48), glideAt (0.2, 72, 0.6f), glideAt (0.5, 36), glideAt (0.8, 84),
            changeAt (0.83, [] (VoiceSettings& s) { s.glideOn = false; }), releaseAt (1.2) },
          { false, true, 0 } },

        // Fast glides to and fro through a short loop: the rate climbs within a run, often on
        // the way into the loop's end.
        { "FastGlidesThroughAShortLoopAt48000", 48000.0, unevenBlocks, regionOf (0.01, 0.5), 1.2,
          [] (VoiceSettings& s) {
              s.loopOn = true;
              s.glideOn = true;
              s.glideTime = 8.0f;
              s.volume.release = 0.05f;
          },
          { startAt (0.0, 36), glideAt (0.1, 84), glideAt (0.2, 36), glideAt (0.3, 80), glideAt (0.4, 30),
            glideAt (0.5, 86), glideAt (0.6, 40), glideAt (0.7, 84), glideAt (0.8, 36), glideAt (0.9, 82), releaseAt (1.1) },
          { false, true, 20 } },

        { "GlideOffAt44100", 44100.0, shortBlocks, regionOf (0.5), 0.8,
          [] (VoiceSettings& s) { s.volume.release = 0.05f; },
          { startAt (0.0, 55), glideAt (0.2, 62), glideAt (0.4, 50), releaseAt (0.6) }, { false, false, 0 } },

        // Metal at 0 and 100, its depth ramping on and off mid-note.
        { "Metal100At48000", 48000.0, unevenBlocks, regionOf (0.2), 1.0,
          [] (VoiceSettings& s) {
              s.metalAmount = 100.0f;
              s.volume.release = 0.1f;
          },
          { startAt (0.0, 60), releaseAt (0.9) }, { false, true, 0 } },

        { "MetalRampingOnAndOffAt96000", 96000.0, unevenBlocks, regionOf (0.3), 0.8,
          longHold, { startAt (0.0, 48), changeAt (0.1, metal (100.0f)), changeAt (0.3, metal (0.0f)), changeAt (0.3047, metal (35.0f)),
                      changeAt (0.5, metal (0.0f)), releaseAt (0.7) }, { false, false, 0 } },

        // Metal switched on and off again and again through a short loop: its depth climbs
        // within a run, often on the way into the loop's end.
        { "MetalOnAndOffThroughAShortLoopAt44100", 44100.0, shortBlocks, regionOf (0.01, 0.5), 1.0,
          looping,
          { startAt (0.0, 60), changeAt (0.05, metal (100.0f)), changeAt (0.13, metal (0.0f)), changeAt (0.2, metal (100.0f)),
            changeAt (0.27, metal (0.0f)), changeAt (0.35, metal (70.0f)), changeAt (0.41, metal (0.0f)), changeAt (0.5, metal (100.0f)),
            changeAt (0.58, metal (0.0f)), changeAt (0.66, metal (100.0f)), changeAt (0.74, metal (0.0f)), releaseAt (0.9) },
          { false, true, 20 } },

        { "MetalAtALowNoteThroughAShortLoopWithoutItsCrossfadeAt48000", 48000.0, unevenBlocks, regionOf (0.01), 2.0,
          [] (VoiceSettings& s) {
              s.loopOn = true;
              s.metalAmount = 100.0f;
          },
          { startAt (0.0, 50) }, { true, true, 4 } },

        { "MetalRisingFromEachStartOnASliverAt44100", 44100.0, hostBlocks, regionOf (0.006), 1.0,
          [] (VoiceSettings& s) { s.volume.release = 0.01f; }, metalRisingFromEachStart(), { false, true, 0 } },

        { "MetalRisingFromEachStartOnASliverAt48000", 48000.0, unevenBlocks, regionOf (0.004), 1.0,
          [] (VoiceSettings& s) { s.volume.release = 0.01f; }, metalRisingFromEachStart(), { false, true, 0 } },

        // Loops: crossfaded (the voice goes on at full level) and without the crossfade (the
        // voice dips at both sides of each jump, also back across the start under Metal).
        { "CrossfadedLoopAt48000", 48000.0, unevenBlocks, regionOf (0.1, 0.5), 1.5,
          looping, { startAt (0.0, 67), releaseAt (1.3) }, { false, true, 4 } },

        { "CrossfadedLoopFallingWithItsPitchEnvelopeAt44100", 44100.0, shortBlocks, regionOf (0.05, 0.3), 1.5,
          [] (VoiceSettings& s) {
              s.loopOn = true;
              s.pitch = { 0.01f, 0.0f, 1.0f, 0.0f, 0.1f, 0.0f, -100.0f };
              s.volume.release = 0.1f;
          },
          { startAt (0.0, 52), releaseAt (1.3) }, { false, true, 4 } },

        { "LoopWithoutItsCrossfadeAt44100", 44100.0, hostBlocks, regionOf (0.1), 1.5,
          looping, { startAt (0.0, 64), releaseAt (1.3) }, { false, true, 4 } },

        { "LoopWithoutItsCrossfadeUnderMetalAt48000", 48000.0, unevenBlocks, regionOf (0.05), 1.2,
          [] (VoiceSettings& s) {
              s.loopOn = true;
              s.metalAmount = 100.0f;
              s.volume.release = 0.1f;
          },
          { startAt (0.0, 58), releaseAt (1.0) }, { true, true, 4 } },

        // Past the end of a sample without a loop, Metal takes the read position back into it.
        { "MetalBackFromTheEndAt44100", 44100.0, shortBlocks, regionOf (0.01), 0.8,
          [] (VoiceSettings& s) {
              s.metalAmount = 100.0f;
              s.volume.release = 0.1f;
          },
          { startAt (0.0, 62), releaseAt (0.7) }, { false, true, 0 } },

        // Everything moving at once, as the whole-instrument benchmark plays: a 24 dB filter
        // with keytrack and its envelope, Metal, a crossfaded loop, glide and the wheel.
        { "EverythingAtOnceAt48000", 48000.0, unevenBlocks, regionOf (0.1, 0.5), 2.0,
          [] (VoiceSettings& s) {
              s.filterType = 1;
              s.keytrack = true;
              s.cutoff = 400.0f;
              s.resonance = 1.5f;
              s.filter = { 0.1f, 0.0f, 1.5f, 0.3f, 0.2f, 30.0f, 60.0f };
              s.metalAmount = 100.0f;
              s.loopOn = true;
              s.volume.sustain = 0.8f;
              s.volume.release = 0.2f;
              s.glideOn = true;
              s.glideTime = 60.0f;
          },
          { startAt (0.0, 48, 0.9f), Event { 0.3, [] (VoiceAndPlainVoice& v) { v.moveWheel (12000); } }, glideAt (0.6, 55),
            Event { 0.9, [] (VoiceAndPlainVoice& v) { v.moveWheel (8192); } }, releaseAt (1.6) },
          { false, true, 4 } },

        // Settings that move the filter, the level and the pitch of a sounding note; a note
        // faded out for another, and one stopped at once.
        { "SettingsMovingUnderANoteAt48000", 48000.0, shortBlocks, regionOf (0.5), 1.4,
          [] (VoiceSettings& s) {
              s.filter = { 0.02f, 0.01f, 0.2f, 0.5f, 0.3f, 100.0f, -70.0f };
              s.cutoff = 3000.0f;
              s.volume.release = 0.2f;
          },
          { startAt (0.0, 60, 0.5f), changeAt (0.2, [] (VoiceSettings& s) { s.filterType = 3; s.resonance = 4.0f; s.cutoff = 600.0f; }),
            changeAt (0.3, [] (VoiceSettings& s) { s.volume.amount = 40.0f; s.pitchSemitones = 5.0; s.fineCents = -30.0; }),
            changeAt (0.4, [] (VoiceSettings& s) { s.volume.sustain = 0.2f; s.filter.amount = 80.0f; s.keytrack = true; }),
            Event { 0.6, [] (VoiceAndPlainVoice& v) { v.fadeOut(); } }, startAt (0.7, 72, 0.9f),
            Event { 1.0, [] (VoiceAndPlainVoice& v) { v.stopAtOnce(); } } },
          { false, false, 0 } },

        // Every combination of what moves and what stands still, inside the sample (the whole
        // 808 played slowly) and at its end (a sliver of it played fast).
        { "EveryCombinationInsideTheSampleAt44100", 44100.0, unevenBlocks, regionOf (1.0), 1.4,
          everyCombination, everyCombinationEvents (48), { false, false, 0 } },

        { "EveryCombinationAtTheEndOfTheSampleAt48000", 48000.0, shortBlocks, regionOf (0.005), 1.4,
          everyCombination, everyCombinationEvents (72), { false, true, 0 } },

        // An empty rendering plays silence, also where Metal takes the read position below 0.
        { "EmptyRenderingUnderMetalAt48000", 48000.0, unevenBlocks, regionOf (0.0), 0.5,
          metal (100.0f), { startAt (0.0, 60), releaseAt (0.4) }, { true, true, 0 } },

        { "EmptyRenderingLoopingAt44100", 44100.0, shortBlocks, regionOf (0.0, 0.5), 0.3,
          [] (VoiceSettings& s) {
              s.loopOn = true;
              s.metalAmount = 100.0f;
          },
          { startAt (0.0, 60) }, { true, true, 0 } },
    };
    // clang-format on
}

class SamplerVoicePlainForm : public ::testing::TestWithParam<VoiceRow>
{};

TEST_P (SamplerVoicePlainForm, AddsThePlainVoicesBitsToTheOutput)
{
    const auto& row = GetParam();
    const auto sound = brolk::test::loadedSound (brolk::test::factory808(), row.rate, row.region);
    ASSERT_EQ (sound->getRendered()->region.length, row.region.length);
    sound->publishRendering (GuardedRendering::copyOf (*sound->getRendered()));

    VoiceAndPlainVoice voices (row.rate, *sound);
    voices.change (row.settings);

    const auto total = (int) (row.seconds * row.rate);
    auto event = row.events.begin();
    auto block = row.blocks.begin();

    for (int done = 0; done < total;)
    {
        for (; event != row.events.end() && (int) (event->seconds * row.rate) <= done; ++event)
            event->happen (voices);

        const auto nextEvent = event != row.events.end() ? (int) (event->seconds * row.rate) : total;
        const auto n = juce::jmin (*block, nextEvent - done, total - done);
        block = std::next (block) == row.blocks.end() ? row.blocks.begin() : std::next (block);

        voices.render (n, done);

        if (HasFatalFailure())
            return;

        done += n;
    }

    // The row went where its name says, and the voice was heard (an empty rendering is not).
    const auto& reach = voices.plain.reach;
    EXPECT_EQ (reach.framesBelowTheStart > 0, row.reaches.belowTheStart);
    EXPECT_EQ (reach.framesAtTheEnd > 0, row.reaches.theEnd);
    EXPECT_GE (reach.loopJumps, row.reaches.loopJumps);

    if (row.region.length > 0.0)
    {
        EXPECT_GT (reach.framesInTheMiddle, 0);
        EXPECT_GT (voices.loudest, 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, SamplerVoicePlainForm, ::testing::ValuesIn (voiceRows()), brolk::test::RowName());

} // namespace
