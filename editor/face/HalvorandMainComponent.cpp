/*
 * Builds and lays out the main face: four large arc knobs, four small knobs, the output view, the
 * sample selector, the speaker, the logos, the buttons and the preset bar. The faceKnobs table
 * drives the knob set-up, the labels, the parameter bindings and the pairs used for the hover
 * label swap, and a static_assert ties its length to numKnobs. The constructor styles the looks
 * first, then sets up the large knobs, then the small ones, then the labels, buttons, preset bar,
 * bindings and picture caches, and finally listens to the keyboard state. The destructor undoes
 * this in reverse: it stops listening, drops the bindings, then clears the looks. resized places
 * every part in design units through setScaledBounds, and some parts are placed from parts set
 * just before them.
 */
#include "HalvorandMainComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "framework/gui/DevicePicture.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"

namespace halvorand::gui
{

namespace
{
/** Where a large knob takes the mouse (margins of its bounds) and where its bubble shows. */
struct ArcHitArea
{
    // Copied unchanged into the knob's hitLeft, hitRight, hitTop and hitBottom by the constructor.
    int left, right, top, bottom;
    // A juce::BubbleComponent position, with the bubble's offset and text justification, copied
    // into the knob's popup fields.
    int placement;
    juce::Point<int> offset;
    int justification;
};

/** One knob of the face, with its label and its parameter. */
struct FaceKnob
{
    // Pointers to members, so that one static table serves the face object; each is reached
    // through this->* in the constructor and the destructor.
    VDQSlider HalvorandMainComponent::*knob;
    VDQLabel HalvorandMainComponent::*label;
    // Points at the ID constant rather than copying it; dereferenced only when the binding is
    // made.
    const juce::String* parameterID;
    const char* labelText;
    float labelHeight;
    const char* suffix;

    /** A large knob's look and hit area; a small knob has no look here and its bubble offset. */
    RemakeArcSliderLookAndFeel HalvorandMainComponent::*arcLook;
    ArcHitArea arc;
    juce::Point<int> bubbleOffset;
};

using Face = HalvorandMainComponent;
namespace ID = ParameterIDs;

// The set-up, the bindings and the label swap all follow this table. The bindings and the
// label swap take its order; the large knobs are set up before the small ones, so that the
// small ones lie in front.
// clang-format off
const FaceKnob faceKnobs[] = {
    { &Face::metalKnob,  &Face::metalLabel,  &ID::metal,         "Metal",  17.08f, "%",   nullptr,              {}, { 0, -20 } },
    { &Face::heatKnob,   &Face::heatLabel,   &ID::drive,         "Heat",   17.08f, "%",   nullptr,              {}, { 0, -20 } },
    { &Face::pushKnob,   &Face::pushLabel,   &ID::push,          "Push",   17.08f, "%",   nullptr,              {}, { 0, -20 } },
    { &Face::gainKnob,   &Face::gainLabel,   &ID::level,         "Gain",   14.64f, " dB", nullptr,              {}, { 0, -10 } },
    { &Face::shapeKnob,  &Face::shapeLabel,  &ID::envelopeShape, "Shape",  17.08f, "%",   &Face::arcLookAndFeel1,
      { 1, -600, 100, -400, juce::BubbleComponent::right, { -810, -65 }, juce::Justification::centredLeft },  {} },
    { &Face::widthKnob,  &Face::widthLabel,  &ID::widthWidth,    "Width",  17.08f, "%",   &Face::arcLookAndFeel2,
      { 601, 1, 100, -400, juce::BubbleComponent::left, { 805, -65 }, juce::Justification::centredRight },   {} },
    { &Face::filterKnob, &Face::filterLabel, &ID::filterCutoff,  "Filter", 17.08f, "",    &Face::arcLookAndFeel3,
      { 1, -600, 400, 1, juce::BubbleComponent::right, { -810, 60 }, juce::Justification::centredLeft },      {} },
    { &Face::noiseKnob,  &Face::noiseLabel,  &ID::noiseAmount,   "Noise",  17.08f, "%",   &Face::arcLookAndFeel4,
      { 601, 1, 400, 1, juce::BubbleComponent::left, { 805, 60 }, juce::Justification::centredRight },       {} },
};
// clang-format on

static_assert (std::size (faceKnobs) == HalvorandMainComponent::numKnobs);
} // namespace

HalvorandMainComponent::HalvorandMainComponent (juce::AudioProcessorValueTreeState& parameterTree,
                                                VDQAudioProcessorEditorBase::ControlFactory& factory,
                                                VornalisHalvorandAudioProcessor& processorToUse)
    : parameters (parameterTree),
      controlFactory (factory),
      processor (processorToUse),
      keyboardState (processorToUse.keyboardState),
      font (ProductResources::createTextFont (17.08f)),
      presetBar (processorToUse.getPresetManager()),
      sampleSelector (processorToUse)
{
    // Every look used by the knobs gets the text-only bubble before any knob is set up with it.
    for (auto* look : std::initializer_list<VDQLookAndFeel*> { &knobLookAndFeel, &arcLookAndFeel1, &arcLookAndFeel2, &arcLookAndFeel3,
                                                               &arcLookAndFeel4 })
        setBubbleToTextOnly (*look);

    knobLookAndFeel.applyColourPreset();
    // The four orientations follow the table's large rows: shape 0, width 1, filter 2, noise 3.
    arcLookAndFeel1.orientation = 0;
    arcLookAndFeel2.orientation = 1;
    arcLookAndFeel3.orientation = 2;
    arcLookAndFeel4.orientation = 3;
    // Only the first two arc looks, those of shape and width, get centred set.
    arcLookAndFeel1.centred = 1.0f;
    arcLookAndFeel2.centred = 1.0f;
    editLookAndFeel.rebuildGlows (false, juce::Colour (0xffff0000));
    editLookAndFeel.buttonFontHeight = 17.08f;

    background.setPicture ("bg_main.png");
    addAndMakeVisible (background);

    makerLogo = ProductResources::getDrawable ("vornalis_logo.svg");
    productLogo = ProductResources::getDrawable ("brolk_logo.svg");

    // A drawing that failed to load stays null and is neither shown nor placed.
    for (auto* logo : { makerLogo.get(), productLogo.get() })
        if (logo != nullptr)
            addAndMakeVisible (logo);

    // The speaker lies on the opaque middle of the face picture: it paints that part of the
    // face (and the wordmark over it) itself, so that its frames need nothing behind them.
    addAndMakeVisible (speaker);
    speaker.setPaintsWhatLiesBehind (true);

    // The large knobs: each covers most of the face and draws its arc in one quarter of it,
    // where its hit area lies.
    for (const auto& row : faceKnobs)
    {
        // Small knobs are set up in the next loop, after this one, so that they lie in front of
        // the large ones.
        if (row.arcLook == nullptr)
            continue;

        auto& knob = this->*row.knob;
        setUpArcKnob (knob, this->*row.arcLook, row.suffix);
        knob.customHitArea = true;
        knob.hitLeft = row.arc.left;
        knob.hitRight = row.arc.right;
        knob.hitTop = row.arc.top;
        knob.hitBottom = row.arc.bottom;
        knob.popupPlacement = row.arc.placement;
        // Written after setUpArcKnob, so these values replace the right placement that it sets.
        knob.popupOffset = row.arc.offset;
        knob.popupJustification = row.arc.justification;
    }

    // Small knobs use the shared knobLookAndFeel and the row's bubbleOffset, for example (0, -20)
    // for Metal and (0, -10) for Gain.
    for (const auto& row : faceKnobs)
        if (row.arcLook == nullptr)
            setUpKnob (controlFactory, this->*row.knob, &knobLookAndFeel, *this, row.suffix, row.bubbleOffset, {});

    setUpProductTextButton (*this, editButton, "EDIT", &editLookAndFeel);
    editButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff484a54));
    editButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff484a54));
    editButton.onClick = [this] {
        // The callback is checked at each click, so it may be assigned after construction, or
        // never.
        if (onToggleExpanded != nullptr)
            onToggleExpanded();
    };

    outputView.showLoopMarker = false;
    outputView.showOutline = false;
    outputView.squareStyle = true;
    outputView.showBackground = true;
    // Repainted so that the style flags set above take effect.
    outputView.repaint();
    // Pressing plays the preview note and triggers the speaker; releasing stops the note, so each
    // press is paired with a stop.
    outputView.onMouseDown = [this] {
        processor.playPreviewNote();
        speaker.trigger();
    };
    outputView.onMouseUp = [this] { processor.stopPreviewNote(); };
    // A dropped file takes the same onSampleChosen route as a choice in the sample selector, as a
    // full path.
    outputView.onFileDropped = [this] (juce::File file) {
        if (onSampleChosen != nullptr)
            onSampleChosen (file.getFullPathName());
    };
    addAndMakeVisible (outputView);
    outputView.setBuffer (processor.getRenderedSample());

    sampleSelector.onSampleChosen = [this] (juce::String path) {
        if (onSampleChosen != nullptr)
            onSampleChosen (path);
    };
    addAndMakeVisible (sampleSelector);

    // Labels take the table's text and height; only Gain uses 14.64 instead of 17.08.
    for (const auto& row : faceKnobs)
        setUpProductLabel (*this, this->*row.label, row.labelText, font, row.labelHeight);

    resizeButton.setPicture (*this, "expand_icon.png");
    // Lets the face's mouseEnter and mouseExit also receive this button's mouse events.
    resizeButton.addMouseListener (this, false);
    resizeButton.setDescription ("Resizes the plugin's GUI window.");
    resizeButton.onClick = [this] {
        if (onResizeButtonClicked != nullptr)
            onResizeButtonClicked();
    };

    infoButton.setPicture (*this, "question_icon.png");
    infoButton.setDescription ("Access the plugin's manual.");
    infoButton.onClick = [this] {
        if (onInfoButtonClicked != nullptr)
            onInfoButtonClicked (&infoButton);
    };

    const juce::Colour white (0xffffffff);
    setUpSvgButton (saveButton, ProductResources::getText ("save_icon.svg"), white, white);
    showPictureOnClearBackground (saveButton);
    saveButton.addMouseListener (this, false);
    saveButton.setDescription ("...");
    saveButton.onClick = [this] { presetBar.showSaveMenu (&saveButton, (float) VornalisPresetMenuComponent::saveMenuMinimumWidth); };
    addAndMakeVisible (saveButton);

    setUpPresetBar();

    // attachments[i] and knobLabels follow the table's order, so the i-th binding belongs to the
    // i-th row.
    for (size_t i = 0; i < std::size (faceKnobs); ++i)
    {
        const auto& row = faceKnobs[i];
        attachments[i] = attachSlider (parameters, *row.parameterID, this->*row.knob);
        knobLabels.push_back ({ &(this->*row.knob), &(this->*row.label) });
    }

    // What lies over and under the speaker stays still while its rings move 30 times a second:
    // each part is painted once into a picture of device pixels and copied in every frame,
    // until it changes (a knob turned or hovered, a sample drawn, a file dragged over).
    for (auto* still : std::initializer_list<juce::Component*> { &background, productLogo.get(), &shapeKnob, &widthKnob, &filterKnob,
                                                                 &noiseKnob, &pushKnob, &heatKnob, &metalKnob, &pushLabel, &heatLabel,
                                                                 &metalLabel, &outputView, &sampleSelector })
        if (still != nullptr)
            still->setCachedComponentImage (new VDQ::DevicePixelCache (*still));

    // Every note-on then triggers the speaker through handleNoteOn; this is undone first in the
    // destructor.
    keyboardState.addListener (this);
}

HalvorandMainComponent::~HalvorandMainComponent()
{
    // Removed first, so that no note-on reaches the face while its parts are being torn down.
    keyboardState.removeListener (this);

    // The bindings go before the knobs they bind.
    for (auto& attachment : attachments)
        attachment.reset();

    // Each knob, and then the edit button, drops its look, so that none still uses one of the
    // face's look objects when those are destroyed.
    for (const auto& row : faceKnobs)
        (this->*row.knob).setLookAndFeel (nullptr);

    editButton.setLookAndFeel (nullptr);
}

void HalvorandMainComponent::setUpArcKnob (VDQSlider& knob, RemakeArcSliderLookAndFeel& look, const juce::String& suffix)
{
    // Dragged vertically; the drag sensitivity below sets how many pixels of drag cover the whole
    // range.
    VDQSlider::setUp (knob, this, &look, juce::Slider::LinearVertical);
    knob.addMouseListener (this, false);
    knob.setTextValueSuffix (suffix);
    knob.setDescription ({});
    knob.popupPlacement = juce::BubbleComponent::right;
    // JUCE's value popup is switched off; the bubble is governed by popupEnabled, popupParent and
    // the placement fields.
    knob.setPopupDisplayEnabled (false, false, nullptr, 2000);
    knob.popupParent = this;
    knob.popupEnabled = true;
    knob.setValueEditorStyle (120, 50, 32.0f, juce::Justification::centred);
    // A click does not jump the value to the mouse, so a large knob only changes when it is
    // dragged.
    knob.setSliderSnapsToMousePosition (false);
    knob.thumbWidth = 97;
    knob.thumbHeight = 206;
    knob.setMouseDragSensitivity (250);
    knob.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff6a6d78));
    // A double-click resets the value instead of opening the value editor.
    knob.doubleClickEditsValue = false;
    knob.doubleClickResets = true;
}

void HalvorandMainComponent::setUpPresetBar()
{
    // The arrows at their own size in the middle of their 75 x 34 ends of the bar, on a clear
    // background.
    const auto setArrow = [] (juce::DrawableButton& button, const juce::String& picture) {
        // A drawing that fails to load leaves the button as it was.
        const auto drawable = ProductResources::getDrawable (picture);

        if (drawable == nullptr)
            return;

        // doNotResize keeps the arrow at its own size, centred in a 75 x 34 box.
        drawable->setTransformToFit ({ 0.0f, 0.0f, 75.0f, 34.0f }, juce::RectanglePlacement::centred | juce::RectanglePlacement::doNotResize);
        // One drawing serves normal, hover and pressed, so the arrow does not change on hover;
        // JUCE's setImages keeps copies, so the local drawing can go.
        button.setImages (drawable.get(), drawable.get(), drawable.get());
        showPictureOnClearBackground (button);
    };

    setArrow (presetBar.previousPresetButton, "preset_previous.svg");
    setArrow (presetBar.nextPresetButton, "preset_next.svg");

    // A changed preset looks like an unchanged one.
    presetBar.setNameFonts (font.withHeight (19.52f), font.withHeight (19.52f));
    // Laid out again now that its fonts have changed.
    presetBar.resized();
    presetBar.nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdbdcde));

    // Clicking the preset name does what the EDIT button does.
    presetBar.onPresetNameClicked = [this] {
        if (onToggleExpanded != nullptr)
            onToggleExpanded();
    };

    addAndMakeVisible (presetBar);
}

void HalvorandMainComponent::handleNoteOn (juce::MidiKeyboardState*, int, int, float)
{
    // Any note-on triggers the speaker, whatever its channel, note or velocity.
    speaker.trigger();
}

void HalvorandMainComponent::mouseEnter (const juce::MouseEvent& e)
{
    // With Shift held, entering or leaving the metal knob skips the swap, so its label stays as it
    // is. Entering with Shift and leaving without it still runs only the exit swap.
    if (e.eventComponent == &metalKnob && e.mods.isShiftDown())
        return;

    swapLabelOnHover (knobLabels, e, true);
}

void HalvorandMainComponent::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &metalKnob && e.mods.isShiftDown())
        return;

    swapLabelOnHover (knobLabels, e, false);
}

void HalvorandMainComponent::resized()
{
    // Used to centre parts horizontally: on a 900-wide face the output view starts at 450 - 135 =
    // 315.
    const auto w = (float) getWidth();

    // The background is placed at the size of its own picture.
    setScaledBounds (background, 0.0f, 0.0f, (float) background.getImage().getWidth(), (float) background.getImage().getHeight());

    // The wordmarks are vector drawings at their design size: sharp at every scale.
    const auto placeLogo = [] (juce::Drawable* logo, float x, float y) {
        if (logo == nullptr)
            return;

        const auto bounds = logo->getDrawableBounds();
        // Fitted into a box of the drawing's own size, so the logo is moved but not scaled.
        logo->setTransformToFit ({ x, y, bounds.getWidth(), bounds.getHeight() }, juce::RectanglePlacement::stretchToFit);
    };

    placeLogo (makerLogo.get(), 405.0f, 15.0f);
    placeLogo (productLogo.get(), 358.0f, 39.0f);

    setScaledBounds (outputView, w * 0.5f - 135.0f, 190.0f, 270.0f, 270.0f);
    // Placed from the output view's bottom, so the output view must be placed first.
    setScaledBounds (sampleSelector, w * 0.5f - 90.0f, (float) (outputView.getBottom() - 60), 180.0f, 30.0f);
    setScaledBounds (speaker, w * 0.5f - 275.0f, 50.0f, 550.0f, 550.0f);
    setScaledBounds (saveButton, 250.0f, 650.0f, 15.0f, 15.0f);
    setScaledBounds (infoButton, 15.0f, 10.0f, (float) infoButton.imageWidth, (float) infoButton.imageHeight);
    setScaledBounds (resizeButton, 52.0f, 10.0f, (float) resizeButton.imageWidth, (float) resizeButton.imageHeight);

    // The scale box is optional and is placed only when it exists.
    if (scaleBox != nullptr)
        setScaledBounds (*scaleBox, 87, 18, 200, 24);

    // Shape and width share one large box, and filter and noise share a slightly different one;
    // each knob draws in its own quarter.
    for (auto* knob : { &shapeKnob, &widthKnob })
        setScaledBounds (*knob, 65.0f, -43.0f, 781.0f, 792.0f);

    for (auto* knob : { &filterKnob, &noiseKnob })
        setScaledBounds (*knob, 62.0f, -46.0f, 787.0f, 782.0f);

    setScaledBounds (shapeLabel, -5.0f, 265.0f, 150.0f, 50.0f);
    setScaledBounds (widthLabel, 765.0f, 265.0f, 150.0f, 50.0f);
    setScaledBounds (filterLabel, -5.0f, 380.0f, 150.0f, 50.0f);
    setScaledBounds (noiseLabel, 765.0f, 380.0f, 150.0f, 50.0f);

    setScaledBounds (gainKnob, 844.0f, 31.0f, 40.0f, 40.0f);
    const auto gain = gainKnob.getBounds();
    // The gain label is 20 wider than the knob on each side and starts 1 above the knob's bottom,
    // so gainKnob must be placed first.
    setScaledBounds (gainLabel, (float) gain.getX() - 20.0f, (float) gain.getBottom() - 1.0f, (float) gain.getWidth() + 40.0f, 25.0f);

    setScaledBounds (heatKnob, w * 0.5f - 30.0f, 549.0f, 60.0f, 60.0f);
    const auto heat = heatKnob.getBounds();
    // Metal sits 60 + 10 to the left of heat and push sits 10 to its right, leaving gaps of 10
    // around the centred heat knob.
    setScaledBounds (metalKnob, (float) (heat.getX() - 60 - 10), 549.0f, 60.0f, 60.0f);
    setScaledBounds (pushKnob, (float) (heat.getRight() + 10), 549.0f, 60.0f, 60.0f);

    for (const auto& [knob, label] : { std::pair<VDQSlider*, VDQLabel*> { &pushKnob, &pushLabel }, { &heatKnob, &heatLabel }, { &metalKnob, &metalLabel } })
    {
        // Each small-knob label is placed under its knob, so the knobs must be placed first.
        placeLabelUnder (*this, *knob, *label, 20.0f);
    }

    setScaledBounds (editButton, 765.0f, 627.0f, 130.0f, 59.5f);
    // The preset bar is centred by its design width; the integer division drops a half pixel when
    // the difference is odd.
    setScaledBounds (presetBar, (float) ((getWidth() - RemakePresetMenuComponent::designWidth) / 2), 640.0f,
                     (float) RemakePresetMenuComponent::designWidth, (float) RemakePresetMenuComponent::designHeight);
}

} // namespace halvorand::gui
