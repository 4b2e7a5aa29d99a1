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
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override              { return true; }
    bool producesMidi() const override             { return false; }
    bool hasEditor() const override                { return true; }
    int getNumPrograms() override                  { return 1; }
    int getCurrentProgram() override               { return 0; }
    void setCurrentProgram (int) override          {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    virtual void processMidiMappings (juce::MidiBuffer&) {}
    virtual void saveAdditionalState (juce::ValueTree& additionalData);
    virtual void loadAdditionalState (juce::ValueTree additionalData);
    virtual void inputCalibrationCancelled() {}
    virtual void presetStateAboutToLoad (juce::ValueTree newState);
    virtual void presetLoaded (juce::String presetPath, juce::ValueTree additionalData);
    virtual void tempoChanged (double) {}
    virtual void setInputMode (int mode)           { inputMode = mode; }
    virtual void stateAboutToLoad (juce::ValueTree newState);

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void sceneSelected (int sceneIndex, int groupIndex) override;
    void mappingsChanged() override {}

    //==============================================================================
    bool loadPresetFromFile (juce::File file, bool keepParameters) override;
    std::unique_ptr<juce::XmlElement> createPresetXml() override;

    /** The first child of state with id "additional_data"; appended (without undo) when missing. */
    static juce::ValueTree getAdditionalData (juce::ValueTree state);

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
    static BusesProperties defaultBuses();
    static juce::File absoluteFileOrNone (const juce::String& path);
    static void dropUnusableValues (juce::ValueTree newState);
    void restorePresetPath (juce::ValueTree additionalData);
    void setParametersToState();

    static inline const juce::Identifier valueKey { "value" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQAudioProcessorBase)
};
