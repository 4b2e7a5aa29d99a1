#include "RemakePresetMenuComponent.h"

namespace halvorand::gui
{

RemakePresetMenuComponent::RemakePresetMenuComponent (juce::PresetManagerModel& presetModel)
    : VornalisPresetMenuComponent (presetModel)
{
    if (nameLabel.getJustificationType() != juce::Justification::centred)
    {
        nameLabel.setJustificationType (juce::Justification::centred);
        nameLabel.repaint();
    }

    // Neither a click nor a double-click opens a text editor on the name.
    nameLabel.setEditable (false, false, true);
    nameLabel.hideEditor (true);

    // "Save as new preset..." asks for a Type and a Genre and saves into the user folder.
    showBankSelector = false;
    showTypeAndGenre = true;

    previousPresetButton.onClick = [this] { loadPreviousPreset(); };
    nextPresetButton.onClick = [this] { loadNextPreset(); };
    addAndMakeVisible (previousPresetButton);
    addAndMakeVisible (nextPresetButton);
}

RemakePresetMenuComponent::~RemakePresetMenuComponent() = default;

void RemakePresetMenuComponent::showPresetMenu()
{
    if (onPresetNameClicked != nullptr)
        onPresetNameClicked();
}

void RemakePresetMenuComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The outline's stroke is centred half a pixel in, and each separator is the pixel column
    // that starts at its x, so that all of them are sharp lines at the design size.
    g.setColour (juce::Colour (0xff484a54));
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), 4.0f, 1.0f);
    g.fillRect (0.2f * w, 0.0f, 1.0f, h);
    g.fillRect (0.8f * w, 0.0f, 1.0f, h);
}

void RemakePresetMenuComponent::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The arrows lie over the ends of the name.
    setScaledBounds (nameLabel, 20.0f, 0.0f, w - 40.0f, h);
    setScaledBounds (previousPresetButton, 0.0f, 0.0f, (float) arrowWidth, 35.0f);
    setScaledBounds (nextPresetButton, w - (float) arrowWidth, 0.0f, (float) arrowWidth, 35.0f);
}

} // namespace halvorand::gui
