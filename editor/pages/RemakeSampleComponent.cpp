/*
 * Builds the SAMPLE page. The constructor styles the Pitch fader and six knobs, binds them to
 * their parameters, wires the waveform view's press, release and file drop to the processor and
 * the page's callbacks, and listens for the loop parameter. A loop change from any thread is
 * posted through pendingLoop, whose callback moves the waveform's loop marker and repaints it on
 * the message thread. The destructor undoes this in a set order: the listener first, then the
 * attachments, then the look-and-feel pointers. resized places the controls, then derives the
 * labels and the selector from the bounds of controls it has already placed.
 */
#include "RemakeSampleComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

namespace halvorand::gui
{

RemakeSampleComponent::RemakeSampleComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                              VDQAudioProcessorEditorBase::ControlFactory& factory,
                                              VornalisHalvorandAudioProcessor& processorToUse)
    : parameters (parameterTree),
      controlFactory (factory),
      processor (processorToUse),
      sampleSelector (processorToUse),
      font (ProductResources::createTextFont (17.08f)),
      pendingLoop (*this, 1, [this] (int, float value) {
          // pendingLoop has one slot, and parameterChanged always posts to slot 0, so the index is
          // ignored and the value is the loop position itself.
          waveformView.loopPosition = value;
          waveformView.repaint();
      })
{
    // Registered here and removed first in the destructor, so parameterChanged can only post while
    // the page is whole.
    parameters.addParameterListener (ParameterIDs::sampleLoop, this);

    setBubbleToTextOnly (knobLookAndFeel);
    // The knobs' values are not drawn from the middle of their arcs, unlike the Pitch fader below.
    knobLookAndFeel.centredSliders = false;
    knobLookAndFeel.applyColourPreset();

    // Pitch runs from -12 to +12: its value is drawn from the middle.
    setBubbleToTextOnly (faderLookAndFeel);
    faderLookAndFeel.centredSliders = true;
    faderLookAndFeel.applyColourPreset();

    waveformView.showOutline = true;
    waveformView.repaint();
    waveformView.showBackground = true;
    waveformView.repaint();

    // Pressing the view plays the preview note and then tells the owner, if a callback is set.
    waveformView.onMouseDown = [this] {
        processor.playPreviewNote();

        if (onPreviewNotePlayed != nullptr)
            onPreviewNotePlayed();
    };

    // Also when the preview note has ended by itself: the keyboard state ignores a note that
    // is not on.
    waveformView.onMouseUp = [this] { processor.stopPreviewNote(); };

    waveformView.onFileDropped = [this] (juce::File file) {
        if (onSampleChosen != nullptr)
            onSampleChosen (file.getFullPathName());
    };
    addAndMakeVisible (waveformView);
    // The view shows the current render from the start; later renders are handed over by the
    // editor.
    waveformView.setBuffer (processor.getRenderedSample());

    // The marker shows where the loop starts from the first paint, not from the first change.
    if (auto* loop = parameters.getRawParameterValue (ParameterIDs::sampleLoop))
        waveformView.loopPosition = loop->load();

    // A choice in the selector goes up the same way as a file dropped on the view, as a full path.
    sampleSelector.onSampleChosen = [this] (juce::String path) {
        if (onSampleChosen != nullptr)
            onSampleChosen (path);
    };
    addAndMakeVisible (sampleSelector);

    // The five percentage knobs share one look; Glide is set up on its own because it gets no unit
    // suffix.
    for (auto* knob : { &startKnob, &lengthKnob, &inKnob, &outKnob, &loopKnob })
        setUpKnob (controlFactory, *knob, &knobLookAndFeel, *this, "%", { 0, -20 }, {});

    // Glide's parameter writes its own unit.
    setUpKnob (controlFactory, glideKnob, &knobLookAndFeel, *this, {}, { 0, -20 }, {});
    // At exactly 0, Loop and Glide show "Off" in place of a number.
    loopKnob.setSpecialValueText (0.0f, "Off");
    glideKnob.setSpecialValueText (0.0f, "Off");

    setUpFader (pitchFader, &faderLookAndFeel, *this, " st");

    setUpProductLabel (*this, pitchLabel, "Pitch", font, 17.08f);
    setUpProductLabel (*this, startLabel, "Start", font, 17.08f);
    setUpProductLabel (*this, lengthLabel, "Length", font, 17.08f);
    setUpProductLabel (*this, inLabel, "In", font, 17.08f);
    setUpProductLabel (*this, outLabel, "Out", font, 17.08f);
    setUpProductLabel (*this, loopLabel, "Loop", font, 17.08f);
    setUpProductLabel (*this, glideLabel, "Glide", font, 17.08f);

    namespace ID = ParameterIDs;
    // Each attachment keeps its control and parameter in step both ways; the destructor resets
    // them all before the controls are touched.
    pitchAttachment = attachSlider (parameters, ID::samplePitch, pitchFader);
    startAttachment = attachSlider (parameters, ID::sampleStart, startKnob);
    lengthAttachment = attachSlider (parameters, ID::sampleLength, lengthKnob);
    inAttachment = attachSlider (parameters, ID::sampleIn, inKnob);
    outAttachment = attachSlider (parameters, ID::sampleOut, outKnob);
    loopAttachment = attachSlider (parameters, ID::sampleLoop, loopKnob);
    glideAttachment = attachSlider (parameters, ID::sampleGlide, glideKnob);

    // clang-format off
    knobLabels = { { &pitchFader, &pitchLabel }, { &startKnob, &startLabel }, { &lengthKnob, &lengthLabel }, { &inKnob, &inLabel },
                   { &outKnob, &outLabel },      { &loopKnob, &loopLabel },   { &glideKnob, &glideLabel } };
    // clang-format on
}

RemakeSampleComponent::~RemakeSampleComponent()
{
    // First: no change of the loop reaches a page on its way out.
    parameters.removeParameterListener (ParameterIDs::sampleLoop, this);

    // The bindings go before the controls they bind, the looks are let go before they go.
    pitchAttachment.reset();
    startAttachment.reset();
    lengthAttachment.reset();
    inAttachment.reset();
    outAttachment.reset();
    loopAttachment.reset();
    glideAttachment.reset();

    // Both look-and-feels are members declared after the sliders, so they are destroyed before
    // them; each slider's pointers to them are cleared first.
    for (auto* slider : { &pitchFader, &startKnob, &lengthKnob, &inKnob, &outKnob, &loopKnob, &glideKnob })
    {
        slider->setLookAndFeel (nullptr);
        slider->setValueEditorLookAndFeel (nullptr);
    }
}

void RemakeSampleComponent::parameterChanged (const juce::String& parameterID, float newValue)
{
    // This may run off the message thread, so it only posts the value; the marker is moved later
    // by pendingLoop's callback.
    if (parameterID == ParameterIDs::sampleLoop)
        pendingLoop.post (0, newValue);
}

void RemakeSampleComponent::mouseEnter (const juce::MouseEvent& e)
{
    // true swaps the hovered control's label on entry; the false call in mouseExit swaps it back.
    swapLabelOnHover (knobLabels, e, true);
}

void RemakeSampleComponent::mouseExit (const juce::MouseEvent& e)
{
    swapLabelOnHover (knobLabels, e, false);
}

// The view and fader come first, because the pitch label and the selector are placed from their
// bounds.
void RemakeSampleComponent::resized()
{
    setScaledBounds (waveformView, 482.0f, 49.0f, 605.0f, 121.0f);
    setScaledBounds (pitchFader, 415.0f, 50.0f, 78.0f, 170.0f);

    // clang-format off
    const std::pair<VDQSlider*, VDQLabel*> knobs[] = { { &startKnob, &startLabel }, { &lengthKnob, &lengthLabel }, { &inKnob, &inLabel },
                                                       { &outKnob, &outLabel },     { &loopKnob, &loopLabel },     { &glideKnob, &glideLabel } };
    // clang-format on
    auto x = 510.0f;

    for (const auto& [knob, label] : knobs)
    {
        // Six 60-wide knobs, 100 apart, start at x 510: 510, 610, 710, 810, 910, 1010, all at y
        // 181.
        setScaledBounds (*knob, x, 181.0f, 60.0f, 60.0f);
        placeLabelUnder (*this, *knob, *label, 20.0f);
        x += 100.0f;
    }

    const auto fader = pitchFader.getBounds();
    // The pitch label is widened by 10 on each side of the fader and takes startLabel's y. This
    // needs the loop above to have placed startLabel first.
    setScaledBounds (pitchLabel, (float) fader.getX() - 10.0f, (float) startLabel.getY(), (float) fader.getWidth() + 20.0f, 25.0f);

    const auto view = waveformView.getBounds();
    // The selector is 180 wide, centred on the view, and 32 above the view's bottom, so it sits
    // over the view's lower edge.
    setScaledBounds (sampleSelector, (float) (view.getX() + (view.getWidth() - 180) / 2), (float) (view.getBottom() - 32), 180.0f, 30.0f);
}

} // namespace halvorand::gui
