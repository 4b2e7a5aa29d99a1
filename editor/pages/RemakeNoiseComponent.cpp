/*
 * Binds the NOISE page's Frequency, Width and Amount knobs to their parameters and keeps its
 * response view in step with the sound. The view's drags write the same three parameters through
 * ResponseViewEdits. updateNoiseCurve combines the erosion filter's frequency and Q, read from the
 * engine, with the processor's display noise frequency, width and amount. It redesigns the band
 * only when one of those five values has changed since the last drawing. Unlike the filter page,
 * no parameter listener is registered.
 */
#include "RemakeNoiseComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

namespace halvorand::gui
{

// Compares all five fields exactly; any change in one of them causes a redesign.
bool RemakeNoiseComponent::DrawnSettings::operator== (const DrawnSettings& other) const noexcept
{
    return bandFrequency == other.bandFrequency && bandQ == other.bandQ && frequency == other.frequency && width == other.width
           && amount == other.amount;
}

RemakeNoiseComponent::RemakeNoiseComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                            VDQAudioProcessorEditorBase::ControlFactory& factory,
                                            VornalisHalvorandAudioProcessor& processorToUse)
    : parameters (parameterTree),
      controlFactory (factory),
      processor (processorToUse),
      font (ProductResources::createTextFont (17.08f))
{
    namespace ID = ParameterIDs;

    setBubbleToTextOnly (lookAndFeel);
    lookAndFeel.applyColourPreset();

    setUpKnob (controlFactory, frequencyKnob, &lookAndFeel, *this, " Hz", { 0, -20 }, {});
    setUpKnob (controlFactory, widthKnob, &lookAndFeel, *this, {}, { 0, -20 }, {});
    setUpKnob (controlFactory, amountKnob, &lookAndFeel, *this, "%", { 0, -20 }, {});

    const auto updateCurve = [this] { updateNoiseCurve(); };
    setUpResponseView (*this, container, view, updateCurve, false);

    // Sideways: the frequency in hertz; up and down: the amount; the wheel: the width.
    view.onBandFrequencyChanged = [this] (int, float hertz) { edits.writeRealValue (ID::noiseFrequency, hertz); };
    // The view reports a gain for the vertical drag; noiseAmountForGain turns it into the amount
    // that is written.
    view.onBandGainChanged = [this] (int, float gain) { edits.writeRealValue (ID::noiseAmount, ResponseCurves::noiseAmountForGain (gain)); };
    view.onBandQChanged = [this] (int, float value, bool relative) { edits.writeQ (ID::noiseWidth, value, relative); };
    view.onMouseReleased = [this] { edits.endGestures(); };

    setUpProductLabel (*this, frequencyLabel, "Frequency", font, 17.08f);
    setUpProductLabel (*this, widthLabel, "Width", font, 17.08f);
    setUpProductLabel (*this, amountLabel, "Amount", font, 17.08f);

    frequencyAttachment = attachSlider (parameters, ID::noiseFrequency, frequencyKnob);
    widthAttachment = attachSlider (parameters, ID::noiseWidth, widthKnob);
    amountAttachment = attachSlider (parameters, ID::noiseAmount, amountKnob);

    // The pairs that mouseEnter and mouseExit use to swap a knob's label while the pointer is over
    // it.
    knobLabels = { { &frequencyKnob, &frequencyLabel }, { &widthKnob, &widthLabel }, { &amountKnob, &amountLabel } };
}

RemakeNoiseComponent::~RemakeNoiseComponent()
{
    // The update callback and the release handler go first, so nothing calls into the page while
    // it is torn down.
    container.tick = nullptr;
    view.onMouseReleased = nullptr;
    edits.endGestures();

    // The bindings go before the knobs they bind.
    frequencyAttachment.reset();
    widthAttachment.reset();
    amountAttachment.reset();

    for (auto* knob : { &frequencyKnob, &widthKnob, &amountKnob })
        knob->setLookAndFeel (nullptr);
}

void RemakeNoiseComponent::updateNoiseCurve()
{
    // The erosion filter's settings come straight from the engine, so a change there redraws the
    // view even when no noise parameter moved.
    const auto& erosion = processor.getEngine().getNoise().getErosion();
    const DrawnSettings now { erosion.getFilterFrequency(), erosion.getFilterQ(), processor.displayNoiseFrequency.load(),
                              processor.displayNoiseWidth.load(), processor.displayNoiseAmount.load() };

    // curveDrawn forces the first drawing; later, unchanged values skip the redesign.
    if (curveDrawn && now == drawn)
        return;

    const auto band = ResponseCurves::designNoiseBand (now.bandFrequency, now.bandQ, now.frequency, now.width, now.amount);
    view.setBand (band.settings, band.colour, band.sectionA, band.sectionB);
    drawn = now;
    curveDrawn = true;
}

void RemakeNoiseComponent::visibilityChanged()
{
    // A page that was hidden did no work: it catches up as it appears.
    if (isVisible())
    {
        // Catches up on changes made while the page was hidden.
        updateNoiseCurve();
        view.updateResponse();
    }
}

void RemakeNoiseComponent::mouseEnter (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, true);
}

void RemakeNoiseComponent::mouseExit (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, false);
}

void RemakeNoiseComponent::resized()
{
    placeResponseView (*this, container, view);

    setScaledBounds (frequencyKnob, 987.0f, 57.0f, 60.0f, 60.0f);
    // Frequency and Width share a row; Amount sits below, centred at 1060, next to the row's
    // midpoint of 1061.
    setScaledBounds (amountKnob, 1030.0f, 162.0f, 60.0f, 60.0f);
    setScaledBounds (widthKnob, 1075.0f, 57.0f, 60.0f, 60.0f);

    for (const auto& [knob, label] : { std::pair<VDQSlider*, VDQLabel*> { &frequencyKnob, &frequencyLabel }, { &widthKnob, &widthLabel }, { &amountKnob, &amountLabel } })
    {
        // Each label goes 30 under its knob.
        placeLabelUnder (*this, *knob, *label, 30.0f);
    }
}

} // namespace halvorand::gui
