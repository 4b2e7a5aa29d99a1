#pragma once

#include "PendingParameterValues.h"
#include "ResponseCurves.h"
#include "ResponsePageSupport.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "editor/pages/EditPageControls.h"
#include "editor/views/FilterTypeSelectorComponent.h"
#include "editor/views/RemakeEQComponent.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"

#include <memory>
#include <vector>

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The FILTER page of the edit panel: the voices' filter. Its response view draws the magnitude
    of the voice filter's own design for the type, cutoff and resonance that the processor last
    received (from the knobs, automation or a preset); dragging the node sideways sets the
    cutoff, up and down the resonance (the node's height shows it), the wheel over it nudges the
    resonance. Beside it: the Cutoff and Reso knobs, the type chooser and the key-tracking
    switch.

    Key tracking moves each note's cutoff by the distance of its pitch from the sample's root
    (C3, where it adds nothing); the view draws the filter at the cutoff itself, as the root
    note hears it.

    The view follows the processor within 25 ms while the page is on screen; a hidden page does
    no work and catches up when it is shown.

    Message thread only, except parameterChanged (see there).
*/
class RemakeFilterComponent : public VDQComponentBase,
                              public juce::AudioProcessorValueTreeState::Listener
{
public:
    RemakeFilterComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                           VornalisHalvorandAudioProcessor& processor);
    ~RemakeFilterComponent() override;

    /** A change of "paramFilterType", on the thread that made it (the audio thread for
        automation): the chooser's name changes on the message thread (see
        PendingParameterValues; the view's next update shows a waiting type too). Other
        parameters are ignored. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** Draws the voice filter of the processor's last type, cutoff and resonance (when they
        changed since the last drawing), and shows a type that waits for the message thread. */
    void updateFilterCurve();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void resized() override;

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    VornalisHalvorandAudioProcessor& processor;
    juce::Font font;
    RemakeEQContainer container;
    RemakeEQComponent view { juce::NormalisableRange<float> (0.707f, 3.5f, 0.01f, 1.0f), 12.0f, 30.0f, 10.0f, 30000.0f };
    RemakeLookAndFeel lookAndFeel;
    std::unique_ptr<FilterTypeSelectorComponent> typeSelector;
    juce::ToggleButton keyTrackingToggle;
    VDQSlider cutoffKnob, resonanceKnob;
    VDQLabel filterTypeLabel, cutoffLabel, resonanceLabel, keyTrackingLabel;
    std::unique_ptr<VDQSlider::SliderAttachment> cutoffAttachment, resonanceAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> keyTrackingAttachment;

private:
    ResponseCurves::VoiceFilterCurve curveDesigner;
    ResponseViewEdits edits { parameters, view };
    std::vector<KnobLabelPair> knobLabels;

    struct DrawnSettings
    {
        int type = -1;
        float cutoff = 0.0f, resonance = 0.0f;
    };

    DrawnSettings drawn;
    bool curveDrawn = false;

    // The type that the listener heard last, on its way to the chooser.
    PendingParameterValues pendingType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeFilterComponent)
};

} // namespace halvorand::gui
