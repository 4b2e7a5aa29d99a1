/*
 * Wires the FILTER page's controls to their parameters and keeps its response view in step with
 * the processor. The constructor binds the Cutoff and Reso knobs and the key-tracking toggle to
 * their parameters. It routes the view's drags into ResponseViewEdits writes and listens to the
 * filter type. A type change heard on any thread is posted to pendingType, and updateFilterCurve
 * applies it to the chooser on the message thread. updateFilterCurve then redesigns the band only
 * when the processor's display type, cutoff or resonance has changed since the last drawing. The
 * destructor stops the listener, the update callback and any open gestures before releasing the
 * bindings.
 */
#include "RemakeFilterComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

namespace halvorand::gui
{

RemakeFilterComponent::RemakeFilterComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                              VDQAudioProcessorEditorBase::ControlFactory& factory,
                                              VornalisHalvorandAudioProcessor& processorToUse)
    : parameters (parameterTree),
      controlFactory (factory),
      processor (processorToUse),
      font (ProductResources::createTextFont (17.08f)),
      pendingType (*this, 1, [this] (int, float value) { typeSelector->setType ((int) value); })
{
    namespace ID = ParameterIDs;
    // The listener hears changes only, so the chooser's starting type is set separately below.
    parameters.addParameterListener (ID::filterType, this);

    setBubbleToTextOnly (lookAndFeel);
    lookAndFeel.centredSliders = false;
    lookAndFeel.applyColourPreset();

    setUpKnob (controlFactory, cutoffKnob, &lookAndFeel, *this, {}, { 0, -20 }, {});
    setUpKnob (controlFactory, resonanceKnob, &lookAndFeel, *this, {}, { 0, -20 }, {});

    keyTrackingToggle.setLookAndFeel (&lookAndFeel);
    keyTrackingToggle.setClickingTogglesState (true);
    addAndMakeVisible (keyTrackingToggle);

    setUpProductLabel (*this, filterTypeLabel, "Filter Type", font, 17.08f);
    setUpProductLabel (*this, cutoffLabel, "Cutoff", font, 17.08f);
    setUpProductLabel (*this, resonanceLabel, "Reso", font, 17.08f);
    setUpProductLabel (*this, keyTrackingLabel, "Key Tracking", font, 17.08f);

    typeSelector = std::make_unique<FilterTypeSelectorComponent> (parameters, controlFactory, font);
    addAndMakeVisible (*typeSelector);

    const auto updateCurve = [this] { updateFilterCurve(); };
    setUpResponseView (*this, container, view, updateCurve, true);

    // Sideways: the cutoff in hertz; up and down (and the wheel): the resonance.
    view.onBandFrequencyChanged = [this] (int, float hertz) { edits.writeRealValue (ID::filterCutoff, hertz); };
    view.onBandQChanged = [this] (int, float value, bool relative) { edits.writeQ (ID::filterResonance, value, relative); };
    // Ends, on release, the gestures that the drag's writes opened.
    view.onMouseReleased = [this] { edits.endGestures(); };

    cutoffAttachment = attachSlider (parameters, ID::filterCutoff, cutoffKnob);
    resonanceAttachment = attachSlider (parameters, ID::filterResonance, resonanceKnob);
    keyTrackingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (parameters, ID::filterKeytrack,
                                                                                                    keyTrackingToggle);

    // getRawParameterValue gives null for an ID missing from the tree; the chooser then keeps its
    // own starting type until a change arrives.
    if (auto* type = parameters.getRawParameterValue (ID::filterType))
        typeSelector->setType ((int) type->load());

    // Only the two knobs take part in the hover label swap; the toggle and the type chooser keep
    // their labels.
    knobLabels = { { &cutoffKnob, &cutoffLabel }, { &resonanceKnob, &resonanceLabel } };
}

RemakeFilterComponent::~RemakeFilterComponent()
{
    // Removed first, so no new type can be posted while the page is torn down.
    parameters.removeParameterListener (ParameterIDs::filterType, this);
    container.tick = nullptr;
    view.onMouseReleased = nullptr;
    // Closes any gesture a drag left open when the page goes.
    edits.endGestures();

    // The bindings go before the controls they bind.
    cutoffAttachment.reset();
    resonanceAttachment.reset();
    keyTrackingAttachment.reset();

    for (auto* knob : { &cutoffKnob, &resonanceKnob })
        knob->setLookAndFeel (nullptr);

    keyTrackingToggle.setLookAndFeel (nullptr);
}

void RemakeFilterComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Every parameter but the filter type is ignored here, since the knobs and toggle follow
    // theirs through their attachments.
    if (parameterID != ParameterIDs::filterType)
        return;

    // Only one slot exists; a later post before the message thread applies it replaces the earlier
    // one, and applying casts the value to int, so 2.0 selects type 2.
    pendingType.post (0, newValue);
}

void RemakeFilterComponent::updateFilterCurve()
{
    // A waiting type reaches the chooser even when the curve itself has not changed.
    pendingType.applyPending();

    // Reads the processor's display values rather than the parameters, so the view shows what the
    // processor last received.
    const DrawnSettings now { processor.displayFilterType.load(), processor.displayFilterCutoff.load(), processor.displayFilterResonance.load() };

    // curveDrawn forces the first drawing whatever drawn holds; after that, equal values skip the
    // redesign.
    if (curveDrawn && now.type == drawn.type && now.cutoff == drawn.cutoff && now.resonance == drawn.resonance)
        return;

    const auto band = curveDesigner.design (now.type, now.cutoff, now.resonance);
    view.setBand (band.settings, band.colour, band.sectionA, band.sectionB);
    drawn = now;
    curveDrawn = true;
}

void RemakeFilterComponent::visibilityChanged()
{
    // A page that was hidden did no work: it catches up as it appears.
    if (isVisible())
    {
        updateFilterCurve();
        view.updateResponse();
    }
}

void RemakeFilterComponent::mouseEnter (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, true);
}

void RemakeFilterComponent::mouseExit (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, false);
}

void RemakeFilterComponent::resized()
{
    placeResponseView (*this, container, view);

    setScaledBounds (cutoffKnob, 982.0f, 40.0f, 60.0f, 60.0f);
    setScaledBounds (resonanceKnob, 1077.0f, 40.0f, 60.0f, 60.0f);
    setScaledBounds (keyTrackingToggle, 1048.0f, 214.0f, 34.0f, 17.0f);

    for (const auto& [knob, label] : { std::pair<VDQSlider*, VDQLabel*> { &cutoffKnob, &cutoffLabel }, { &resonanceKnob, &resonanceLabel } })
    {
        placeLabelUnder (*this, *knob, *label, 30.0f);
    }

    const auto toggle = keyTrackingToggle.getBounds();
    // The label reaches 40 beyond each side of the toggle and sits 8 below it.
    setScaledBounds (keyTrackingLabel, (float) toggle.getX() - 40.0f, (float) (toggle.getBottom() + 8), (float) toggle.getWidth() + 80.0f, 25.0f);

    const auto keyLabel = keyTrackingLabel.getBounds();
    setScaledBounds (filterTypeLabel, (float) keyLabel.getX(), 177.0f, (float) keyLabel.getWidth(), 25.0f);

    const auto typeLabel = filterTypeLabel.getBounds();
    // Centres the 126-wide selector over the type label: with a label 114 wide it starts 6 to the
    // label's left.
    setScaledBounds (*typeSelector, (float) (typeLabel.getX() + (typeLabel.getWidth() - 126) / 2), 137.0f, 126.0f, 35.0f);
}

} // namespace halvorand::gui
