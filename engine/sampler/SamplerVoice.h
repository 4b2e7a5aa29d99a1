#pragma once

#include "FilterProcessor.h"
#include "HoldEnvelope.h"
#include "PlaybackPosition.h"
#include "RenderedSample.h"
#include "VoiceSettings.h"

#include "framework/dsp/VDQEnvelopeDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <utility>

namespace halvorand
{

/**
    One voice of the instrument: plays the rendered sample at the note's pitch with volume,
    pitch and filter envelopes, glide, the "Metal" vibrato, a loop and its own filter.

    Everything a voice holds belongs to the audio thread. The engine's settings reach it
    through its VoiceSettingsSource: the voice reads them again at the start of a block or a
    note whenever their version has moved (and after a change of sample rate, so envelope
    lengths always match the rate).

    Where its sound changes it does not click: a new note starts its filter settled at the
    note's own cutoff; a note that has ended lets the filter ring out to -120 dB before the
    voice goes quiet; a loop goes on from the loop start without reading past the end; and
    changes of velocity, Volume Amount or a raised sustain reach the level over 5 ms.
*/
class SamplerVoice : public juce::SynthesiserVoice,
                     public PlaybackPositionSource
{
public:
    explicit SamplerVoice (const VoiceSettingsSource& settings);
    ~SamplerVoice() override;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound, int pitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int, int) override {}
    void renderNextBlock (juce::AudioBuffer<float>& output, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;
    void setCurrentPlaybackSampleRate (double newRate) override;

    /** Moves the pitch to the note, the pitch and fine settings and the wheel (gliding when
        glide is on). */
    void updatePitchRatio() noexcept;
    void setMetalFrequency (int note) noexcept;

    //==============================================================================
    // What the synthesiser needs to play one note per channel and legato.

    // clang-format off
    /** The next start is a legato move of the sounding note, not a new note. */
    void setLegatoStart() noexcept                 { legatoStart = true; }
    /** Fades the voice out over 10 ms for a new note; order says which fade came first. */
    void fadeOut (juce::uint64 order) noexcept;
    bool isFadingOut() const noexcept              { return fadingOut; }
    juce::uint64 getFadeOutOrder() const noexcept  { return fadeOutOrder; }
    float getVelocity() const noexcept             { return velocity; }
    // clang-format on

    /** True while the voice still adds anything to the output: its note, the tail of its
        release or fade, or what its filter still rings out after them. */
    bool isSounding() const noexcept;

    /** True while the note, its release tail or its fade still plays the sample (the
        filter's ring-out aside). */
    bool isPlayingSample() const noexcept;

    //==============================================================================
    /** Any thread: the read position as of the end of the last block. */
    double getReadPosition() const noexcept override { return publishedPosition.load (std::memory_order_relaxed); }

    // clang-format off
    double getCurrentRatio() const noexcept         { return currentRatio; }
    double getTargetRatio() const noexcept          { return targetRatio; }
    const HoldEnvelope& getVolumeEnvelope() const noexcept { return volumeEnvelope; }
    const FilterProcessor& getFilter() const noexcept      { return filter; }
    float getLastCutoff() const noexcept            { return lastCutoff; }
    float getLoopGain() const noexcept              { return loopGain; }
    float getFadeOutGain() const noexcept           { return fadeOutGain.getCurrentValue(); }
    const RenderedSample* getPlayedSample() const noexcept { return rendered.get(); }
    // clang-format on

    static constexpr int rootNote = 60;

private:
    void pullSettings() noexcept;
    void applySettings (const VoiceSettings& settings) noexcept;
    double ratioFor (int note, int wheel) const noexcept;
    float keytrackOffsetFor (int note) const noexcept;
    float levelFor (float noteVelocity) const noexcept;

    /** The cutoff that the filter envelope's level gives, with the note's velocity and key. */
    struct FilterCutoff;
    FilterCutoff filterCutoff() const noexcept;

    /** The gain of a loop without its crossfade at a read position: it dips to silence at the
        jump (and, once the loop has jumped, rises again after the loop start). */
    float loopGainAt (double position, int length, bool jumped) const noexcept;

    /** The note's next frames: the sample read at the moving rate, through the level,
        envelope, loop and fade gains, and the cutoff of each frame. Returns true when the
        frames have been through the filter as well (it stood still at their cutoff). */
    bool playFrames (float* left, float* right, float* cutoffs, int numFrames) noexcept;

    /** What a run of frames moves (read position, rate, envelopes, ramps, Metal's phasor), and
        what stands still through it; see playFrames(). */
    struct RunState;
    struct RunConstants;

    /** The frames of one run, in the form given: which of pitch, filter envelope and gains
        move, whether the run stays inside the sample, and whether the filter runs along. */
    template <typename Form>
    void makeFrames (const RunConstants& c, float* left, float* right, float* cutoffs, int numFrames) noexcept;

    /** Filters the frames unless they are filtered already, and adds them to the output from
        startSample on. */
    void filterAndAdd (float* left, float* right, const float* cutoffs, int numFrames,
                       juce::AudioBuffer<float>& output, int startSample, bool filtered) noexcept;

    /** Frames are made and filtered in runs of at most this many. */
    static constexpr int framesPerRun = 64;

    const VoiceSettingsSource& settingsSource;
    std::uint32_t seenVersion = 0;

    int lastNote = -1;
    int lastWheel = 8192;
    RenderedSample::Ptr rendered;
    double readPosition = 0.0;
    std::atomic<double> publishedPosition { 0.0 };
    HoldEnvelope volumeEnvelope, pitchEnvelope, filterEnvelope;
    float loopFadeTime = 50.0f;
    // Double, so that a long glide still arrives: in float its last steps round to nothing.
    double currentRatio = 1.0;
    float volumeVelocity = 0.0f, volumeAmount = 100.0f;
    float pitchVelocity = 0.0f, pitchAmount = 0.0f;
    float filterVelocity = 0.0f, filterAmount = 0.0f;
    bool glideOn = false;
    float glideTime = 50.0f;
    double targetRatio = 1.0;
    juce::VDQEnvelopeDetector glideSmoother { 1.0f, 44100.0 };
    double pitch = 0.0, fine = 0.0;
    bool loopOn = false;
    bool fadingOut = false;
    juce::uint64 fadeOutOrder = 0;
    float velocity = 0.0f;
    int loopStart = 0;
    bool loopIsCrossfaded = false; // the played sample joins its end to the loop start
    bool loopHasJumped = false;    // since the fresh start
    bool keytrack = false;
    float keytrackOffset = 0.0f;
    int filterType = 0;
    float cutoff = 20000.0f;
    float resonance = 0.707f;
    bool legatoStart = false;
    juce::LinearSmoothedValue<float> fadeOutGain { 0.0f };
    FilterProcessor filter;
    float loopGain = 1.0f;
    juce::LinearSmoothedValue<float> level { 0.0f }; // velocity and amount, ramped
    float metalDepthTarget = 0.0f;
    std::pair<double, double> metalPhasor { 1.0, 0.0 }; // cosine and sine of the phase
    std::pair<double, double> metalTurn { 1.0, 0.0 };   // of the phase step
    float metalPhaseStep = 0.0f;
    float metalFactor = 0.5f;
    juce::LinearSmoothedValue<float> metalDepth { 0.0f };
    float lastCutoff = 20000.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerVoice)
};

} // namespace halvorand
