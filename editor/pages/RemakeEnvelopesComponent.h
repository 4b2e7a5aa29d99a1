#pragma once

#include "framework/gui/VDQAudioProcessorEditorBase.h"

namespace halvorand::gui
{

/**
    The ENVELOPES page of the edit panel: envelope curves and the volume, pitch and filter
    envelopes' settings. It fills the whole panel over the panel's background and draws only its own
    controls.

    Message thread only.
*/
class RemakeEnvelopesComponent : public VDQComponentBase
{
public:
    RemakeEnvelopesComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory);
    ~RemakeEnvelopesComponent() override;

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeEnvelopesComponent)
};

} // namespace halvorand::gui
