/*
 * Builds a tempo box whose knob holds the tempo; knobChanged copies each new value into the label
 * and passes it to the listener and the callback. resized puts the label and the knob on one
 * rectangle to the right of the background picture, so a drag on the number turns the knob.
 */
#include "VDQTempoBoxComponent.h"

VDQTempoBoxComponent::VDQTempoBoxComponent()
{
    setScale (1.0f);
    setTooltip ({});

    // Lowest first: the picture, the number, and the knob over the number.
    background.setImagePlacement (juce::RectanglePlacement::centred);
    background.setInterceptsMouseClicks (false, false);
    background.addMouseListener (this, false);
    addAndMakeVisible (background);

    valueLabel.setText ("120", juce::dontSendNotification);
    valueLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (valueLabel);

    VDQSlider::setUp (knob, this, &lookAndFeel, juce::Slider::RotaryVerticalDrag);
    knob.setPopupDisplayEnabled (false, false, nullptr, 2000);
    knob.setRange (minimumTempo, maximumTempo, 1.0);
    // Async, so the notification arrives after onValueChange is set below.
    knob.setValue (120.0, juce::sendNotificationAsync);

    // 60 pixels over the 959 BPM range is about 16 BPM a pixel.
    knob.setMouseDragSensitivity (dragPixelsForFullRange);
    knob.onValueChange = [this] { knobChanged(); };
}

VDQTempoBoxComponent::~VDQTempoBoxComponent()
{
    knob.setLookAndFeel (nullptr);
    knob.setValueEditorLookAndFeel (nullptr);
}

void VDQTempoBoxComponent::knobChanged()
{
    const auto value = knob.getValue();
    valueLabel.setText (juce::String ((int) value), juce::sendNotification);

    if (tempoListener != nullptr)
        tempoListener->tempoChanged ((float) value);

    if (onTempoChange != nullptr)
        onTempoChange ((float) value);
}

void VDQTempoBoxComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Double clicks forwarded from the background carry the background as eventComponent, so they
    // are not passed on.
    if (e.eventComponent == this)
        knob.mouseDoubleClick (e);
}

void VDQTempoBoxComponent::resized()
{
    const auto image = background.getImage();
    const auto imageWidth = image.isValid() ? image.getWidth() : 0;
    const auto imageHeight = image.isValid() ? image.getHeight() : 0;

    setScaledBounds (background, 0, -1, imageWidth, imageHeight);
    setScaledBounds (valueLabel, imageWidth, 17, 50, 30);
    setScaledBounds (knob, imageWidth, 17, 50, 30);
    // A box 200 pixels wide gets a 30-point font.
    valueLabel.setFont (juce::Font (0.15f * (float) getWidth()));
}
