/*
 * Builds the envelopes page with three envelopes: volume, pitch and filter. Each has an AHDSR
 * editor, five stage knobs, a velocity knob and an amount fader bound to tree parameters. One
 * group is visible at a time, chosen by three radio buttons. Values flow both ways: dragging an
 * editor handle writes all five stage parameters inside one change gesture per drag, and a stage
 * parameter changed on any thread is posted to pendingValues, which moves it onto the editor's
 * handles on the message thread. Slot numbers are envelope * numStages + stage throughout. The
 * seven labels are shared by all three groups.
 */
#include "RemakeEnvelopesComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "engine/ParameterLayout.h"

namespace halvorand::gui
{

namespace
{
using Page = RemakeEnvelopesComponent;

// One slot per envelope stage; velocity and amount have no slot and no listener.
constexpr int numStageSlots = (int) Page::numEnvelopes * (int) Page::numStages;

// clang-format off
const juce::String* const parameterTable[Page::numEnvelopes][Page::numControls] = {
    { &ParameterIDs::envelopeVolumeAttack, &ParameterIDs::envelopeVolumeHold, &ParameterIDs::envelopeVolumeDecay,
      &ParameterIDs::envelopeVolumeSustain, &ParameterIDs::envelopeVolumeRelease, &ParameterIDs::envelopeVolumeVelocity,
      &ParameterIDs::envelopeVolumeAmount },
    { &ParameterIDs::envelopePitchAttack, &ParameterIDs::envelopePitchHold, &ParameterIDs::envelopePitchDecay,
      &ParameterIDs::envelopePitchSustain, &ParameterIDs::envelopePitchRelease, &ParameterIDs::envelopePitchVelocity,
      &ParameterIDs::envelopePitchAmount },
    { &ParameterIDs::envelopeFilterAttack, &ParameterIDs::envelopeFilterHold, &ParameterIDs::envelopeFilterDecay,
      &ParameterIDs::envelopeFilterSustain, &ParameterIDs::envelopeFilterRelease, &ParameterIDs::envelopeFilterVelocity,
      &ParameterIDs::envelopeFilterAmount },
};
// clang-format on

/** The value of a stage in an editor. */
float& stageValue (AHDSREnvelopeComponent_V2& editor, int stage)
{
    // Maps a stage index onto the editor's field; any index outside the five stages gives release,
    // so callers pass stage indices only.
    switch (stage)
    {
        case Page::attackStage:
            return editor.attack;
        case Page::holdStage:
            return editor.hold;
        case Page::decayStage:
            return editor.decay;
        case Page::sustainStage:
            return editor.sustain;
        case Page::releaseStage:
        default:
            return editor.release;
    }
}
} // namespace

//==============================================================================
RemakeEnvelopesComponent::RemakeEnvelopesComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                                    VDQAudioProcessorEditorBase::ControlFactory& factory)
    : parameters (parameterTree),
      controlFactory (factory),
      font (ProductResources::createTextFont (17.08f)),
      pendingValues (*this, numStageSlots, [this] (int slot, float value) { applyParameterValue (slot, value); })
{
    // Only the stage parameters are listened to; velocity and amount reach their controls through
    // their attachments alone.
    for (int e = 0; e < numEnvelopes; ++e)
        for (int stage = 0; stage < numStages; ++stage)
            parameters.addParameterListener (getParameterID ((Envelope) e, stage), this);

    // The stage and velocity knobs share one look, the volume fader has one, and the pitch and
    // filter faders share another.
    setBubbleToTextOnly (knobLookAndFeel);
    knobLookAndFeel.centredSliders = false;
    knobLookAndFeel.applyColourPreset();

    buttonLookAndFeel.rebuildGlows (false, juce::Colour (0xffff0000));
    buttonLookAndFeel.buttonFontHeight = 17.08f;

    setBubbleToTextOnly (volumeFaderLookAndFeel);
    volumeFaderLookAndFeel.centredSliders = false;
    volumeFaderLookAndFeel.applyColourPreset();

    // The Pitch and Filter amounts run from -100 to +100: drawn from the middle.
    setBubbleToTextOnly (pitchFilterFaderLookAndFeel);
    pitchFilterFaderLookAndFeel.centredSliders = true;
    pitchFilterFaderLookAndFeel.applyColourPreset();

    // The sliders are set up before they are attached, so each binding meets a slider whose
    // double-click handling is already set.
    setUpKnobs();
    attachKnobs();

    // The volume group starts shown, matching the Volume button that setUpKnobs switches on.
    showVolumeEnvelope (true);
    showPitchEnvelope (false);
    showFilterEnvelope (false);

    // The editors take the parameters' current values before any change has been posted.
    loadEnvelopeValues();
}

RemakeEnvelopesComponent::~RemakeEnvelopesComponent()
{
    // The listeners are removed first, so no parameterChanged posts into pendingValues while the
    // page is torn down.
    for (int e = 0; e < numEnvelopes; ++e)
        for (int stage = 0; stage < numStages; ++stage)
            parameters.removeParameterListener (getParameterID ((Envelope) e, stage), this);

    // A drag cut short by the editor closing still ends its gesture.
    for (int e = 0; e < numEnvelopes; ++e)
        if (gestureOpen[(size_t) e])
            for (int stage = 0; stage < numStages; ++stage)
                if (auto* parameter = getParameter ((Envelope) e, stage))
                    parameter->endChangeGesture();

    // The editors' callbacks are cleared, so a late handle event no longer reaches pushEnvelope.
    for (auto* editor : { &volumeEditor, &pitchEditor, &filterEditor })
        editor->onHandleDragged = nullptr;

    // The attachments are released while the sliders they bind still exist.
    for (auto& attachment : attachments)
        attachment.reset();

    for (int e = 0; e < numEnvelopes; ++e)
    {
        for (auto* control : getControls ((Envelope) e))
        {
            // Both the slider and its typed-entry editor drop their look, because the looks are
            // members of this page.
            control->setLookAndFeel (nullptr);
            control->setValueEditorLookAndFeel (nullptr);
        }
    }

    for (auto* button : { &volumeButton, &pitchButton, &filterButton })
        button->setLookAndFeel (nullptr);
}

//==============================================================================
const juce::String& RemakeEnvelopesComponent::getParameterID (Envelope envelope, int control)
{
    // Bad indices assert in debug builds and are clamped otherwise; for example, control 9 gives
    // the amount ID, the table's last column.
    jassert (envelope >= 0 && envelope < numEnvelopes && control >= 0 && control < numControls);
    return *parameterTable[juce::jlimit (0, numEnvelopes - 1, (int) envelope)][juce::jlimit (0, numControls - 1, control)];
}

juce::AudioProcessorParameter* RemakeEnvelopesComponent::getParameter (Envelope envelope, int stage)
{
    // Null when the tree holds no such ID; every caller checks for this.
    return parameters.getParameter (getParameterID (envelope, stage));
}

std::array<VDQSlider*, RemakeEnvelopesComponent::numControls> RemakeEnvelopesComponent::getControls (Envelope envelope)
{
    // The array order matches the table's columns and getLabels, so index i names the same kind of
    // control in all three groups and for its label.
    switch (envelope)
    {
        case pitchEnvelope:
            return { &pitchAttackKnob, &pitchHoldKnob, &pitchDecayKnob, &pitchSustainKnob, &pitchReleaseKnob, &pitchVelocityKnob, &pitchAmountFader };
        case filterEnvelope:
            return { &filterAttackKnob, &filterHoldKnob, &filterDecayKnob, &filterSustainKnob, &filterReleaseKnob, &filterVelocityKnob,
                     &filterAmountFader };
        case volumeEnvelope:
        case numEnvelopes:
        default:
            return { &volumeAttackKnob, &volumeHoldKnob, &volumeDecayKnob, &volumeSustainKnob, &volumeReleaseKnob, &volumeVelocityKnob,
                     &volumeAmountFader };
    }
}

std::array<VDQLabel*, RemakeEnvelopesComponent::numControls> RemakeEnvelopesComponent::getLabels()
{
    return { &attackLabel, &holdLabel, &decayLabel, &sustainLabel, &releaseLabel, &velocityLabel, &amountLabel };
}

AHDSREnvelopeComponent_V2& RemakeEnvelopesComponent::getEditor (Envelope envelope)
{
    // numEnvelopes and any other value give the volume editor.
    switch (envelope)
    {
        case pitchEnvelope:
            return pitchEditor;
        case filterEnvelope:
            return filterEditor;
        case volumeEnvelope:
        case numEnvelopes:
        default:
            return volumeEditor;
    }
}

//==============================================================================
void RemakeEnvelopesComponent::setUpKnobs()
{
    for (int e = 0; e < numEnvelopes; ++e)
    {
        const auto controls = getControls ((Envelope) e);

        // The stage parameters write their own units.
        for (int i = 0; i < numStages; ++i)
            setUpKnob (controlFactory, *controls[(size_t) i], &knobLookAndFeel, *this, {}, { 0, -20 }, {});

        // Velocity and amount show a percent suffix; only the volume amount fader gets the
        // uncentred fader look.
        setUpKnob (controlFactory, *controls[velocityControl], &knobLookAndFeel, *this, "%", { 0, -20 }, {});
        setUpFader (*controls[amountControl], e == volumeEnvelope ? &volumeFaderLookAndFeel : &pitchFilterFaderLookAndFeel, *this, "%");
    }

    pitchAmountFader.setVisible (false);
    filterAmountFader.setVisible (false);

    setUpLabels();
    setUpEnvelopeEditors();

    // texts is indexed by the Envelope value, so its order must follow the enum.
    const std::pair<juce::TextButton*, Envelope> buttons[] = { { &volumeButton, volumeEnvelope }, { &pitchButton, pitchEnvelope }, { &filterButton, filterEnvelope } };
    const char* texts[] = { "Volume", "Pitch", "Filter" };

    for (const auto& [button, envelope] : buttons)
    {
        setUpProductTextButton (*this, *button, texts[envelope], &buttonLookAndFeel);
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff484a54));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff484a54));
        // Radio group 1 here does not clash with the panel's tabs, because JUCE radio groups only
        // span siblings of one parent.
        button->setRadioGroupId (1);
        button->setToggleState (envelope == volumeEnvelope, juce::dontSendNotification);
        // The envelope is captured by value for each button.
        button->onClick = [this, shown = envelope] { showEnvelope (shown); };
    }
}

void RemakeEnvelopesComponent::setUpLabels()
{
    const char* texts[] = { "Attack", "Hold", "Decay", "Sustain", "Release", "Velocity", "Amount" };
    const auto labels = getLabels();

    for (int i = 0; i < numControls; ++i)
        setUpProductLabel (*this, *labels[(size_t) i], texts[i], font, 17.08f);

    // Cleared first, so a second call does not duplicate pairs; three envelopes times seven
    // controls give 21 pairs, and each label appears in three of them.
    knobLabels.clear();

    for (int e = 0; e < numEnvelopes; ++e)
    {
        const auto controls = getControls ((Envelope) e);

        for (int i = 0; i < numControls; ++i)
            knobLabels.push_back ({ controls[(size_t) i], labels[(size_t) i] });
    }
}

void RemakeEnvelopesComponent::setUpEnvelopeEditors()
{
    for (int e = 0; e < numEnvelopes; ++e)
    {
        auto& editor = getEditor ((Envelope) e);
        editor.showBorder = true;
        editor.curveColour = juce::Colour (0xffff8080);

        for (int i = 0; i < AHDSREnvelopeComponent_V2::numHandles; ++i)
            editor.getHandle (i).fillColour = juce::Colour (0xffff8080);

        // The editor reports whether a drag is in progress and which handle moved; pushEnvelope
        // turns that into parameter writes and label swaps.
        editor.onHandleDragged = [this, envelope = (Envelope) e] (bool dragging, int handleIndex) { pushEnvelope (envelope, dragging, handleIndex); };
        editor.timeForPosition = [] (float position) { return timeForPosition (position); };
        // Added hidden; only the volume editor is then made visible.
        addChildComponent (editor);
    }

    volumeEditor.setVisible (true);
}

void RemakeEnvelopesComponent::attachKnobs()
{
    for (int e = 0; e < numEnvelopes; ++e)
    {
        const auto controls = getControls ((Envelope) e);

        for (int i = 0; i < numControls; ++i)
            attachments[(size_t) (e * numControls + i)] = attachSlider (parameters, getParameterID ((Envelope) e, i), *controls[(size_t) i]);
    }
}

//==============================================================================
void RemakeEnvelopesComponent::showEnvelope (Envelope envelope)
{
    // All three groups are switched each time, so exactly one remains visible.
    showVolumeEnvelope (envelope == volumeEnvelope);
    showPitchEnvelope (envelope == pitchEnvelope);
    showFilterEnvelope (envelope == filterEnvelope);
}

void RemakeEnvelopesComponent::showVolumeEnvelope (bool shouldShow)
{
    volumeEditor.setVisible (shouldShow);

    for (auto* control : getControls (volumeEnvelope))
        control->setVisible (shouldShow);
}

void RemakeEnvelopesComponent::showPitchEnvelope (bool shouldShow)
{
    pitchEditor.setVisible (shouldShow);

    for (auto* control : getControls (pitchEnvelope))
        control->setVisible (shouldShow);
}

void RemakeEnvelopesComponent::showFilterEnvelope (bool shouldShow)
{
    filterEditor.setVisible (shouldShow);

    for (auto* control : getControls (filterEnvelope))
        control->setVisible (shouldShow);
}

//==============================================================================
void RemakeEnvelopesComponent::pushEnvelope (Envelope envelope, bool dragging, int handleIndex)
{
    auto& editor = getEditor (envelope);
    auto& gesture = gestureOpen[(size_t) envelope];

    // A press released without a drag changed nothing: there is nothing to write.
    if (dragging || gesture)
    {
        // The first call while dragging opens a gesture on all five stage parameters at once,
        // because one handle can move more than one stage.
        if (dragging && ! gesture)
        {
            for (int stage = 0; stage < numStages; ++stage)
                if (auto* parameter = getParameter (envelope, stage))
                    parameter->beginChangeGesture();

            gesture = true;
        }

        // Every stage is written on every call, not only those that the handle moved.
        for (int stage = 0; stage < numStages; ++stage)
        {
            if (auto* parameter = getParameter (envelope, stage))
            {
                // The editor's stage values are normalised, since they are loaded with getValue,
                // so they go straight into setValue; setValue alone notifies no listener, hence
                // the explicit send.
                parameter->setValue (stageValue (editor, stage));
                parameter->sendValueChangedMessageToListeners (stageValue (editor, stage));
            }
        }

        // On release the gestures end, the flag clears, and the handles reload.
        if (! dragging)
        {
            for (int stage = 0; stage < numStages; ++stage)
                if (auto* parameter = getParameter (envelope, stage))
                    parameter->endChangeGesture();

            // The gesture is cleared before the reload so that the next press opens a new gesture.
            gesture = false;

            // The handles settle on the values that the parameters keep (snapped to their steps).
            loadEnvelopeValues (envelope);
        }
    }

    // The knob of what the handle moves shows its value where its label was.
    const auto controls = getControls (envelope);
    const auto labels = getLabels();
    // While a drag is in progress, the knob's value popup replaces its label; on release the label
    // returns.
    const auto showValue = [&] (int stage) {
        if (dragging)
        {
            controls[(size_t) stage]->updateValuePopup();
            labels[(size_t) stage]->setVisible (false);
        }
        else
        {
            controls[(size_t) stage]->hideValuePopup();
            labels[(size_t) stage]->setVisible (true);
        }
    };

    // Handle 2 moves decay and sustain, so both knobs show their values; any other index changes
    // no label.
    switch (handleIndex)
    {
        case 0:
            showValue (attackStage);
            break;
        case 1:
            showValue (holdStage);
            break;
        case 2:
            showValue (decayStage);
            showValue (sustainStage);
            break;
        case 3:
            showValue (releaseStage);
            break;
        default:
            break;
    }
}

void RemakeEnvelopesComponent::loadEnvelopeValues()
{
    for (int e = 0; e < numEnvelopes; ++e)
        loadEnvelopeValues ((Envelope) e);
}

void RemakeEnvelopesComponent::loadEnvelopeValues (Envelope envelope)
{
    auto& editor = getEditor (envelope);

    // Normalised values, in the same units that pushEnvelope writes back.
    for (int stage = 0; stage < numStages; ++stage)
        if (auto* parameter = getParameter (envelope, stage))
            stageValue (editor, stage) = parameter->getValue();

    editor.setHandlesFromValues();
}

// IDs are compared against the table's strings, which needs no allocation; an ID that is not a
// stage parameter posts nothing. Filter decay, for example, posts to slot 2 * numStages +
// decayStage.
void RemakeEnvelopesComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    // Any thread: find the slot without allocating, hand the value over.
    for (int e = 0; e < numEnvelopes; ++e)
        for (int stage = 0; stage < numStages; ++stage)
            if (parameterID == getParameterID ((Envelope) e, stage))
                return pendingValues.post (e * numStages + stage, newValue);
}

void RemakeEnvelopesComponent::applyParameterValue (int slot, float value)
{
    // This reverses the slot formula; with five stages, slot 7 is envelope 1 (pitch) at stage 2.
    const auto envelope = (Envelope) (slot / numStages);
    const auto stage = slot % numStages;
    auto& editor = getEditor (envelope);

    // The user's drag wins until its release, which loads the parameters again.
    if (editor.dragging)
        return;

    // Sustain runs from 0 to 1 in a straight line: its value is its normalised value. The
    // times are skewed, so their handles take the parameter's own normalised value.
    if (stage == sustainStage)
        editor.sustain = value;
    else if (auto* parameter = getParameter (envelope, stage))
        stageValue (editor, stage) = parameter->getValue();

    // Every handle is repositioned; stages other than this one keep their values.
    editor.setHandlesFromValues();
}

//==============================================================================
void RemakeEnvelopesComponent::mouseEnter (const juce::MouseEvent& e)
{
    // Hover events arrive from the sliders because set-up registered this page as their mouse
    // listener.
    swapLabelOnHover (knobLabels, e, true);
}

void RemakeEnvelopesComponent::mouseExit (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, false);
}

void RemakeEnvelopesComponent::resized()
{
    const auto h = (float) getHeight();
    const auto labels = getLabels();

    for (int e = 0; e < numEnvelopes; ++e)
    {
        const auto controls = getControls ((Envelope) e);

        // The knobs stand in a row 80 apart from x 569, so the velocity knob (index 5) lands at
        // 969; the amount fader is placed separately.
        for (int i = 0; i < amountControl; ++i)
            setScaledBounds (*controls[(size_t) i], 569.0f + 80.0f * (float) i, 185.0f, 60.0f, 60.0f);

        // The fader is centred vertically; at a height of 303, its top is at 151.5 - 90 = 61.5.
        setScaledBounds (*controls[amountControl], 1086.0f, h * 0.5f - 90.0f, 78.0f, 180.0f);
        setScaledBounds (getEditor ((Envelope) e), 566.0f, 49.0f, 455.0f, 121.0f);
    }

    // With the page at y 0 and a height of 303, the integer division gives (303 - 59) / 2 = 122;
    // Volume and Filter are then stacked directly above and below Pitch's actual bounds.
    const auto pitchY = (float) ((getY() + getHeight() - 59) / 2);
    setScaledBounds (pitchButton, 356.0f, pitchY, 151.2f, 59.5f);
    setScaledBounds (volumeButton, 356.0f, (float) pitchButton.getY() - 59.5f, 151.2f, 59.5f);
    setScaledBounds (filterButton, 356.0f, (float) pitchButton.getBottom(), 151.2f, 59.5f);

    // The groups share their places: the labels follow the Volume group's controls.
    const auto volume = getControls (volumeEnvelope);

    for (int i = 0; i < amountControl; ++i)
    {
        // An overhang of 20 makes each label 100 wide under a 60-wide knob.
        placeLabelUnder (*this, *volume[(size_t) i], *labels[(size_t) i], 20.0f);
    }

    const auto fader = volume[amountControl]->getBounds();
    // The amount label shares the attack label's row rather than sitting under the fader, and it
    // is 40 wider than the fader, centred on it.
    setScaledBounds (amountLabel, (float) fader.getX() - 20.0f, (float) attackLabel.getY(), (float) fader.getWidth() + 40.0f, 25.0f);
}

} // namespace halvorand::gui
