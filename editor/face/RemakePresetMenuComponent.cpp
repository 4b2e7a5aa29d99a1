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

    // A name too long for its place is shortened with an ellipsis, not squeezed; the whole
    // name is its tooltip.
    nameLabel.setMinimumHorizontalScale (1.0f);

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
    g.fillRect (separatorLeft * w, 0.0f, 1.0f, h);
    g.fillRect (separatorRight * w, 0.0f, 1.0f, h);
}

void RemakePresetMenuComponent::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The name keeps between the two separators (see paint), so that a long one never runs
    // across them or under the arrows beyond them.
    setScaledBounds (nameLabel, separatorLeft * w + 1.0f, 0.0f, (separatorRight - separatorLeft) * w - 1.0f, h);
    setScaledBounds (previousPresetButton, 0.0f, 0.0f, (float) arrowWidth, 35.0f);
    setScaledBounds (nextPresetButton, w - (float) arrowWidth, 0.0f, (float) arrowWidth, 35.0f);
}

} // namespace halvorand::gui
