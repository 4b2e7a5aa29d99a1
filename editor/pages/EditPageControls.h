#pragma once

#include "framework/gui/VDQAudioProcessorEditorBase.h"
#include "framework/gui/VDQComponentBase.h"
#include "framework/gui/VDQLookAndFeel.h"
#include "framework/gui/VDQSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace halvorand::gui
{

// What every edit page and the main face share in setting up their controls. Message thread
// only.

/** A rotary knob: the editor's slider set-up (rotary, vertical drag), the parent hears its
    mouse-enter and -exit (for the label swap), the suffix, JUCE's own popup off, and the
    framework's value bubble below the knob, moved by bubbleOffset, inside the parent. The hit
    area is the knob shrunk by the margins on each side; 250 pixels of drag sweep the range. */
void setUpKnob (VDQAudioProcessorEditorBase::ControlFactory& controlFactory, VDQSlider& slider, juce::LookAndFeel* look,
                juce::Component& parent, const juce::String& suffix, juce::Point<int> bubbleOffset, juce::Point<int> hitMargins);

/** A vertical fader: hit only on its thumb (78 x 155), pink on a dark track, the value bubble
    below, typed entry 120 x 50 at font height 32; a double-click resets it to its default. */
void setUpFader (VDQSlider& slider, juce::LookAndFeel* look, juce::Component& parent, const juce::String& suffix);

/** Binds a slider to a parameter of the tree in both directions (with the tree's undo
    manager) and tells the slider its parameter. JUCE's own double-click return is switched
    off again: the slider resets on a double-click itself, to the value that the binding
    stored (the parameter's default). An ID that the tree does not hold gives no binding (a
    null pointer) and leaves the slider without a parameter. */
std::unique_ptr<VDQSlider::SliderAttachment> attachSlider (juce::AudioProcessorValueTreeState& parameters,
                                                           const juce::String& parameterID, VDQSlider& slider);

/** The value bubble of the knobs and faders of the pages and the face: its text only (17.08
    high), no outline, no fill. */
void setBubbleToTextOnly (VDQLookAndFeel& look);

/** Places a knob's label under it: 25 high, over the knob's lowest 10, reaching overhang
    beyond each of its sides (all in the owner's design coordinates). */
void placeLabelUnder (VDQComponentBase& owner, const juce::Component& knob, juce::Component& label, float overhang);

/** A knob and the label under it. */
struct KnobLabelPair
{
    juce::Component* knob = nullptr;
    juce::Component* label = nullptr;
};

/** The label swap on hover: entering a knob hides its label (the knob's value bubble shows in
    its place), leaving shows it again. Events from any other component change nothing. Returns
    the pair whose knob the event came from, or null. */
const KnobLabelPair* swapLabelOnHover (const std::vector<KnobLabelPair>& pairs, const juce::MouseEvent& e, bool entering);

} // namespace halvorand::gui
