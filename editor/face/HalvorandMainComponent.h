#pragma once

#include "editor/face/RemakePresetMenuComponent.h"
#include "editor/look/ProductImageComponent.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "editor/pages/EditPageControls.h"
#include "editor/views/RemakeAudioVisualizerComponent.h"
#include "editor/views/RemakeSampleSelectorComponent.h"
#include "editor/views/SpeakerAnimationComponent.h"
#include "framework/gui/VDQAudioProcessorEditorBase.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The face of the instrument (905 x 700 design pixels): the whole window in the compact view
    and its right-hand part in the expanded one. On its picture it shows eight knobs (Push,
    Heat, Metal and Gain small; Shape, Width, Filter and Noise as large arcs around the
    centre), the speaker with the output waveform and the sample selector in it, the place of
    the preset bar with the save button beside it, "EDIT" (compact <-> expanded), the info and
    resize buttons, and the two wordmarks.

    It raises the user's requests through its callbacks, and it listens to the processor's
    keyboard state so that host notes make the speaker pulse.

    Message thread only, except handleNoteOn (the audio thread, see below).
*/
class HalvorandMainComponent : public VDQComponentBase,
                               public juce::MidiKeyboardState::Listener
{
public:
    HalvorandMainComponent (juce::AudioProcessorValueTreeState& parameters, VDQAudioProcessorEditorBase::ControlFactory& controlFactory,
                            VornalisHalvorandAudioProcessor& processor);
    ~HalvorandMainComponent() override;

    /** A host note started (any channel, note and velocity): the speaker pulses. Called on the
        audio thread under the keyboard state's lock; only touches the speaker's atomics. */
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}

    /** The label swap of the eight knobs; the Metal label stays as it is while shift is held. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void resized() override;

    /** The knobs and their labels, in the order of the attachments. */
    const std::vector<KnobLabelPair>& getKnobLabels() const noexcept { return knobLabels; }

    static constexpr int designWidth = 905;
    static constexpr int designHeight = 700;

    std::function<void (VDQImageButton*)> onInfoButtonClicked;
    std::function<void()> onResizeButtonClicked;
    std::function<void()> onToggleExpanded;
    std::function<void (juce::String)> onSampleChosen;
    juce::AudioProcessorValueTreeState& parameters;
    VDQAudioProcessorEditorBase::ControlFactory& controlFactory;
    VornalisHalvorandAudioProcessor& processor;
    juce::MidiKeyboardState& keyboardState;
    std::unique_ptr<juce::Drawable> makerLogo, productLogo;
    juce::Font font;

    /** The editor's GUI-size list, handed over by the editor: a hidden child whose place is
        where the size list opens. */
    juce::ComboBox* scaleBox = nullptr;

    ProductImageButton resizeButton, infoButton;
    ProductImageComponent background;
    RemakeLookAndFeel knobLookAndFeel, editLookAndFeel;
    RemakeArcSliderLookAndFeel arcLookAndFeel1, arcLookAndFeel2, arcLookAndFeel3, arcLookAndFeel4;
    juce::TextButton editButton;
    VDQSlider pushKnob, heatKnob, metalKnob, gainKnob, shapeKnob, widthKnob, filterKnob, noiseKnob;
    halvorand::SpeakerAnimationComponent speaker;
    VDQLabel pushLabel, heatLabel, metalLabel, gainLabel, shapeLabel, widthLabel, filterLabel, noiseLabel;
    juce::DrawableButton saveButton { "Save", juce::DrawableButton::ImageOnButtonBackground };

    static constexpr size_t numKnobs = 8;

    /** One binding per knob, in the order of the face's table of knobs. */
    std::array<std::unique_ptr<VDQSlider::SliderAttachment>, numKnobs> attachments;

    /** The preset bar under the small knobs; saveButton opens its save menu. */
    RemakePresetMenuComponent presetBar;

    RemakeAudioVisualizerComponent outputView;
    RemakeSampleSelectorComponent sampleSelector;

private:
    void setUpArcKnob (VDQSlider& knob, RemakeArcSliderLookAndFeel& look, const juce::String& suffix);
    void setUpPresetBar();

    std::vector<KnobLabelPair> knobLabels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvorandMainComponent)
};

} // namespace halvorand::gui
