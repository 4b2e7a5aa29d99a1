/*
 * Builds the WIDTH page: Width and Tone knobs bound to their parameters, three radio buttons for
 * the mode, and the stereo scope. A mode button's click writes the mode parameter. Any change of
 * that parameter, from any thread, comes back through parameterChanged and pendingMode to showMode
 * on the message thread, which turns the matching button on. The editor's tick calls feedScope,
 * which copies the engine's scope ring into a buffer kept between calls and hands it to the scope.
 * The destructor removes the listener, then the attachments, then clears the look-and-feel
 * pointers.
 */
#include "RemakeWidthComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "engine/ParameterLayout.h"

namespace halvorand::gui
{

RemakeWidthComponent::RemakeWidthComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                            VDQAudioProcessorEditorBase::ControlFactory& factory)
    : parameters (parameterTree),
      controlFactory (factory),
      font (ProductResources::createTextFont (17.08f)),
      pendingMode (*this, 1, [this] (int, float value) { showMode (value); })
{
    // Removed first in the destructor, so no mode change is posted while the page is being taken
    // apart.
    parameters.addParameterListener (ParameterIDs::widthMode, this);

    setBubbleToTextOnly (toneLookAndFeel);
    toneLookAndFeel.applyColourPreset();

    // Width runs from -100 to +100: its value is drawn from the middle.
    setBubbleToTextOnly (widthLookAndFeel);
    // Only the Width knob is centred; Tone keeps the default look.
    widthLookAndFeel.centredSliders = true;
    widthLookAndFeel.applyColourPreset();

    buttonLookAndFeel.rebuildGlows (false, juce::Colour (0xffff0000));
    buttonLookAndFeel.buttonFontHeight = 17.08f;

    setUpKnob (controlFactory, widthKnob, &widthLookAndFeel, *this, "%", { 0, -20 }, {});
    setUpKnob (controlFactory, toneKnob, &toneLookAndFeel, *this, "%", { 0, -20 }, {});

    // The texts are indexed by the same i as getModeButton, so "Mode 1" labels index 0.
    const char* texts[] = { "Mode 1", "Mode 2", "Mode 3" };

    for (int i = 0; i < 3; ++i)
    {
        auto& button = *getModeButton (i);
        setUpProductTextButton (*this, button, texts[i], &buttonLookAndFeel);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff484a54));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff484a54));
        // All three share group 1, so turning one on turns the other two off.
        button.setRadioGroupId (1);
        // A click writes the button's index (Mode 2 writes 1.0) to the tree. The listener then
        // posts it, and showMode turns the same button on.
        button.onClick = [this, index = (double) i] { parameters.getParameterAsValue (ParameterIDs::widthMode) = index; };
    }

    scope.pointColour = juce::Colour (0xffff8080);
    scope.frameColour = juce::Colour (0xff484a54);

    // Once: the tick feeds a scope whose own flag is set, whether or not the page is shown.
    addAndMakeVisible (scope);

    setUpProductLabel (*this, widthLabel, "Width", font, 17.08f);
    setUpProductLabel (*this, toneLabel, "Tone", font, 17.08f);

    widthAttachment = attachSlider (parameters, ParameterIDs::widthWidth, widthKnob);
    toneAttachment = attachSlider (parameters, ParameterIDs::widthTone, toneKnob);

    // The button of the stored mode is on from the first paint, not only after the first change.
    if (auto* mode = parameters.getRawParameterValue (ParameterIDs::widthMode))
        showMode (mode->load());

    knobLabels = { { &widthKnob, &widthLabel }, { &toneKnob, &toneLabel } };
}

RemakeWidthComponent::~RemakeWidthComponent()
{
    parameters.removeParameterListener (ParameterIDs::widthMode, this);

    widthAttachment.reset();
    toneAttachment.reset();

    for (auto* knob : { &widthKnob, &toneKnob })
    {
        knob->setLookAndFeel (nullptr);
        knob->setValueEditorLookAndFeel (nullptr);
    }

    for (auto* button : { &mode1Button, &mode2Button, &mode3Button })
        button->setLookAndFeel (nullptr);
}

// showMode only asks for 0 to 2; any other index returns null, so callers must check.
juce::TextButton* RemakeWidthComponent::getModeButton (int index) noexcept
{
    switch (index)
    {
        case 0:
            return &mode1Button;
        case 1:
            return &mode2Button;
        case 2:
            return &mode3Button;
        default:
            return nullptr;
    }
}

void RemakeWidthComponent::feedScope (const std::function<void (juce::AudioBuffer<float>&)>& copyScopeRing)
{
    // With no copier there is nothing to show, and the kept buffer is left as it was.
    if (copyScopeRing == nullptr)
        return;

    // scopeCopy lives on between ticks, so once it has its size the copy reuses its storage.
    copyScopeRing (scopeCopy);

    // Repainted only when the points changed: a silent ring that replaces silence shows the
    // same picture.
    if (scope.isVisible() && scope.append (scopeCopy))
        scope.repaint();
}

// The value is compared exactly with 0, 1 and 2: 1.0 turns Mode 2 on, while 1.5 matches no button.
// dontSendNotification keeps onClick from firing, so nothing is written back to the parameter.
void RemakeWidthComponent::showMode (float value)
{
    // The radio group switches the others off. A value that is no mode's index changes nothing.
    for (int i = 0; i < 3; ++i)
        if (value == (float) i)
            getModeButton (i)->setToggleState (true, juce::dontSendNotification);
}

void RemakeWidthComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Callable from any thread, so it only posts; showMode runs later on the message thread.
    if (parameterID == ParameterIDs::widthMode)
        pendingMode.post (0, newValue);
}

void RemakeWidthComponent::mouseEnter (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, true);
}

void RemakeWidthComponent::mouseExit (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, false);
}

// mode2Button must be placed first, because mode1Button and mode3Button are stacked above and
// below its bounds.
void RemakeWidthComponent::resized()
{
    setScaledBounds (widthKnob, 687.0f, 60.0f, 60.0f, 60.0f);
    setScaledBounds (toneKnob, 687.0f, 161.0f, 60.0f, 60.0f);

    // Integer arithmetic: with y 0 and height 300, (300 - 59) / 2 gives 120.
    const auto mode2Y = (float) ((getY() + getHeight() - 59) / 2);
    setScaledBounds (mode2Button, 447.0f, mode2Y, 151.2f, 59.5f);
    setScaledBounds (mode1Button, 447.0f, (float) mode2Button.getY() - 59.5f, 151.2f, 59.5f);
    setScaledBounds (mode3Button, 447.0f, (float) mode2Button.getBottom(), 151.2f, 59.5f);

    setScaledBounds (scope, 857.0f, 63.0f, 177.0f, 177.0f);

    for (const auto& [knob, label] : { std::pair<VDQSlider*, VDQLabel*> { &widthKnob, &widthLabel }, { &toneKnob, &toneLabel } })
    {
        // Each label goes 10 below its own knob; the labels of the sample page sit 20 below.
        placeLabelUnder (*this, *knob, *label, 10.0f);
    }
}

} // namespace halvorand::gui
