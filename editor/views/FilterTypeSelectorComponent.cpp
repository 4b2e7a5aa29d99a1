/*
 * Shows the filter type's name between two arrow buttons and turns each arrow press into one step
 * of the filter type parameter. A step reads the parameter's current index and asks
 * ResponseCurves::stepFilterType for the neighbour, given the number of names. It writes the
 * result through setParameterThroughTree inside one change gesture. The label itself changes only
 * when the page calls setType.
 */
#include "FilterTypeSelectorComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "editor/pages/ResponseCurves.h"
#include "editor/pages/ResponsePageSupport.h"
#include "engine/ParameterLayout.h"

namespace halvorand::gui
{

FilterTypeSelectorComponent::FilterTypeSelectorComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                                          VDQAudioProcessorEditorBase::ControlFactory& factory, const juce::Font& pageFont)
    : parameters (parameterTree),
      controlFactory (factory),
      font (pageFont.withHeight (19.52f))
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, juce::Colour (0xffdbdcde));
    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (1.0f);
    // The label spans the full width, under the arrows; because it takes no clicks, it never holds
    // on to a press.
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);

    const juce::Colour white (0xffffffff);
    const std::pair<juce::DrawableButton*, const char*> arrows[] = { { &leftButton, "preset_previous.svg" },
                                                                     { &rightButton, "preset_next.svg" } };

    for (const auto& [button, picture] : arrows)
    {
        setUpSvgButton (*button, ProductResources::getText (picture), white, white);
        showPictureOnClearBackground (*button);
        // The step happens on the press, not on the release.
        button->setTriggeredOnMouseDown (true);
        addAndMakeVisible (*button);
    }

    leftButton.onClick = [this] { stepType (-1); };
    rightButton.onClick = [this] { stepType (1); };
}

FilterTypeSelectorComponent::~FilterTypeSelectorComponent() = default;

void FilterTypeSelectorComponent::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The arrows are 16 by 20, 12 pixels in from each side and vertically centred: a height of 40
    // puts them at y 10, the same row as the label.
    leftButton.setBounds ((int) 12.0f, (int) (h * 0.5f - 10.0f), 16, 20);
    rightButton.setBounds ((int) (w - 16.0f - 12.0f), (int) (h * 0.5f - 10.0f), 16, 20);
    label.setBounds (0, (int) (h * 0.5f - 10.0f), getWidth(), 20);
}

void FilterTypeSelectorComponent::paintOverChildren (juce::Graphics& g)
{
    // On whole pixels: one crisp line at the design size.
    g.setColour (juce::Colour (0xff484a54));
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 4.0f, 1.0f);
}

void FilterTypeSelectorComponent::setType (int index)
{
    const auto names = ParameterLayout::getFilterTypeNames();
    label.setText (names[index], juce::dontSendNotification);
}

void FilterTypeSelectorComponent::stepType (int direction)
{
    auto* parameter = parameters.getParameter (ParameterIDs::filterType);

    if (parameter == nullptr)
        return;

    // The parameter's own value, which a host's automation has already moved, not the tree's
    // copy of it, which follows a little later.
    const auto current = juce::roundToInt (parameter->convertFrom0to1 (parameter->getValue()));
    const auto next = ResponseCurves::stepFilterType (current, direction, ParameterLayout::getFilterTypeNames().size());

    // The gesture wraps the single write, so the host sees one edit per click.
    parameter->beginChangeGesture();
    setParameterThroughTree (parameters, ParameterIDs::filterType, (float) next);
    parameter->endChangeGesture();
}

} // namespace halvorand::gui
