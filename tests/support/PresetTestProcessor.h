#pragma once

#include "framework/core/VDQAudioProcessorBase.h"

#include <string>
#include <vector>

// A framework processor with a few parameters of each kind and the product's state type, for
// tests of the host state and the presets that must not depend on the instrument's layout.
namespace brolk::test
{

class PresetTestProcessor : public VDQAudioProcessorBase
{
public:
    static constexpr const char* stateType = "vornalis_brolk";

    PresetTestProcessor();
    ~PresetTestProcessor() override;

    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using VDQAudioProcessorBase::processBlock;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    juce::String getPresetIdentifier() override { return stateType; }

    void presetStateAboutToLoad (juce::ValueTree newState) override;
    void presetLoaded (juce::String presetPath, juce::ValueTree additionalData) override;
    void stateAboutToLoad (juce::ValueTree newState) override;
    void loadAdditionalState (juce::ValueTree additionalData) override;

    /** Sets a parameter as a host does, by its real value. */
    void setValue (const juce::String& parameterID, float realValue);
    float getValue (const juce::String& parameterID) const;

    juce::StringArray parameterIDs() const;

    /** The hooks in the order they ran, e.g. "presetLoaded:<path>". */
    std::vector<std::string> events;
};

} // namespace brolk::test
