#pragma once

#include "ResponseCurves.h"
#include "ResponsePageSupport.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "editor/pages/EditPageControls.h"
#include "editor/views/RemakeEQComponent.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"

#include <memory>
#include <vector>

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The NOISE page of the edit panel: the erosion stage's noise. Its response view draws the
    erosion stage's own noise band-pass at the centre and Q the stage was last given, with the
    node at the noise frequency and at the height of the amount (-12 dB at 0, 0 dB at 50,
    +12 dB at 100). Dragging the node sideways sets the frequency, up and down the amount; the
    wheel over it changes the width. Beside it: the Frequency, Width and Amount knobs.

    The view follows the processor within 25 ms while the page is on screen; a hidden page does
    no work and catches up when it is shown.

    Message thread only.
*/
class RemakeNoiseComponent : public VDQComponentBase
{
public:
    RemakeNoiseComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                          VornalisHalvorandAudioProcessor& processor);
    ~RemakeNoiseComponent() override;

    /** Draws the erosion stage's band and the processor's last noise settings (when they
        changed since the last drawing). */
    void updateNoiseCurve();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void resized() override;

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    VornalisHalvorandAudioProcessor& processor;
    RemakeEQContainer container;
    RemakeEQComponent view { juce::NormalisableRange<float> (0.0f, 1.0f, 0.1f, 1.0f), 12.0f, 30.0f, 300.0f, 30000.0f };
    juce::Font font;
    RemakeLookAndFeel lookAndFeel;
    VDQSlider frequencyKnob, widthKnob, amountKnob;
    VDQLabel frequencyLabel, widthLabel, amountLabel;
    std::unique_ptr<VDQSlider::SliderAttachment> frequencyAttachment, widthAttachment, amountAttachment;

private:
    ResponseViewEdits edits { parameters, view };
    std::vector<KnobLabelPair> knobLabels;

    struct DrawnSettings
    {
        float bandFrequency = 0.0f, bandQ = 0.0f, frequency = 0.0f, width = 0.0f, amount = 0.0f;
        bool operator== (const DrawnSettings& other) const noexcept;
    };

    DrawnSettings drawn;
    bool curveDrawn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeNoiseComponent)
};

} // namespace halvorand::gui
