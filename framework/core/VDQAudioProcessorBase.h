#pragma once

#include "LiveModel.h"
#include "PresetManagerModel.h"
#include "PreseteableProcessor.h"
#include "VDQMidiMappingsModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

/**
    Base of every processor of the framework: stereo "Input" and "Output" buses, the parameter
    tree with its undo manager, the preset, MIDI-mapping and live models, the host state with
    the framework's additional data, and the preset interface that the preset model calls.
*/
class VDQAudioProcessorBase : public juce::AudioProcessor,
                              public juce::AudioProcessorValueTreeState::Listener,
                              public juce::PreseteableProcessor,
                              public juce::LiveModel::Listener,
                              public juce::VDQMidiMappingsModel::Listener
{
public:
    VDQAudioProcessorBase();
    explicit VDQAudioProcessorBase (const BusesProperties& buses);
    ~VDQAudioProcessorBase() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;
    // clang-format off
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override              { return true; }
    bool producesMidi() const override             { return false; }
    bool hasEditor() const override                { return true; }
    int getNumPrograms() override                  { return 1; }
    int getCurrentProgram() override               { return 0; }
    void setCurrentProgram (int) override          {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    // clang-format on
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Applies the MIDI mappings to the buffer's controllers, program changes and notes, or
        learns a mapping from the first suitable message while MIDI learn is armed. The buffer
        is not changed.

        Audio thread: allocates nothing and takes no lock of its own. What must happen on the
        message thread (preset loads, scene selections, learned mappings) waits in a lock-free
        queue that a timer there empties every 20 ms, once learning has been armed or the
        mappings model has announced a change or a load. A mapped parameter changes as host
        automation changes it: JUCE then takes the parameter's and the parameter tree's
        listener locks, which other threads take only while listeners are added or removed. */
    virtual void processMidiMappings (juce::MidiBuffer& midi);
    virtual void saveAdditionalState (juce::ValueTree& additionalData);
    virtual void loadAdditionalState (juce::ValueTree additionalData);
    virtual void inputCalibrationCancelled() {}
    virtual void presetStateAboutToLoad (juce::ValueTree newState);
    virtual void presetLoaded (juce::String presetPath, juce::ValueTree additionalData);
    // clang-format off
    virtual void tempoChanged (double) {}
    virtual void setInputMode (int mode)           { inputMode = mode; }
    // clang-format on
    virtual void stateAboutToLoad (juce::ValueTree newState);

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void sceneSelected (int sceneIndex, int groupIndex) override;
    void mappingsChanged() override;
    void mappingsLoaded() override;

    /** Runs a live command ("liveScene", "livePrevGroup", "liveNextGroup") of a mapping; other
        texts do nothing. Any thread: a scene selection is queued to the message thread. */
    void runLiveCommand (const juce::VDQMidiMapping& mapping) noexcept;

    /** When MIDI mappings are enabled and travel in the state, replaces the "midi" child of
        the additional data with the mappings model's "mappings". */
    void writeMidiMappingsToState (juce::ValueTree additionalData);

    //==============================================================================
    /** The two options of MIDI learn. */
    struct MidiLearnOptions
    {
        /** Before a parameter mapping is learned, remove the mappings the parameter already has. */
        bool replaceExistingMappings = false;

        /** A mapping learned from a note gets the custom value 1. */
        bool learnedNoteSetsCustomValue1 = false;
    };

    /** Arms MIDI learn with a copy of the template. Message thread. */
    void startMidiLearn (juce::VDQMidiMapping templateMapping, MidiLearnOptions options);

    /** Disarms MIDI learn without learning anything. Message thread. */
    void cancelMidiLearn();

    /** Runs now what the MIDI step has queued for the message thread, ahead of the timer.
        Message thread. */
    void runQueuedMidiCommands();

    // clang-format off
    /** True from startMidiLearn until the learned mapping is in the model (or learning was
        cancelled); the editor polls it. Any thread. */
    bool isMidiLearnArmed() const noexcept                          { return midiLearnArmed.load(); }

    /** The mapping being learned; once learning has ended it holds the learned signal, number
        and (for a note) velocity. Message thread. */
    juce::VDQMidiMapping getMidiLearnTemplate() const               { return midiLearnTemplate; }
    // clang-format on

    //==============================================================================
    bool loadPresetFromFile (juce::File file, bool keepParameters) override;
    std::unique_ptr<juce::XmlElement> createPresetXml() override;

    /** The first child of state with id "additional_data"; appended (without undo) when missing. */
    static juce::ValueTree getAdditionalData (juce::ValueTree state);

    // clang-format off
    //==============================================================================
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::PresetManagerModel& getPresetManager() noexcept           { return *presetManager; }
    juce::VDQMidiMappingsModel& getMidiMappingsModel() noexcept     { return *midiMappingsModel; }
    juce::LiveModel& getLiveModel() noexcept                        { return *liveModel; }

    /** The preset file last loaded or restored. Any thread. */
    juce::String getCurrentPresetPath() const;

    /** One key of the live state's additional data; void when it is not there. Any thread but
        the audio thread (they take the state lock). */
    juce::var getAdditionalProperty (const juce::Identifier& key) const;
    void setAdditionalProperty (const juce::Identifier& key, const juce::var& value);
    void removeAdditionalProperty (const juce::Identifier& key);
    int getInputMode() const noexcept                               { return inputMode; }
    int getLastGuiView() const noexcept                             { return lastGuiView; }
    void setLastGuiView (int view) noexcept                         { lastGuiView = view; }
    void setEditorShowing (bool showing) noexcept                   { editorShowing = showing; }
    // clang-format on

    // clang-format off
    bool areLiveSetsEnabled() const noexcept                        { return liveSetsEnabled; }
    bool areMidiMappingsEnabled() const noexcept                    { return midiMappingsEnabled; }
    // clang-format on

    static constexpr const char* productName = JucePlugin_Name;
    static constexpr const char* makerName = JucePlugin_Manufacturer;

protected:
    /** Guards the live state tree (its children and the additional data) and the current preset
        path. Every save, restore, preset load and write of the additional data holds it, so a
        host that saves the state on one thread never copies the tree while another thread
        changes it. The parameter tree's own lock is not reachable from here (JUCE takes it
        inside copyState and replaceState, which run under this one). Never taken on the audio
        thread; recursive, so the hooks called while it is held may take it again. */
    mutable juce::CriticalSection stateLock;

    juce::String currentPresetPath;
    float inputPeakLeft = 0.0f, inputPeakRight = 0.0f;
    float outputPeakLeft = 0.0f, outputPeakRight = 0.0f;
    std::atomic<bool> editorShowing { false };
    double currentSampleRate = 44100.0;
    int currentBlockSize = 1024;
    std::atomic<bool> midiLearnArmed { false };
    juce::VDQMidiMapping midiLearnTemplate;
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<juce::PresetManagerModel> presetManager;
    std::unique_ptr<juce::VDQMidiMappingsModel> midiMappingsModel;
    std::unique_ptr<juce::LiveModel> liveModel;
    int lastGuiView = -1;
    int inputMode = 1;
    bool liveSetsEnabled = false;
    bool midiMappingsEnabled = false;
    bool mappingsStoredInState = false;

private:
    struct MidiLearnRequest
    {
        juce::VDQMidiMapping templateMapping;
        MidiLearnOptions options;
    };

    struct PendingCommand;
    class MessageThreadCommands;
    struct MidiStep;

    // The MIDI step, one function per message kind (a note-on with velocity 0 is a note-off).
    void noteOn (MidiStep& step, int noteNumber, int velocity) noexcept;
    void noteOff (const MidiStep& step, int noteNumber) noexcept;
    void controllerMoved (MidiStep& step, int controllerNumber, int value) noexcept;
    void programChanged (MidiStep& step, int programNumber) noexcept;
    void applyToParameter (const juce::VDQMidiMapping& mapping, float normalisedValue) noexcept;
    void learnFrom (const MidiLearnRequest& request, int signal, int number, int velocity) noexcept;
    void runPendingCommand (PendingCommand& command);

    static BusesProperties defaultBuses();
    static juce::File absoluteFileOrNone (const juce::String& path);
    static void dropUnusableValues (juce::ValueTree newState);
    void restorePresetPath (juce::ValueTree additionalData);
    void setParametersToState();

    static inline const juce::Identifier valueKey { "value" };

    // The armed learn request, read by the audio thread; written on the message thread only.
    VDQ::AudioThreadHandOver<MidiLearnRequest> midiLearnRequest;
    std::unique_ptr<MessageThreadCommands> messageThreadCommands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQAudioProcessorBase)
};
