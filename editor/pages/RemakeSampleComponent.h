#pragma once

#include "EditPageControls.h"
#include "PendingParameterValues.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "editor/views/RemakeAudioVisualizerComponent.h"
#include "editor/views/RemakeSampleSelectorComponent.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"
#include "framework/gui/VDQButtons.h"

#include <functional>
#include <memory>
#include <vector>

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The SAMPLE page of the edit panel: how the loaded sample is played. The Pitch fader and the
    knobs Start, Length, In, Out, Loop and Glide (Loop and Glide read "Off" at 0), the rendered
    sample in a waveform view that marks the loop start and plays the preview note while it is
    pressed, and the sample selector over the view's lower edge. A sample chosen in the
    selector or a sample file dropped on the view goes up through onSampleChosen; a preview
    note through onPreviewNotePlayed (the main face's speaker pulses).

    The editor hands every rendering of the sample to waveformView and the loaded sample's path
    to sampleSelector; the render hand-over is the editor's alone, so nothing here touches it.

    Message thread only, except parameterChanged (any thread; see PendingParameterValues).
*/
class RemakeSampleComponent : public VDQComponentBase,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    RemakeSampleComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                           VornalisHalvorandAudioProcessor& processor);
    ~RemakeSampleComponent() override;

    /** "paramSampleLoop" moves the waveform's loop marker (on the message thread); other
        parameters are ignored. Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The label swap of the seven controls. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void resized() override;

    /** The controls and their labels, in the order of the attachments. */
    const std::vector<KnobLabelPair>& getKnobLabels() const noexcept { return knobLabels; }

    std::function<void (juce::String)> onSampleChosen;
    std::function<void()> onPreviewNotePlayed;
    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    VornalisHalvorandAudioProcessor& processor;
    VDQSlider pitchFader, startKnob, lengthKnob, inKnob, outKnob, loopKnob, glideKnob;
    VDQLabel pitchLabel, startLabel, lengthLabel, inLabel, outLabel, loopLabel, glideLabel;
    RemakeSampleSelectorComponent sampleSelector;
    juce::Font font;
    RemakeLookAndFeel knobLookAndFeel, faderLookAndFeel;
    std::unique_ptr<VDQSlider::SliderAttachment> pitchAttachment, startAttachment, lengthAttachment, inAttachment, outAttachment,
        loopAttachment, glideAttachment;
    RemakeAudioVisualizerComponent waveformView;

private:
    std::vector<KnobLabelPair> knobLabels;
    PendingParameterValues pendingLoop;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeSampleComponent)
};

} // namespace halvorand::gui
