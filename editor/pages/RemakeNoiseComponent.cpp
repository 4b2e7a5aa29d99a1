#include "RemakeNoiseComponent.h"

namespace halvorand::gui
{

RemakeNoiseComponent::RemakeNoiseComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                            VDQAudioProcessorEditorBase::ControlFactory& factory,
                                            VornalisHalvorandAudioProcessor& processorToUse)
    : parameters (parameterTree),
      controlFactory (factory),
      processor (processorToUse)
{
}

RemakeNoiseComponent::~RemakeNoiseComponent() = default;

} // namespace halvorand::gui
