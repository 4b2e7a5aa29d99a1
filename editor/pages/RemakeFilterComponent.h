#pragma once

#include "framework/gui/VDQAudioProcessorEditorBase.h"

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The FILTER page of the edit panel: the voices' filter: type, cutoff, resonance and key tracking.
    It fills the whole panel over the panel's background and draws only its own controls.

    Message thread only.
*/
class RemakeFilterComponent : public VDQComponentBase
{
public:
    RemakeFilterComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                           VornalisHalvorandAudioProcessor& processor);
    ~RemakeFilterComponent() override;

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    VornalisHalvorandAudioProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeFilterComponent)
};

} // namespace halvorand::gui
