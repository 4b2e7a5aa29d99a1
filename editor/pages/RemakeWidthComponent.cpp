#include "RemakeWidthComponent.h"

namespace halvorand::gui
{

RemakeWidthComponent::RemakeWidthComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                            VDQAudioProcessorEditorBase::ControlFactory& factory)
    : parameters (parameterTree),
      controlFactory (factory)
{
}

RemakeWidthComponent::~RemakeWidthComponent() = default;

} // namespace halvorand::gui
