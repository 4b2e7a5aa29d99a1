#include "RemakeFilterComponent.h"

namespace halvorand::gui
{

RemakeFilterComponent::RemakeFilterComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                              VDQAudioProcessorEditorBase::ControlFactory& factory,
                                              VornalisHalvorandAudioProcessor& processorToUse)
    : parameters (parameterTree),
      controlFactory (factory),
      processor (processorToUse)
{
}

RemakeFilterComponent::~RemakeFilterComponent() = default;

} // namespace halvorand::gui
