/*
 * Checks the helpers that style product controls. A label is set up for display only, a text
 * button is set to toggle with a given look-and-feel, and a DrawableButton is built from SVG text
 * with a normal drawing and a recoloured copy. The SVG images are checked by rendering each one
 * onto a small canvas and taking its most opaque pixel, so antialiased edges do not hide the
 * colour painted.
 */
#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "support/GuiTestSupport.h"

namespace
{
// A chevron stroked in white; the tests need only that it parses as SVG and paints visible pixels.
const char* const chevronSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="15" viewBox="0 0 9 15">
  <path d="M7.5 1.5 L1.5 7.5 L7.5 13.5" fill="none" stroke="#FFFFFF" stroke-width="2"/>
</svg>)";

/** The strongest colour a drawable paints at a size. */
juce::Colour strongestColourOf (const juce::Drawable* drawable)
{
    // Renders centred at 18 × 30, twice the SVG's 9 × 15, then scans every pixel.
    brolk::test::Canvas canvas (18, 30);
    drawable->drawWithin (*canvas.graphics, { 0.0f, 0.0f, 18.0f, 30.0f }, juce::RectanglePlacement::centred, 1.0f);

    // A default Colour is fully transparent, so the first painted pixel replaces it, and a
    // drawable that paints nothing yields transparent.
    juce::Colour best;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 18; ++x)
            if (canvas.at (x, y).getAlpha() > best.getAlpha())
                best = canvas.at (x, y);
    return best;
}
} // namespace

TEST (ProductControls, ALabelIsCentredGreyInTheGivenFontAndLetsClicksThrough)
{
    juce::Component parent;
    juce::Label label;
    const auto font = halvorand::gui::ProductResources::createTextFont (10.0f);

    // The height 17.08 is passed separately and overrides the 10 the font was created with, as the
    // height check shows.
    setUpProductLabel (parent, label, "Heat", font, 17.08f);

    EXPECT_EQ (label.getText(), "Heat");
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
    EXPECT_FLOAT_EQ (label.getFont().getHeight(), 17.08f);
    EXPECT_EQ (label.getFont().getTypefaceName(), "Montserrat");
    EXPECT_EQ (label.findColour (juce::Label::textColourId), juce::Colour (0xff6a6d78));
    // A minimum horizontal scale of 1 means the label never squeezes its text to fit.
    EXPECT_FLOAT_EQ (label.getMinimumHorizontalScale(), 1.0f);

    // Both flags start true, so the checks pass only if the call clears them.
    bool self = true, children = true;
    label.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (label.getParentComponent(), &parent);
    EXPECT_TRUE (label.isVisible());
}

TEST (ProductControls, ATextButtonTogglesOnClickWithTransparentBodyAndPinkTextWhenOn)
{
    halvorand::gui::RemakeLookAndFeel look;
    juce::Component parent;
    juce::TextButton button;

    setUpProductTextButton (parent, button, "EDIT", &look);

    EXPECT_EQ (&button.getLookAndFeel(), &look);
    EXPECT_EQ (button.getButtonText(), "EDIT");
    EXPECT_TRUE (button.getClickingTogglesState());
    // Both body colours have zero alpha, so only the text shows, and its colour marks the state.
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0x00ffffff));
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colour (0xff484a54));
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffff8080));
    EXPECT_EQ (button.getParentComponent(), &parent);

    // triggerClick is delivered through the message loop, so the toggled state is awaited.
    button.triggerClick();
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return button.getToggleState(); }, 2000));

    button.setLookAndFeel (nullptr);
}

TEST (ProductControls, ASvgButtonShowsTheDrawingAndItsRecolouredCopyWhenPressedOrOn)
{
    juce::DrawableButton button ("previous", juce::DrawableButton::ImageFitted);

    // The normal and over images keep the source's white, while the down image uses the second
    // colour.
    ASSERT_TRUE (setUpSvgButton (button, chevronSvg, juce::Colour (0xffffffff), juce::Colour (0xffff8080)));

    // A tolerance of 4 per channel allows for blending and rounding in the render.
    EXPECT_TRUE (brolk::test::isNear (strongestColourOf (button.getNormalImage()), juce::Colour (0xffffffff), 4));
    EXPECT_TRUE (brolk::test::isNear (strongestColourOf (button.getOverImage()), juce::Colour (0xffffffff), 4));
    EXPECT_TRUE (brolk::test::isNear (strongestColourOf (button.getDownImage()), juce::Colour (0xffff8080), 4));
    // Both background colours are fully transparent, so only the drawing shows.
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundOnColourId), juce::Colour (0x00000000));

    // Switched on, the recoloured copy shows.
    button.setToggleState (true, juce::dontSendNotification);
    // When on, the current image is the recoloured one, as it is while pressed.
    EXPECT_TRUE (brolk::test::isNear (strongestColourOf (button.getCurrentImage()), juce::Colour (0xffff8080), 4));
}

TEST (ProductControls, TextThatIsNotASvgDocumentLeavesTheButtonWithoutImages)
{
    juce::DrawableButton button ("broken", juce::DrawableButton::ImageFitted);

    // Well-formed XML that is not SVG, and text that is not XML at all, both make the setup return
    // false.
    EXPECT_FALSE (setUpSvgButton (button, "<html><body/></html>", juce::Colours::white, juce::Colours::white));
    EXPECT_FALSE (setUpSvgButton (button, "not even xml", juce::Colours::white, juce::Colours::white));
    // Neither failed call sets an image on the button.
    EXPECT_EQ (button.getNormalImage(), nullptr);
}
