#include "VDQQComponent.h"

#include "VDQEQComponentShared.h"

namespace VDQ
{

using EQDisplay::disabledColour;

QComponent::QComponent (juce::NormalisableRange<float> qRange)
    : range (qRange)
{
    VDQSlider::setUp (slider, this, &lookAndFeel, juce::Slider::RotaryHorizontalDrag);
    slider.setPopupDisplayEnabled (false, false, nullptr, 2000);
    slider.popupEnabled = false;
    slider.setRange (range.start, range.end, range.interval);
    slider.setSkewFactor (0.5, false);

    // Without a notification: a value that the range snaps would otherwise come back later
    // as if the user had turned the knob.
    slider.setValue (0.707, juce::dontSendNotification);
    value = (float) slider.getValue();

    slider.setMouseDragSensitivity (dragPixelsForFullRange);
    setEnabled (true);
    slider.onValueChange = [this] {
        value = (float) slider.getValue();
        repaint();

        if (onValueChange != nullptr)
            onValueChange();
    };

    // The slider covers the knob, so the knob hears of the mouse through it.
    slider.addMouseListener (this, false);
}

QComponent::~QComponent()
{
    slider.removeMouseListener (this);
    slider.setLookAndFeel (nullptr);
    slider.setValueEditorLookAndFeel (nullptr);
}

void QComponent::setInverted (bool shouldBeInverted)
{
    inverted = shouldBeInverted;
    slider.inverted = shouldBeInverted;
    repaint();
}

float QComponent::getDiscX() const
{
    const auto width = (float) getWidth();
    const auto h = (float) getHeight();
    const auto span = range.end - range.start;
    const auto proportion = span != 0.0f ? ((float) slider.getValue() - range.start) / span : 0.0f;
    const auto travel = proportion * (width - h);

    return inverted ? (width - h) - travel : travel;
}

void QComponent::paint (juce::Graphics& g)
{
    auto colour = hovered ? knobColour.brighter (0.4f) : knobColour;

    if (! shownEnabled)
        colour = disabledColour;

    const auto width = (float) getWidth();
    const auto h = (float) getHeight();
    const auto discX = getDiscX();

    g.setColour (colour);
    g.fillEllipse (discX, 0.0f, h, h);

    // The line runs from the disc to the end of the knob that lies towards the node.
    const auto lineStart = inverted ? 0.0f : discX + h;
    const auto lineEnd = inverted ? discX : width;

    if (lineEnd > lineStart)
        g.fillRect (juce::Rectangle<float> (lineStart, h * 0.5f - 0.5f, lineEnd - lineStart, 1.0f));
}

void QComponent::resized()
{
    slider.setBounds (getLocalBounds());
}

void QComponent::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void QComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

} // namespace VDQ
