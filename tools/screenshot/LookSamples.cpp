/*
 * Builds the sheets of sample controls that show the product's looks, plus one page holding them
 * all. SampleSheet paints a dark panel, a title and the captions that each derived constructor
 * records through caption(). Most sheets make real sliders and buttons as children, each with a
 * look object held as a member. ShadowSamples and MenuSamples instead draw straight into the
 * Graphics in paint(), after the base class has painted the panel. AllSamples then places the
 * finished sheets in two columns.
 */
#include "LookSamples.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "editor/pages/EditPageControls.h"

#include <cmath>

namespace brolk::screenshot
{
namespace
{
// The sheets' palette: the two ends of the panel gradient, the rim line, title and caption text,
// and the red and pink used for glows and values.
const juce::Colour panelTop { 0xff2b2d34 };
const juce::Colour panelBottom { 0xff232429 };
const juce::Colour rim { 0xff484a54 };
const juce::Colour lightText { 0xffdbdcde };
const juce::Colour greyText { 0xff6a6d78 };
const juce::Colour red { 0xffff0000 };
const juce::Colour pink { 0xffff8080 };

// Height of the band kept for the title. The title is drawn from y 12 to 40, so sample positions
// below are written as titleHeight plus an offset.
constexpr int titleHeight = 48;

// The value is set without a notification, so no listener fires while a sheet is built. The parent
// keeps only a child reference: the caller owns the slider through the returned pointer and must
// keep it alive while the parent shows it.
std::unique_ptr<juce::Slider> makeSlider (juce::Component& parent, juce::LookAndFeel& look, juce::Slider::SliderStyle style,
                                          double value, juce::Rectangle<int> bounds)
{
    auto slider = std::make_unique<juce::Slider> (style, juce::Slider::NoTextBox);
    slider->setLookAndFeel (&look);
    slider->setRange (0.0, 1.0);
    slider->setValue (value, juce::dontSendNotification);
    slider->setBounds (bounds);
    parent.addAndMakeVisible (*slider);
    return slider;
}

/** A value bubble as the framework's slider shows one: its text in the look's popup font. */
class ValueBubble : public juce::BubbleComponent
{
public:
    ValueBubble (const juce::String& textToShow, const juce::Font& fontToUse)
        : text (textToShow), font (fontToUse)
    {
        // Keeps the bubble above the knob it is placed over.
        setAlwaysOnTop (true);
    }

    // Width is the text's width rounded up plus 18 pixels, and height is 1.6 font heights,
    // truncated. Example: text 40.2 pixels wide in a 14-pixel font gives 59 by 22.
    void getContentSize (int& width, int& height) override
    {
        width = (int) std::ceil (font.getStringWidthFloat (text)) + 18;
        height = (int) (font.getHeight() * 1.6f);
    }

    void paintContent (juce::Graphics& g, int width, int height) override
    {
        // The colour comes from findColour, so the look set on the bubble decides it. The text is
        // fitted into one centred line.
        g.setColour (findColour (juce::TooltipWindow::textColourId));
        g.setFont (font);
        g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 1);
    }

private:
    juce::String text;
    juce::Font font;
};

// A layer where only colour, radius and offset are chosen. The two trailing fields stay 0 and
// false; the inner shadow below passes true for the last one instead.
ShadowLayer glowLayer (juce::Colour colour, int radius, juce::Point<int> offset = {})
{
    return ShadowLayer { colour, radius, offset, 0, false };
}

// Turns a path into the filled outline of its stroke, with curved joins and rounded caps. A glow
// can then be rendered around a line, and the line filled like any shape.
juce::Path strokeOf (const juce::Path& path, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, path);
    return outline;
}
} // namespace

//==============================================================================
SampleSheet::SampleSheet (const juce::String& titleToShow, int width, int height)
    : font (halvorand::gui::ProductResources::createTextFont (14.0f)),
      title (titleToShow)
{
    setSize (width, height);
    // paint() covers every pixel with fillAll, so marking the sheet opaque lets JUCE skip painting
    // what lies behind it.
    setOpaque (true);
}

SampleSheet::~SampleSheet() = default;

void SampleSheet::caption (juce::Rectangle<int> area, const juce::String& text)
{
    // Captions only accumulate and are drawn in the order they were added; the same caption given
    // twice is drawn twice.
    captions.emplace_back (area, text);
}

void SampleSheet::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    // The outer colour shows in the rounded corners. The rim sits half a pixel further in than the
    // fill, so its 1-pixel line lands on whole pixels.
    g.fillAll (juce::Colour (0xff17181b));
    g.setGradientFill (juce::ColourGradient (panelTop, 0.0f, 0.0f, panelBottom, 0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (bounds.reduced (4.0f), 10.0f);
    g.setColour (rim);
    g.drawRoundedRectangle (bounds.reduced (4.5f), 10.0f, 1.0f);

    g.setColour (lightText);
    g.setFont (font.withHeight (19.52f));
    g.drawText (title, 24, 12, getWidth() - 48, 28, juce::Justification::centredLeft);

    // Captions use a smaller grey font. Sheets that override paint call this first and draw on top
    // of it.
    g.setFont (font.withHeight (14.64f));
    g.setColour (greyText);

    for (const auto& [area, text] : captions)
        g.drawText (text, area, juce::Justification::centred);
}

//==============================================================================
KnobSamples::KnobSamples()
    : SampleSheet ("Rotary knobs", 760, 360)
{
    // Each look gets its text-only bubble and colour preset before the centred and greyed-out
    // flags set the variants apart.
    for (auto* look : { &knobLook, &centredLook, &greyLook })
    {
        halvorand::gui::setBubbleToTextOnly (*look);
        look->applyColourPreset();
    }

    centredLook.centredSliders = true;
    greyLook.greyedOut = true;

    // clang-format off
    struct Sample { juce::LookAndFeel* look; double value; bool enabled; const char* text; };
    // Seven columns. The first three sweep the value, then come the centred, greyed-out and
    // disabled variants; the disabled one uses the plain look, so only setEnabled changes it.
    const Sample samples[] = { { &knobLook, 0.0, true, "0 %" },        { &knobLook, 0.5, true, "50 %" },
                               { &knobLook, 1.0, true, "100 %" },      { &centredLook, 0.25, true, "centred 25 %" },
                               { &centredLook, 0.8, true, "centred 80 %" }, { &greyLook, 0.6, true, "greyed out" },
                               { &knobLook, 0.6, false, "disabled" } };
    // clang-format on

    // Two sizes: the main face's small knobs (60) and a larger page knob (100).
    auto x = 24;
    for (const auto& sample : samples)
    {
        // The 60-pixel knob sits at x + 20, centring it above the 100-pixel knob (20 + 60 + 20).
        // The 104-pixel step puts the last column at 648, ending at 748, inside the 760-wide
        // sheet.
        knobs.push_back (makeSlider (*this, *sample.look, juce::Slider::RotaryVerticalDrag, sample.value, { x + 20, titleHeight + 20, 60, 60 }));
        knobs.back()->setEnabled (sample.enabled);
        knobs.push_back (makeSlider (*this, *sample.look, juce::Slider::RotaryVerticalDrag, sample.value, { x, titleHeight + 100, 100, 100 }));
        knobs.back()->setEnabled (sample.enabled);
        // The 110-pixel caption starts 5 pixels to the left, which centres it under the 100-pixel
        // knob.
        caption ({ x - 5, titleHeight + 210, 110, 20 }, sample.text);
        x += 104;
    }

    caption ({ 24, titleHeight + 250, 712, 40 }, "pink value arc with red glow over a slate track; greyed out and disabled draw no glow");
}

KnobSamples::~KnobSamples() = default;

//==============================================================================
ArcKnobSamples::ArcKnobSamples()
    : SampleSheet ("Arc knobs", 760, 640)
{
    // Values and captions follow the loop index, which also becomes each look's orientation.
    const double values[] = { 0.5, 0.75, 1.0, 0.0 };
    const char* names[] = { "Shape (centred, 50 %)", "Width (centred, 75 %)", "Filter (100 %)", "Noise (0 %)" };

    for (int i = 0; i < 4; ++i)
    {
        halvorand::gui::setBubbleToTextOnly (looks[i]);
        // The index picks which of the four arcs this look draws.
        looks[i].orientation = i;
        // Only the first two, Shape and Width, are centred, matching their captions.
        looks[i].centred = i < 2 ? 1.0f : 0.0f;

        knobs[i].setSliderStyle (juce::Slider::LinearVertical);
        knobs[i].setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knobs[i].setLookAndFeel (&looks[i]);
        knobs[i].setRange (0.0, 1.0);
        knobs[i].setValue (values[i], juce::dontSendNotification);
        // All four sliders share the same 520-pixel square so their arcs meet around one centre.
        // With equal bounds, the last one added would otherwise take every click.
        knobs[i].setInterceptsMouseClicks (false, false);
        knobs[i].setBounds (120, titleHeight + 20, 520, 520);
        addAndMakeVisible (knobs[i]);
    }

    // Captions sit in the four corners: top pair at +60, bottom pair at +490, left at x 100, right
    // at 420.
    caption ({ 100, titleHeight + 60, 240, 20 }, names[0]);
    caption ({ 420, titleHeight + 60, 240, 20 }, names[1]);
    caption ({ 100, titleHeight + 490, 240, 20 }, names[2]);
    caption ({ 420, titleHeight + 490, 240, 20 }, names[3]);
}

ArcKnobSamples::~ArcKnobSamples() = default;

//==============================================================================
FaderSamples::FaderSamples()
    : SampleSheet ("Faders", 760, 420)
{
    for (auto* look : { &faderLook, &centredLook, &greyLook })
    {
        halvorand::gui::setBubbleToTextOnly (*look);
        look->applyColourPreset();
        // These colours are set after applyColourPreset, so they replace anything the preset gave
        // the same ids.
        look->setColour (juce::Slider::backgroundColourId, juce::Colour (0xff32343b));
        look->setColour (juce::Slider::trackColourId, pink);
        look->setColour (juce::Slider::thumbColourId, pink);
    }

    centredLook.centredSliders = true;
    greyLook.greyedOut = true;

    // clang-format off
    struct Sample { juce::LookAndFeel* look; double value; const char* text; };
    // Each 40-pixel fader sits 25 pixels into a 95-pixel column. The fifth column starts at 404,
    // so the faders end at 469, before the horizontal ones at x 500.
    const Sample vertical[] = { { &faderLook, 0.0, "0 %" }, { &faderLook, 0.5, "50 %" }, { &faderLook, 1.0, "100 %" },
                                { &centredLook, 0.3, "centred" }, { &greyLook, 0.7, "greyed out" } };
    // clang-format on

    auto x = 24;
    for (const auto& sample : vertical)
    {
        faders.push_back (makeSlider (*this, *sample.look, juce::Slider::LinearVertical, sample.value, { x + 25, titleHeight + 16, 40, 200 }));
        caption ({ x - 5, titleHeight + 222, 100, 20 }, sample.text);
        x += 95;
    }

    const Sample horizontal[] = { { &faderLook, 0.0, "0 %" }, { &faderLook, 0.5, "50 %" }, { &faderLook, 1.0, "100 %" } };
    auto y = titleHeight + 16;
    for (const auto& sample : horizontal)
    {
        // Horizontal faders are stacked 70 pixels apart, each with its caption in the 18 pixels
        // below it. y carries on to place the range slider.
        faders.push_back (makeSlider (*this, *sample.look, juce::Slider::LinearHorizontal, sample.value, { 500, y, 220, 36 }));
        caption ({ 500, y + 36, 220, 18 }, sample.text);
        y += 70;
    }

    // After the loop y is titleHeight + 226. The 0.5 passed here is replaced at once by the 0.2
    // and 0.7 ends.
    faders.push_back (makeSlider (*this, faderLook, juce::Slider::TwoValueHorizontal, 0.5, { 500, y, 220, 36 }));
    faders.back()->setMinAndMaxValues (0.2, 0.7, juce::dontSendNotification);
    caption ({ 500, y + 36, 220, 18 }, "range 20 to 70 %");

    // At titleHeight + 300 this note clears the range caption, which ends at titleHeight + 280.
    caption ({ 24, titleHeight + 300, 712, 40 }, "the track runs 12 pixels in from both ends; glowing value line and thumb");
}

FaderSamples::~FaderSamples() = default;

//==============================================================================
ButtonSamples::ButtonSamples()
    : SampleSheet ("Buttons", 760, 520)
{
    editLook.rebuildGlows (false, red);
    // All three button looks share this font height, so their labels match.
    editLook.buttonFontHeight = 17.08f;

    tabLook.rebuildGlows (false, red);
    tabLook.buttonFontHeight = 17.08f;
    tabLook.highlightWhenOff = false;
    tabLook.clipLeft = 15.0f;
    tabLook.buttonCornerSize = 8.0f;

    glowLook.applyColourPreset();
    glowLook.buttonFontHeight = 17.08f;

    // Every text button made here is owned by buttons. The returned pointer lets a caller adjust
    // the stored button further; the cast holds because a TextButton was made.
    auto addTextButton = [this] (juce::LookAndFeel& look, const juce::String& text, bool on, juce::Button::ButtonState state,
                                 juce::Rectangle<int> bounds, juce::Colour body, juce::Colour bodyOn) {
        auto button = std::make_unique<juce::TextButton>();
        setUpProductTextButton (*this, *button, text, &look);
        button->setColour (juce::TextButton::buttonColourId, body);
        button->setColour (juce::TextButton::buttonOnColourId, bodyOn);
        button->setToggleState (on, juce::dontSendNotification);
        // Forcing the state shows the mouse-over drawing without a mouse.
        button->setState (state);
        button->setBounds (bounds);
        buttons.push_back (std::move (button));
        return static_cast<juce::TextButton*> (buttons.back().get());
    };

    const auto slate = juce::Colour (0xff484a54);
    const auto y = titleHeight + 10;

    // The main face's EDIT button and the edit pages' mode buttons.
    addTextButton (editLook, "EDIT", false, juce::Button::buttonNormal, { 24, y, 120, 62 }, slate, slate);
    addTextButton (editLook, "EDIT", true, juce::Button::buttonNormal, { 154, y, 120, 62 }, slate, slate);
    addTextButton (editLook, "EDIT", false, juce::Button::buttonOver, { 284, y, 120, 62 }, slate, slate);
    addTextButton (editLook, "EDIT", true, juce::Button::buttonOver, { 414, y, 120, 62 }, slate, slate);
    caption ({ 24, y + 62, 120, 20 }, "off");
    caption ({ 154, y + 62, 120, 20 }, "on");
    caption ({ 284, y + 62, 120, 20 }, "off, mouse over");
    caption ({ 414, y + 62, 120, 20 }, "on, mouse over");

    addTextButton (glowLook, "Mode 1", true, juce::Button::buttonNormal, { 554, y, 170, 62 }, slate, slate);
    caption ({ 554, y + 62, 170, 20 }, "with outline glow");

    // The edit panel's tab column: the selected tab and its neighbours with rounded corners
    // towards it.
    const char* tabs[] = { "SAMPLE", "ENVELOPES", "WIDTH" };
    // Button::ConnectedEdgeFlags use left 1, right 2, top 4, bottom 8. So 5 is left and top, 13 is
    // left, top and bottom, and 9 is left and bottom.
    const int edgeFlags[] = { 5, 13, 9 };

    for (int i = 0; i < 3; ++i)
    {
        // Tabs are 86 high but only 59 apart, so neighbours overlap by 27 pixels. Only index 1 is
        // on, and its on colour is fully transparent.
        auto* tab = addTextButton (tabLook, tabs[i], i == 1, juce::Button::buttonNormal, { 15, y + 100 + i * 59, 315, 86 }, slate,
                                   juce::Colour (0x00000000));
        tab->setConnectedEdges (edgeFlags[i]);
    }

    // Placed 30 pixels below where the third tab's slot would start (y + 100 + 177).
    caption ({ 24, y + 100 + 3 * 59 + 30, 300, 20 }, "tabs (ENVELOPES selected)");

    // Toggle switches.
    for (int i = 0; i < 2; ++i)
    {
        // Toggles bypass the lambda: the look is set directly and the switch is added before its
        // ownership moves into buttons. Moving the unique_ptr leaves the child component where it
        // is.
        auto toggle = std::make_unique<juce::ToggleButton>();
        toggle->setLookAndFeel (&glowLook);
        toggle->setToggleState (i == 1, juce::dontSendNotification);
        toggle->setBounds (400 + i * 150, y + 140, 90, 44);
        addAndMakeVisible (*toggle);
        caption ({ 370 + i * 150, y + 190, 150, 20 }, i == 1 ? "switch on" : "switch off");
        buttons.push_back (std::move (toggle));
    }

    // The preset browser's category buttons.
    const char* categories[] = { "All", "Type", "Genre", "Favorites" };
    // Category buttons use transparent bodies both off and on, with "All" on.
    for (int i = 0; i < 4; ++i)
        addTextButton (editLook, categories[i], i == 0, juce::Button::buttonNormal, { 370 + i * 90, y + 240, 90, 56 },
                       juce::Colour (0x00ffffff), juce::Colour (0x00ffffff));

    caption ({ 370, y + 296, 360, 20 }, "preset browser categories");
}

ButtonSamples::~ButtonSamples()
{
    // Clears each button's look reference before the members are destroyed.
    for (auto& button : buttons)
        button->setLookAndFeel (nullptr);
}

//==============================================================================
BubbleSamples::BubbleSamples()
    : SampleSheet ("Bubbles", 760, 300),
      frameworkLook ({}, 60)
{
    // The same text-only bubble and colour preset as on the knob sheet.
    halvorand::gui::setBubbleToTextOnly (knobLook);
    knobLook.applyColourPreset();

    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setLookAndFeel (&knobLook);
    knob.setRange (0.0, 1.0);
    // 0.62 matches the "62 %" shown by the product bubble below.
    knob.setValue (0.62, juce::dontSendNotification);
    knob.setBounds (40, titleHeight + 20, 100, 100);
    addAndMakeVisible (knob);

    // The product's bubble: the value's text under the knob, nothing around it.
    auto productBubble = std::make_unique<ValueBubble> ("62 %", knobLook.getSliderPopupFont (knob));
    productBubble->setLookAndFeel (&knobLook);
    productBubble->setAllowedPlacement (juce::BubbleComponent::below);
    addAndMakeVisible (*productBubble);
    // The target is the knob moved up 20 pixels, with no gap or arrow. So the bubble starts at the
    // target's bottom, titleHeight + 100, overlapping the knob's lower 20 pixels.
    productBubble->setPosition (knob.getBounds().translated (0, -20), 0, 0);
    caption ({ 20, titleHeight + 170, 140, 20 }, "product knob bubble");

    // The framework's own bubble: a square, half-black body with a yellow outline.
    auto frameworkBubble = std::make_unique<ValueBubble> ("440 Hz", frameworkLook.getSliderPopupFont (knob));
    frameworkBubble->setLookAndFeel (&frameworkLook);
    frameworkBubble->setAllowedPlacement (juce::BubbleComponent::below);
    addAndMakeVisible (*frameworkBubble);
    // A thin 10-pixel target, so the bubble hangs below it from titleHeight + 50.
    frameworkBubble->setPosition (juce::Rectangle<int> (210, titleHeight + 40, 100, 10), 0, 0);
    caption ({ 190, titleHeight + 170, 140, 20 }, "framework bubble");

    // The editor's hint bubble.
    auto hint = std::make_unique<VDQ::BubbleMessageComponent>();
    hint->setLookAndFeel (&defaultLook);
    hint->setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff000000));
    hint->setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xffffffff));
    // Added hidden; showAt below gives it its text and target.
    addChildComponent (*hint);

    juce::AttributedString text;
    text.setJustification (juce::Justification::left);
    text.setWordWrap (juce::AttributedString::byWord);
    text.append ("Heat: drives the sample into a warm, oversampled saturation before the Push stage.",
                 halvorand::gui::ProductResources::createTextFont (13.5f), juce::Colour (0xffffffff));
    hint->showAt (juce::Rectangle<int> (400, titleHeight + 120, 100, 20), text);
    // The timer is stopped as soon as the hint is shown.
    hint->stopTimer();
    caption ({ 380, titleHeight + 170, 300, 20 }, "hint bubble");

    // Ownership moves only after setup. The children added above keep the same objects, since
    // moving a unique_ptr does not move what it points to.
    bubbles.push_back (std::move (productBubble));
    bubbles.push_back (std::move (frameworkBubble));
    bubbles.push_back (std::move (hint));
}

BubbleSamples::~BubbleSamples()
{
    // As with the buttons, each bubble's look reference is cleared before the members go.
    for (auto& bubble : bubbles)
        bubble->setLookAndFeel (nullptr);
}

//==============================================================================
ShadowSamples::ShadowSamples()
    : SampleSheet ("Shadows and glows", 760, 300)
{
    // Red at about three-quarters opacity; stacking the layers builds it up towards the shape.
    const auto glowRed = juce::Colour (0xbfff0000);

    // Ring and speaker glows double their radius layer by layer: 2 to 32 for five layers, 1 to 64
    // for seven. The curve glow shrinks from 24 to 6.
    ringGlow = LayeredShadow { glowLayer (glowRed, 2), glowLayer (glowRed, 4), glowLayer (glowRed, 8), glowLayer (glowRed, 16),
                               glowLayer (glowRed, 32) };
    speakerGlow = LayeredShadow { glowLayer (glowRed, 1), glowLayer (glowRed, 2), glowLayer (glowRed, 4), glowLayer (glowRed, 8),
                                  glowLayer (glowRed, 16), glowLayer (glowRed, 32), glowLayer (glowRed, 64) };
    // Two dark layers offset downwards, the wider one lower, to read as light from above.
    dropShadow = LayeredShadow { glowLayer (juce::Colour (0x99000000), 14, { 0, 8 }), glowLayer (juce::Colour (0x66000000), 3, { 0, 2 }) };
    // The true flag makes this layer fall inside the shape, unlike every glowLayer.
    innerShadow = LayeredShadow { ShadowLayer { juce::Colour (0xcc000000), 8, { 0, 3 }, 0, true } };
    curveGlow = LayeredShadow { glowLayer (glowRed, 24), glowLayer (glowRed, 18), glowLayer (glowRed, 12), glowLayer (glowRed, 6) };

    // Captions are at absolute y 250, below the shapes painted between 110 and 215.
    caption ({ 30, 250, 130, 20 }, "five-layer glow");
    caption ({ 170, 250, 150, 20 }, "seven-layer glow");
    caption ({ 330, 250, 130, 20 }, "drop shadow");
    caption ({ 470, 250, 120, 20 }, "inner shadow");
    caption ({ 600, 250, 140, 20 }, "curve glow");
}

ShadowSamples::~ShadowSamples() = default;

void ShadowSamples::paint (juce::Graphics& g)
{
    // The panel is painted first so the shapes land on top of it.
    SampleSheet::paint (g);

    // A glowing ring outline.
    juce::Path ring;
    ring.addEllipse (55.0f, 120.0f, 80.0f, 80.0f);
    const auto ringOutline = strokeOf (ring, 2.0f);
    // Each glow is rendered before its fill, so the solid shape stays crisp over its own glow.
    ringGlow.render (g, ringOutline);
    g.setColour (pink);
    g.fillPath (ringOutline);

    // The speaker's circle with its wide glow.
    juce::Path speaker;
    speaker.addEllipse (215.0f, 130.0f, 60.0f, 60.0f);
    speakerGlow.render (g, speaker);
    g.setColour (pink);
    g.fillPath (speaker);

    // A raised panel with a soft drop shadow.
    juce::Path panel;
    panel.addRoundedRectangle (345.0f, 110.0f, 100.0f, 90.0f, 8.0f);
    // The shadow comes first and the panel then covers the part of it lying underneath.
    dropShadow.render (g, panel);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3c44), 0.0f, 110.0f, juce::Colour (0xff2b2d34), 0.0f, 200.0f, false));
    g.fillPath (panel);
    g.setColour (rim);
    g.strokePath (panel, juce::PathStrokeType (1.0f));

    // A sunken well with an inner shadow.
    juce::Path well;
    well.addRoundedRectangle (480.0f, 110.0f, 100.0f, 90.0f, 8.0f);
    g.setColour (juce::Colour (0xff1c1d21));
    // Here the order is reversed: the well is filled first, then the inner shadow darkens its
    // edges, then the rim goes over both.
    g.fillPath (well);
    innerShadow.render (g, well);
    g.setColour (rim);
    g.strokePath (well, juce::PathStrokeType (1.0f));

    // An envelope curve as the envelope page draws it.
    juce::Path curve;
    // Rises from the baseline at 215 to a peak, holds flat from x 645 to 660, falls in two curves
    // back to 215.
    curve.startNewSubPath (615.0f, 215.0f);
    curve.quadraticTo (625.0f, 110.0f, 645.0f, 110.0f);
    curve.lineTo (660.0f, 110.0f);
    curve.quadraticTo (670.0f, 160.0f, 700.0f, 165.0f);
    curve.quadraticTo (715.0f, 190.0f, 728.0f, 215.0f);
    const auto stroked = strokeOf (curve, 2.0f);
    curveGlow.render (g, stroked);
    g.setColour (pink);
    g.fillPath (stroked);
}

//==============================================================================
MenuSamples::MenuSamples()
    : SampleSheet ("Menus", 760, 600)
{
    // The scroll bar is never added as a child. It only supplies these colours to drawScrollbar in
    // paint.
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff32343b));
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff6a6d78));

    caption ({ 14, 290, 290, 20 }, "sizes: Medium ticked, Large under the mouse");
    caption ({ 300, 290, 280, 20 }, "info menu");
    caption ({ 620, 290, 120, 20 }, "scroll bar");
    caption ({ 14, 560, 600, 20 }, "the same without a compositor: opaque windows, which JUCE fills white first");
}

MenuSamples::~MenuSamples() = default;

void MenuSamples::paint (juce::Graphics& g)
{
    SampleSheet::paint (g);

    using Kind = RemakeDefaultLookAndFeel::MenuWindowKind;
    using Items = std::vector<std::tuple<juce::String, bool, bool, bool, bool>>;

    // Height is a 10-pixel border top and bottom plus 36 per item and 12 per separator (empty
    // text). Example: the five sizes give 200, the info menu 104.
    auto drawMenu = [&] (juce::Point<int> origin, int width, const Items& items, Kind kind) {
        constexpr int itemHeight = 36, separatorHeight = 12, border = 10;
        auto height = 2 * border;

        for (const auto& item : items)
            height += std::get<0> (item).isEmpty() ? separatorHeight : itemHeight;

        // Saving the state keeps this menu's origin from shifting the next menu drawn.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (origin);

        // The opaque kind is painted white first, as JUCE fills an opaque window, so the
        // background look is drawn over white.
        if (kind == Kind::opaque)
        {
            g.setColour (juce::Colours::white);
            g.fillRect (0, 0, width, height);
        }

        look.drawPopupMenuBackground (g, width, height, kind);

        auto y = border;
        const juce::Colour grey (0xff808080);

        for (const auto& [text, active, highlighted, ticked, disabledGrey] : items)
        {
            const auto h = text.isEmpty() ? separatorHeight : itemHeight;
            // The tuple gives active, highlighted, ticked and a grey text colour. No submenu,
            // shortcut or icon is drawn.
            look.drawPopupMenuItem (g, { border, y, width - 2 * border, h }, text.isEmpty(), active, highlighted, ticked, false, text, {},
                                    nullptr, disabledGrey ? &grey : nullptr);
            y += h;
        }
    };

    // clang-format off
    const Items sizes { { "Mini", true, false, false, false },
                        { "Small", true, false, false, false },
                        { "Medium", true, false, true, false },
                        { "Large", true, true, false, false },
                        { "Very Large", true, false, false, false } };

    const Items info { { "Open manual", true, false, false, false },
                       { {}, true, false, false, false },
                       { "VST3 64-bit v1.0.0", false, false, false, true } };
    // clang-format on

    for (const auto& [top, kind] : { std::pair { 56, Kind::translucent }, std::pair { 326, Kind::opaque } })
    {
        drawMenu ({ 24, top }, 260, sizes, kind);
        drawMenu ({ 300, top }, 280, info, kind);
    }

    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (665, 60);
    // A vertical 20 by 200 track with its thumb from 50 to 120, not hovered or pressed.
    look.drawScrollbar (g, scrollBar, 0, 0, 20, 200, true, 50, 70, false, false);
}

//==============================================================================
AllSamples::AllSamples()
{
    sheets.push_back (std::make_unique<KnobSamples>());
    sheets.push_back (std::make_unique<FaderSamples>());
    sheets.push_back (std::make_unique<ButtonSamples>());
    sheets.push_back (std::make_unique<BubbleSamples>());
    sheets.push_back (std::make_unique<ShadowSamples>());
    sheets.push_back (std::make_unique<MenuSamples>());
    sheets.push_back (std::make_unique<ArcKnobSamples>());

    // Two columns, each sheet below the one before.
    int y[2] = { 0, 0 };

    // Each sheet goes into the shorter column, the left one on a tie. With these heights, Knob,
    // Button and Menu go left (ending at 1510) and Fader, Bubble, Shadow and Arc go right (ending
    // at 1700).
    for (size_t i = 0; i < sheets.size(); ++i)
    {
        const auto column = y[0] <= y[1] ? 0 : 1;
        // 770 is a sheet's 760 width plus a 10-pixel gap.
        sheets[i]->setTopLeftPosition (column * 770, y[column]);
        y[column] += sheets[i]->getHeight() + 10;
        addAndMakeVisible (*sheets[i]);
    }

    // The trailing 10-pixel gap is dropped. With the heights traced above, the page is 1530 by
    // 1690.
    setSize (2 * 770 - 10, juce::jmax (y[0], y[1]) - 10);
    setOpaque (true);
}

AllSamples::~AllSamples() = default;

void AllSamples::paint (juce::Graphics& g)
{
    // Fills the gaps between sheets with the same colour as the sheets' outer corners.
    g.fillAll (juce::Colour (0xff17181b));
}

} // namespace brolk::screenshot
