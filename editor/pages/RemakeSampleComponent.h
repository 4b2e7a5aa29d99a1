#pragma once

#include "editor/views/RemakeAudioVisualizerComponent.h"
#include "editor/views/RemakeSampleSelectorComponent.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"

#include <functional>

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The SAMPLE page of the edit panel: the rendered sample in a waveform view that plays the
    preview note while pressed and takes a dropped ".wav" file, with the sample selector over
    its lower edge. A chosen or dropped sample goes up through onSampleChosen; a preview note
    through onPreviewNotePlayed (the main face's speaker pulses).

    The editor hands every rendering of the sample to waveformView and the loaded sample's path
    to sampleSelector.

    Message thread only.
*/
class RemakeSampleComponent : public VDQComponentBase
{
public:
    RemakeSampleComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                           VornalisHalvorandAudioProcessor& processor);
    ~RemakeSampleComponent() override;

    void resized() override;

    std::function<void (juce::String)> onSampleChosen;
    std::function<void()> onPreviewNotePlayed;
    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    VornalisHalvorandAudioProcessor& processor;
    RemakeSampleSelectorComponent sampleSelector;
    RemakeAudioVisualizerComponent waveformView;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeSampleComponent)
};

} // namespace halvorand::gui
