#pragma once

#include "HalvorandProcessor.h"
#include "OutputMeter.h"
#include "engine/sampler/SampleRenderedCallback.h"

#include "framework/core/VDQAudioProcessorBase.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <functional>
#include <optional>
#include <unordered_map>

/**
    The instrument's processor: one per plug-in instance. It owns the engine, renders the
    sampler's voices into the host's buffer and runs the effect chain over it.
*/
class VornalisHalvorandAudioProcessor : public VDQAudioProcessorBase
{
public:
    VornalisHalvorandAudioProcessor();
    ~VornalisHalvorandAudioProcessor() override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using VDQAudioProcessorBase::processBlock;
    void reset() override;
    /** The instrument's window (defined with the editor, so that the engine's code needs no GUI). */
    juce::AudioProcessorEditor* createEditor() override;

    juce::String getPresetIdentifier() override;
    bool loadPresetFromFile (juce::File file, bool keepParameters) override;
    void loadAdditionalState (juce::ValueTree additionalData) override;
    void presetLoaded (juce::String presetPath, juce::ValueTree additionalData) override;

    /** Turns a parameter change into settings of the engine, the voices and the effect stages,
        and marks the current preset modified. Runs on whichever thread changed the parameter,
        the audio thread included: it allocates nothing and takes no lock of its own. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    //==============================================================================
    /** Loads a sample (a path below the factory samples, or absolute) and records the path
        as given in the additional data, so presets and the host state carry it. A path to a
        file that is not there yet is recorded too (it plays from the first prepare that finds
        it there). A path that is
        refused (it leads out of the samples folder, names no regular file, or the file is not
        usable audio: see getSampleRefusal) leaves the sound and the recorded path as they
        were, and the state names the sample that plays. Returns whether the path was taken. */
    bool setSamplePath (juce::String path);
    void applySampleFromState (juce::ValueTree additionalData);

    /** Why the last sample was refused, for the user; empty after one that loaded. */
    juce::String getSampleRefusal() const;

    /** When the sample that the last restored state (host state or preset) names does not
        play, why (the engine's reason, as getSampleRefusal gives it: refused, or missing while
        another sample plays on); nothing when it plays. Taken once: the editor shows it where
        the user looks, and there is nothing again until the next restore. Any thread. */
    std::optional<juce::String> takeRestoredSampleRefusal();

    /** The samples' root folder (see halvorand::SampleFolders). */
    static juce::File getSampleRootFolder();

    /** A file outside the factory and user sample folders is copied into the user folder
        (under a free name when a different file already has its name) and the copy's path is
        returned; a file inside them comes back unchanged, never copied (setSamplePath refuses
        one that a link leads out of its folder), and so does an identical file that the user
        folder holds under the source's name. Empty when the copy fails and when the source is
        not a regular file. The copy is made in a private folder of its own and appears in the
        user folder whole and at once; it never follows a link nor replaces a file. */
    static juce::String importSampleToUserFolder (juce::String path);

    /** Loads a sample that the user chose or dropped, from wherever it lies. A path relative to
        the factory folder, a file inside the sample folders and one whose identical copy the
        user folder holds already are loaded as setSamplePath loads them. A file from elsewhere
        is imported as importSampleToUserFolder imports it, but published only once the loader
        has accepted it: the copy is loaded from a private folder that no other load reaches,
        then moved into the user folder (or, when another import has published the same file
        meanwhile, that copy is named instead), and the state names it there. A refused copy
        is removed, and no other instance can have picked it up. Nothing when the sample plays;
        otherwise why not, for the user (empty when the loader gave no reason). */
    std::optional<juce::String> importSample (juce::String path);

    /** Queues middle C (the sample's root) on the engine's keyboard state; the next block
        plays it until stopPreviewNote. */
    void playPreviewNote();

    /** Queues the preview note's note-off on the same keyboard state. Harmless when the note
        has already ended: the keyboard state ignores a note that is not on. */
    void stopPreviewNote();

    /** A copy of the sample as the voices play it now. */
    juce::AudioBuffer<float> getRenderedSample() const;

    /** Where the first voice reads in the rendered sample, 0..1. Takes no lock. */
    float getPlaybackPosition();

    /** The choices of "Filter - Type" (see ParameterLayout::getFilterTypeNames). */
    static juce::StringArray getFilterTypeNames();

    /** +24 dBFS: the most that processBlock ever hands the host. */
    static constexpr float largestOutputLevel = 15.848932f;

    HalvorandProcessor& getEngine() noexcept { return engine; }

    juce::MidiKeyboardState keyboardState;

    /** Set by the editor, cleared when it goes; receives a copy of every rendering on the
        thread that rendered it. Clearing waits for a call in progress. */
    halvorand::SampleRenderedCallback onSampleRendered;

    // The last filter and noise settings, for the editor's response curves.
    std::atomic<float> displayFilterCutoff { 20000.0f };
    std::atomic<float> displayFilterResonance { 0.707f };
    std::atomic<int> displayFilterType { 0 };
    std::atomic<float> displayNoiseFrequency { 2200.0f };
    std::atomic<float> displayNoiseWidth { 2.1f };
    std::atomic<float> displayNoiseAmount { 0.0f };

private:
    void bindParameters();
    void createParameterLayout();
    void applyAllParameters();
    void runEngine (juce::AudioBuffer<float>& buffer);
    static void limitToSafeLevel (juce::AudioBuffer<float>& buffer) noexcept;
    void measureOutputPeaks (const juce::AudioBuffer<float>& buffer);

    halvorand::OutputMeter outputMeter;
    HalvorandProcessor engine;

    /** What a change of each listened parameter does, bound once at construction. Calling a
        handler allocates nothing and takes no lock. */
    std::unordered_map<juce::String, std::function<void (float)>> parameterHandlers;

    juce::var recordedSamplePath;         // the path of the sample that plays; void for none (state lock)
    bool recordingPresetPathOnly = false; // set while a rename records a preset's new path (state lock)

    // Why the last restored state's sample does not play, until the editor takes it. The lock is
    // never held while a sample loads, so the editor's tick never waits for one.
    juce::CriticalSection restoredSampleLock;
    std::optional<juce::String> restoredSampleRefusal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornalisHalvorandAudioProcessor)
};
