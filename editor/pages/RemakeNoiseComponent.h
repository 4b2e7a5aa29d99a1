#pragma once

#include "framework/gui/VDQAudioProcessorEditorBase.h"

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The NOISE page of the edit panel: erosion noise: its amount, frequency and width. It fills the
    whole panel over the panel's background and draws only its own controls.

    Message thread only.
*/
class RemakeNoiseComponent : public VDQComponentBase
{
public:
    RemakeNoiseComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                          VornalisHalvorandAudioProcessor& processor);
    ~RemakeNoiseComponent() override;

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    VornalisHalvorandAudioProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeNoiseComponent)
};

} // namespace halvorand::gui
