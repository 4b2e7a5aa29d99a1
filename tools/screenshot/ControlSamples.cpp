/*
 * Builds a sheet of framework and product controls for a screenshot, plus a grid of overlays. The
 * ControlSamples constructor places knobs, faders, value bubbles, text, arrow and image buttons,
 * the tempo box and the preset bar at fixed pixel positions, each with a caption under it. addKnob
 * creates every slider, keeps it in sliders and returns a reference so the constructor can adjust
 * it further, while buttons owns the buttons. OverlaySamples lays the four overlays out in a two
 * by two grid of editor-sized cells and paints the product's face under each one.
 */
#include "ControlSamples.h"

#include "editor/look/ProductResources.h"
#include "editor/pages/EditPageControls.h"

namespace brolk::screenshot
{
namespace
{
// Every row's y position is derived from this offset, including buttonTop, arrowTop and barTop, so
// changing it moves all the controls together.
constexpr int top = 48;
} // namespace

//==============================================================================
ControlSamples::ControlSamples()
    : SampleSheet ("Framework controls", 760, 700)
{
    halvorand::gui::setBubbleToTextOnly (productLook);
    productLook.applyColourPreset();
    // The faders get their own instance of the product look, so the fader colours set below leave
    // the knobs drawn with productLook unchanged.
    halvorand::gui::setBubbleToTextOnly (faderLook);
    faderLook.applyColourPreset();
    faderLook.setColour (juce::Slider::backgroundColourId, juce::Colour (0xff32343b));
    faderLook.setColour (juce::Slider::trackColourId, juce::Colour (0xffff8080));
    faderLook.setColour (juce::Slider::thumbColourId, juce::Colour (0xffff8080));

    // Knobs at 0, 50 and 100 %: the framework's look (no filmstrip: JUCE's knob) and the
    // product's.
    const double values[] = { 0.0, 0.5, 1.0 };
    const char* texts[] = { "0 %", "50 %", "100 %" };

    for (int i = 0; i < 3; ++i)
    {
        // Each caption is 10 px further left and 20 px wider than its knob so that the two share a
        // centre. For example, knob 34..114 and caption 24..124 are both centred on x = 74.
        addKnob (frameworkLook, juce::Slider::RotaryVerticalDrag, values[i], { 34 + i * 110, top + 16, 80, 80 });
        caption ({ 24 + i * 110, top + 100, 100, 20 }, texts[i]);
        addKnob (productLook, juce::Slider::RotaryVerticalDrag, values[i], { 414 + i * 110, top + 16, 80, 80 });
        caption ({ 404 + i * 110, top + 100, 100, 20 }, texts[i]);
    }

    caption ({ 24, top + 122, 320, 20 }, "framework look");
    caption ({ 404, top + 122, 320, 20 }, "product look");

    // Product faders at 0, 50 and 100 %.
    for (int i = 0; i < 3; ++i)
    {
        // The faders follow the same rule at a 70 px step: fader 44..84 and caption 24..104 share
        // the centre x = 64. The thumb is then made as wide as the fader.
        auto& fader = addKnob (faderLook, juce::Slider::LinearVertical, values[i], { 44 + i * 70, top + 170, 40, 150 });
        fader.thumbWidth = 40;
        caption ({ 24 + i * 70, top + 324, 80, 20 }, texts[i]);
    }

    caption ({ 24, top + 346, 220, 20 }, "product faders");

    // Value bubbles as the sliders show them: the framework's boxed bubble above the knob,
    // the product's bare text below it (here the special text of the value 0).
    auto& boxed = addKnob (frameworkLook, juce::Slider::RotaryVerticalDrag, 0.62, { 320, top + 215, 80, 80 });
    // These lines replace the 0..1 range and the 0.62 value that addKnob set. The range becomes 20
    // Hz to 20 kHz, skewed so that 1000 Hz sits at mid-travel, and 440 Hz is shown.
    boxed.setRange (20.0, 20000.0, 1.0);
    boxed.setSkewFactorFromMidPoint (1000.0);
    boxed.setValue (440.0, juce::dontSendNotification);
    boxed.setTextValueSuffix (" Hz");
    // The bubble is opened directly with showValuePopup, so it appears without any mouse gesture.
    // The sheet is given as its popupParent.
    boxed.popupEnabled = true;
    boxed.popupParent = this;
    boxed.showValuePopup();
    caption ({ 290, top + 324, 140, 20 }, "framework bubble");

    auto& bare = addKnob (productLook, juce::Slider::RotaryVerticalDrag, 0.0, { 520, top + 170, 80, 80 });
    // The value 0 is displayed as "Off", and the knob starts at 0, so its bubble shows that
    // special text.
    bare.setSpecialValueText (0.0f, "Off");
    bare.popupEnabled = true;
    bare.popupParent = this;
    // The bubble is placed below the knob and then moved 20 px up by the offset.
    bare.popupPlacement = juce::BubbleComponent::below;
    bare.popupOffset = { 0, -20 };
    bare.showValuePopup();
    caption ({ 490, top + 324, 140, 20 }, "product bubble");

    // Text buttons in their states.
    const auto buttonTop = top + 380;
    // The text buttons use all five entries. The arrow rows use only the first three and
    // "disabled".
    const char* states[] = { "normal", "over", "down", "on", "disabled" };

    for (int i = 0; i < 5; ++i)
    {
        auto button = std::make_unique<VDQTextButton> ("Open Manual");
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff000000));
        button->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffc0c0c0));
        button->setBounds (24 + i * 144, buttonTop, 130, 44);
        addAndMakeVisible (*button);

        // Button states are forced directly rather than produced by mouse events. Index 0 stays as
        // it is built, which is the "normal" sample.
        if (i == 1)
            button->setState (juce::Button::buttonOver);
        else if (i == 2)
            button->setState (juce::Button::buttonDown);
        else if (i == 3)
            button->setToggleState (true, juce::dontSendNotification);
        else if (i == 4)
            button->setEnabled (false);

        caption ({ 24 + i * 144, buttonTop + 48, 130, 20 }, states[i]);
        buttons.push_back (std::move (button));
    }

    // Arrow buttons: chevrons and triangles, each state of the chevron pair.
    const auto arrowTop = buttonTop + 90;
    // In this lambda, state 0..3 means normal, over, down and disabled, and edges goes to
    // setConnectedEdges. Each arrow is kept in buttons alongside the text buttons.
    auto addArrow = [this] (const char* name, bool right, int shape, juce::Rectangle<int> bounds, int state, int edges) {
        auto arrow = std::make_unique<VDQArrowButton> (name, right, 0xffffffff, shape);
        arrow->setBounds (bounds);
        arrow->setConnectedEdges (edges);
        addAndMakeVisible (*arrow);

        if (state == 1)
            arrow->setState (juce::Button::buttonOver);
        else if (state == 2)
            arrow->setState (juce::Button::buttonDown);
        else if (state == 3)
            arrow->setEnabled (false);

        buttons.push_back (std::move (arrow));
    };

    for (int i = 0; i < 4; ++i)
    {
        // Each chevron pair sits 2 px apart (24..64 and 66..106), with the facing edges connected.
        addArrow ("previous", false, 0, { 24 + i * 110, arrowTop, 40, 56 }, i, juce::Button::ConnectedOnRight);
        addArrow ("next", true, 0, { 66 + i * 110, arrowTop, 40, 56 }, i, juce::Button::ConnectedOnLeft);
        // The arrows' state 3 is "disabled", which is entry 4 of states, so the captions read
        // normal, over, down, disabled.
        caption ({ 14 + i * 110, arrowTop + 58, 102, 20 }, states[i == 3 ? 4 : i]);
    }

    // The triangles are shown only in the normal state, with no connected edges.
    addArrow ("previous", false, 1, { 474, arrowTop, 40, 56 }, 0, 0);
    addArrow ("next", true, 1, { 520, arrowTop, 40, 56 }, 0, 0);
    caption ({ 454, arrowTop + 58, 126, 20 }, "triangles");

    // Image buttons with the product's icons.
    const char* icons[] = { "expand_icon.png", "question_icon.png" };

    for (int i = 0; i < 2; ++i)
    {
        auto image = halvorand::gui::ProductResources::getImage (icons[i]);
        auto button = std::make_unique<VDQImageButton>();
        // The same image is given for all three button images, so the icon does not change with
        // the button's state.
        button->setButtonImages (*this, image, image, image);
        button->setBounds (610 + i * 50, arrowTop + 15, 26, 26);
        buttons.push_back (std::move (button));
    }

    caption ({ 590, arrowTop + 58, 130, 20 }, "image buttons");

    // The tempo box and the framework's preset bar.
    const auto barTop = arrowTop + 92;
    tempoBox.setBounds (24, barTop - 17, 120, 60);
    addAndMakeVisible (tempoBox);
    caption ({ 14, barTop + 40, 80, 20 }, "tempo box");

    presetBar.setBounds (200, barTop, 470, 56);
    presetBar.setPresetName ("808 - Halves");
    addAndMakeVisible (presetBar);
    caption ({ 200, barTop + 58, 470, 20 }, "framework preset bar");
}

// The sliders point at the look members through addKnob's setUp call. Each slider's look is
// cleared here, before any member is destroyed.
ControlSamples::~ControlSamples()
{
    for (auto& slider : sliders)
        slider->setLookAndFeel (nullptr);
}

VDQSlider& ControlSamples::addKnob (juce::LookAndFeel& look, juce::Slider::SliderStyle style, double value, juce::Rectangle<int> bounds)
{
    auto slider = std::make_unique<VDQSlider>();
    VDQSlider::setUp (*slider, this, &look, style);
    // JUCE's own popup display is turned off for every knob. The two bubble samples use
    // popupEnabled and showValuePopup instead.
    slider->setPopupDisplayEnabled (false, false, nullptr, 2000);
    slider->setSliderSnapsToMousePosition (false);
    slider->setRange (0.0, 1.0);
    slider->setValue (value, juce::dontSendNotification);
    slider->setBounds (bounds);
    sliders.push_back (std::move (slider));
    // The returned reference stays valid when later knobs are added, because each slider lives on
    // the heap and only its unique_ptr moves inside the vector.
    return *sliders.back();
}

//==============================================================================
OverlaySamples::OverlaySamples (bool expanded)
    : face (halvorand::gui::ProductResources::getImage ("bg_main.png")),
      cellWidth (expanded ? 1200 : 900),
      cellHeight (expanded ? 1003 : 700)
{
    about.format = "VST3";
    about.manualButton.setVisible (true); // as it shows once the manual is installed
    midiLearn.showDetected ("Note", 60, "C3");
    // The timer is stopped right after showDetected, so the learn overlay keeps the detected-note
    // state it just entered.
    midiLearn.stopTimer();

    juce::Component* overlays[] = { &about, &inputCalibration, &midiMappings, &midiLearn };

    for (int i = 0; i < 4; ++i)
    {
        // i % 2 picks the column and i / 2 the row: about is top left, input calibration top
        // right, MIDI mappings bottom left and MIDI learn bottom right. In the compact size the
        // whole component is 1800 x 1400.
        overlays[i]->setBounds ((i % 2) * cellWidth, (i / 2) * cellHeight, cellWidth, cellHeight);
        addAndMakeVisible (*overlays[i]);
    }

    setSize (2 * cellWidth, 2 * cellHeight);
    // paint fills every cell, so the component can be declared opaque.
    setOpaque (true);
}

OverlaySamples::~OverlaySamples() = default;

void OverlaySamples::paint (juce::Graphics& g)
{
    // The product's face under each overlay, as in the editor's content area; the expanded
    // area below the face is the edit panel's dark ground.
    for (int i = 0; i < 4; ++i)
    {
        const juce::Rectangle<int> cell ((i % 2) * cellWidth, (i / 2) * cellHeight, cellWidth, cellHeight);
        // The dark ground is drawn first. The face is then drawn at its own pixel size from the
        // cell's top-left corner, so wherever it does not reach, as in a taller expanded cell, the
        // ground shows. Without a valid image only the ground is painted.
        g.setColour (juce::Colour (0xff232429));
        g.fillRect (cell);

        if (face.isValid())
            VDQ::drawImageWithin (g, face, cell.withSize (face.getWidth(), face.getHeight()).toFloat());
    }
}

} // namespace brolk::screenshot
