#pragma once

#include "EditPageControls.h"
#include "PendingParameterValues.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "editor/views/RemakeLissajousVisualizerComponent.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"
#include "framework/gui/VDQButtons.h"

#include <functional>
#include <memory>
#include <vector>

namespace halvorand::gui
{

/**
    The WIDTH page of the edit panel: the width stage's mode (three buttons), its width and its
    tone, and the stereo scope of the signal after that stage.

    The scope is fed by the editor's tick through feedScope on every tick, whichever page or
    view is shown, so that opening the page shows the last 5000 points at once.

    Message thread only, except parameterChanged (any thread; see PendingParameterValues).
*/
class RemakeWidthComponent : public VDQComponentBase,
                             public juce::AudioProcessorValueTreeState::Listener
{
public:
    RemakeWidthComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory);
    ~RemakeWidthComponent() override;

    /** Takes a copy of the engine's scope ring (copyScopeRing fills the buffer it is given)
        and, while the scope's own visible flag is set, appends it to the scope and repaints
        it. The buffer is kept, so that the tick allocates nothing once it has its size. */
    void feedScope (const std::function<void (juce::AudioBuffer<float>&)>& copyScopeRing);

    /** The mode button of an index (0 to 2), or null. */
    juce::TextButton* getModeButton (int index) noexcept;

    /** "paramWidthMode" switches its button on (on the message thread); other parameters are
        ignored. Any thread. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The label swap of the two knobs. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void resized() override;

    /** The controls and their labels, as the label swap pairs them. */
    const std::vector<KnobLabelPair>& getKnobLabels() const noexcept { return knobLabels; }

    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    RemakeLookAndFeel toneLookAndFeel, widthLookAndFeel, buttonLookAndFeel;
    juce::Font font;
    RemakeLissajousVisualizerComponent scope;
    juce::TextButton mode1Button, mode2Button, mode3Button;
    VDQSlider widthKnob, toneKnob;
    VDQLabel widthLabel, toneLabel;
    std::unique_ptr<VDQSlider::SliderAttachment> widthAttachment, toneAttachment;

private:
    void showMode (float value);

    std::vector<KnobLabelPair> knobLabels;
    juce::AudioBuffer<float> scopeCopy;
    PendingParameterValues pendingMode;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeWidthComponent)
};

} // namespace halvorand::gui
