/*
 * Helpers that the edit pages call while building their controls: knob and fader set-up, binding a
 * slider to a tree parameter, a text-only value bubble, label placement under a knob, and the
 * label swap on hover. Both set-up functions register the parent as a mouse listener on the
 * slider. That registration is what makes the parent's mouseEnter and mouseExit receive events
 * from the slider, and those handlers pass the events on to swapLabelOnHover.
 */
#include "EditPageControls.h"

namespace halvorand::gui
{

void setUpKnob (VDQAudioProcessorEditorBase::ControlFactory& controlFactory, VDQSlider& slider, juce::LookAndFeel* look,
                juce::Component& parent, const juce::String& suffix, juce::Point<int> bubbleOffset, juce::Point<int> hitMargins)
{
    controlFactory.setUpSlider (slider, &parent, look, juce::Slider::RotaryVerticalDrag);
    slider.addMouseListener (&parent, false);
    slider.setTextValueSuffix (suffix);
    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);

    slider.popupOffset = bubbleOffset;
    slider.customHitArea = true;
    // The right and bottom offsets take the negated margin, so one positive margin moves every
    // edge inwards; a margin of {0, 0}, as the envelopes page passes, leaves the whole knob
    // hittable.
    slider.hitLeft = hitMargins.x;
    slider.hitRight = -hitMargins.x;
    slider.hitTop = hitMargins.y;
    slider.hitBottom = -hitMargins.y;
    slider.popupEnabled = true;
    slider.popupParent = &parent;
    slider.popupPlacement = juce::BubbleComponent::below;
    slider.setMouseDragSensitivity (250);
}

void setUpFader (VDQSlider& slider, juce::LookAndFeel* look, juce::Component& parent, const juce::String& suffix)
{
    VDQSlider::setUp (slider, &parent, look, juce::Slider::LinearVertical);
    slider.addMouseListener (&parent, false);
    slider.setTextValueSuffix (suffix);
    slider.popupPlacement = juce::BubbleComponent::below;
    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    slider.popupEnabled = true;
    slider.popupParent = &parent;
    slider.setValueEditorStyle (120, 50, 32.0f, juce::Justification::centred);
    // A press does not jump the value to the mouse; together with thumbOnlyHit, only a drag that
    // starts on the thumb moves the fader.
    slider.setSliderSnapsToMousePosition (false);
    slider.thumbOnlyHit = true;
    slider.thumbWidth = 78;
    slider.thumbHeight = 155;
    slider.popupOffset = { 0, 0 };
    slider.setMouseDragSensitivity (250);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff32343b));
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xffff8080));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xffff8080));
    // A double-click resets the value rather than opening the typed entry.
    slider.doubleClickEditsValue = false;
    slider.doubleClickResets = true;
}

std::unique_ptr<VDQSlider::SliderAttachment> attachSlider (juce::AudioProcessorValueTreeState& parameters,
                                                           const juce::String& parameterID, VDQSlider& slider)
{
    auto* parameter = parameters.getParameter (parameterID);

    // An unknown ID still tells the slider explicitly that it has no parameter, so a missing
    // parameter never leaves the slider with one set earlier.
    if (parameter == nullptr)
    {
        slider.setParameter (nullptr);
        return {};
    }

    auto attachment = std::make_unique<VDQSlider::SliderAttachment> (parameters, parameterID, slider);
    slider.setParameter (parameter);

    // JUCE's attachment stored the parameter's default as the double-click value and switched
    // its own double-click reset on; the slider handles double-clicks itself with that value.
    slider.setDoubleClickReturnValue (false, slider.getDoubleClickReturnValue(), juce::ModifierKeys::altModifier);
    return attachment;
}

void setBubbleToTextOnly (VDQLookAndFeel& look)
{
    look.bubbleOutlineColour = juce::Colour (0x00ffffff);
    look.bubbleFillColour = juce::Colour (0x00ffffff);
    look.bubbleOpacity = 0.0f;
    look.bubbleOutlineThickness = 0.0f;
    look.bubbleCornerRadius = 10;
    look.popupFontHeight = 17.08f;
}

void placeLabelUnder (VDQComponentBase& owner, const juce::Component& knob, juce::Component& label, float overhang)
{
    // For knob bounds with x 569, bottom 245, width 60 and an overhang of 20, the label gets x
    // 549, y 235, width 100 and height 25.
    const auto b = knob.getBounds().toFloat();
    owner.setScaledBounds (label, b.getX() - overhang, b.getBottom() - 10.0f, b.getWidth() + 2.0f * overhang, 25.0f);
}

const KnobLabelPair* swapLabelOnHover (const std::vector<KnobLabelPair>& pairs, const juce::MouseEvent& e, bool entering)
{
    // A linear search in which the first pair whose knob sent the event wins; the envelopes page
    // lists each knob once, with a label that several knobs share.
    for (const auto& pair : pairs)
    {
        if (pair.knob != nullptr && e.eventComponent == pair.knob)
        {
            // A pair without a label still counts as a match and is returned.
            if (pair.label != nullptr)
                pair.label->setVisible (! entering);

            return &pair;
        }
    }

    return nullptr;
}

} // namespace halvorand::gui
