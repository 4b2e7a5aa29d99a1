#include "RemakeEnvelopesComponent.h"

namespace halvorand::gui
{

RemakeEnvelopesComponent::RemakeEnvelopesComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                                    VDQAudioProcessorEditorBase::ControlFactory& factory)
    : parameters (parameterTree),
      controlFactory (factory)
{
}

RemakeEnvelopesComponent::~RemakeEnvelopesComponent() = default;

} // namespace halvorand::gui
