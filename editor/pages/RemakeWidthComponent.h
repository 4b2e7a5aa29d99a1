#pragma once

#include "framework/gui/VDQAudioProcessorEditorBase.h"

namespace halvorand::gui
{

/**
    The WIDTH page of the edit panel: stereo width, its mode and tone, and the stereo scope. It
    fills the whole panel over the panel's background and draws only its own controls.

    Message thread only.
*/
class RemakeWidthComponent : public VDQComponentBase
{
public:
    RemakeWidthComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory);
    ~RemakeWidthComponent() override;

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeWidthComponent)
};

} // namespace halvorand::gui
