/*
 * Implements a test processor that registers four parameters of three kinds, listens to each of
 * them, and logs every preset and state hook it overrides into events. The constructor creates the
 * parameters and replaces the state tree with one of type stateType. It then subscribes this
 * processor to each ID that parameterIDs names, and the destructor unsubscribes from the same
 * list, so that list must stay in step with the parameters created here.
 */
#include "PresetTestProcessor.h"

namespace brolk::test
{

PresetTestProcessor::PresetTestProcessor()
{
    using namespace juce;

    parameters.createAndAddParameter (std::make_unique<AudioParameterFloat> (ParameterID { "paramLevel", 1 }, "Level",
                                                                             NormalisableRange<float> (-60.0f, 12.0f), 0.0f));
    parameters.createAndAddParameter (std::make_unique<AudioParameterFloat> (ParameterID { "paramCutoff", 1 }, "Cutoff",
                                                                             NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.25f), 1000.0f));
    parameters.createAndAddParameter (std::make_unique<AudioParameterChoice> (ParameterID { "paramMode", 1 }, "Mode",
                                                                              StringArray { "A", "B", "C" }, 1));
    parameters.createAndAddParameter (std::make_unique<AudioParameterBool> (ParameterID { "paramKeytrack", 1 }, "Keytrack", false));
    // The state tree takes stateType as its type, the same string that getPresetIdentifier
    // returns.
    parameters.state = ValueTree (stateType);

    // Only the IDs that parameterIDs returns are listened to, so a parameter added above must also
    // be named there.
    for (const auto& id : parameterIDs())
        parameters.addParameterListener (id, this);
}

PresetTestProcessor::~PresetTestProcessor()
{
    for (const auto& id : parameterIDs())
        parameters.removeParameterListener (id, this);
}

juce::StringArray PresetTestProcessor::parameterIDs() const
{
    return { "paramLevel", "paramCutoff", "paramMode", "paramKeytrack" };
}

void PresetTestProcessor::setValue (const juce::String& parameterID, float realValue)
{
    auto* parameter = parameters.getParameter (parameterID);
    // Converts through the parameter's own range. For Level (-60 to 12), a real value of 0 becomes
    // (0 + 60) / 72 ≈ 0.833. The ID must be one of parameterIDs, because the returned parameter is
    // used without a check.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

float PresetTestProcessor::getValue (const juce::String& parameterID) const
{
    // Reads the real value, not the normalised one. Level set to 0 reads back as 0, Mode reads
    // back as its index as a float, and Keytrack reads back as 0 or 1.
    return parameters.getRawParameterValue (parameterID)->load();
}

void PresetTestProcessor::presetStateAboutToLoad (juce::ValueTree newState)
{
    // Logs the type of the incoming tree, e.g. "presetStateAboutToLoad:vornalis_brolk" when its
    // root has stateType.
    events.push_back ("presetStateAboutToLoad:" + newState.getType().toString().toStdString());
}

void PresetTestProcessor::presetLoaded (juce::String presetPath, juce::ValueTree additionalData)
{
    // The base class handles the preset first, and the event is logged after it returns.
    VDQAudioProcessorBase::presetLoaded (presetPath, additionalData);
    events.push_back ("presetLoaded:" + presetPath.toStdString());
}

void PresetTestProcessor::stateAboutToLoad (juce::ValueTree newState)
{
    events.push_back ("stateAboutToLoad:" + newState.getType().toString().toStdString());
}

void PresetTestProcessor::loadAdditionalState (juce::ValueTree additionalData)
{
    // The base class loads the additional state before the hook is logged, as presetLoaded does.
    VDQAudioProcessorBase::loadAdditionalState (additionalData);
    events.push_back ("loadAdditionalState");
}

} // namespace brolk::test
