/*
 * Checks the three product look-and-feels by reading their colours, glow layers and fonts, and by
 * drawing sliders, knobs, buttons, menus, scroll bars and alerts into a Canvas and sampling single
 * pixels or counting pixels that pass a colour test. Each parameterised suite pairs a plain case
 * struct with an empty fixture, and each struct prints its name so every case carries a readable
 * label. Drawing tests that expect no glow swap in an empty LayeredShadow, so that only the shapes
 * land on the transparent ground. A look that is given a preset or new glows gets them before any
 * draw call, because the draw methods read that state.
 */
#include "editor/look/RemakeDefaultLookAndFeel.h"
#include "editor/look/RemakeLookAndFeel.h"
#include "support/GuiTestSupport.h"

#include <cmath>

using brolk::test::Canvas;
using halvorand::gui::RemakeArcSliderLookAndFeel;
using halvorand::gui::RemakeLookAndFeel;

namespace
{
// The value colour and the track colour: the checks after applyColourPreset expect the tick and
// rotary fill to be pink and the disabled tick and rotary outline to be slate.
constexpr juce::uint32 pink = 0xffff8080;
constexpr juce::uint32 slate = 0xff484a54;

/** The colour a stroke leaves on a transparent ground where it covers the pixel at least
    partly (thin lines rarely cover a whole pixel): its own, at some opacity. */
bool looksLike (juce::Colour actual, juce::uint32 expected, int minimumAlpha = 150)
{
    // The pixel's alpha is forced to 255 before the comparison, so only its hue is checked against
    // the expected colour, with a tolerance of 24. Coverage is judged by minimumAlpha alone. A
    // half-covered stroke passes with a lowered threshold such as 60 but fails the default of 150.
    return actual.getAlpha() >= minimumAlpha && brolk::test::isNear (actual.withAlpha ((juce::uint8) 255), juce::Colour (expected), 24);
}

/** A glow of no layers: draws nothing, so that a test sees the shapes alone. */
LayeredShadow noGlow()
{
    // An empty list of layers builds a shadow that paints nothing. It is assigned to thumbGlow,
    // arcGlow or knobThumbGlow so that no red halo tints the pixels being sampled.
    return LayeredShadow (std::initializer_list<ShadowLayer> {});
}

/** A point on a circle at a juce::Path angle (0 at twelve o'clock, clockwise). */
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    // sin drives x and minus cos drives y because screen y grows downwards. Angle 0 gives (cx, cy
    // - r), the top of the circle. Angle pi / 2 gives (cx + r, cy), its right-hand side.
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}
} // namespace

//==============================================================================
namespace
{
// One row of the default palette: a label for the case, the JUCE colour id to look up, and the
// ARGB value that id must resolve to.
struct ColourCase
{
    const char* name;
    int colourId;
    juce::uint32 expected;
};

// Lets a failing case print as its name instead of as raw bytes.
std::ostream& operator<< (std::ostream& out, const ColourCase& c) { return out << c.name; }

// Holds no state of its own; it exists so that TEST_P can iterate over the palette table.
class DefaultLookColours : public ::testing::TestWithParam<ColourCase>
{};
} // namespace

TEST_P (DefaultLookColours, AreTheProductsPalette)
{
    RemakeDefaultLookAndFeel look;
    // The look is freshly constructed, so every row of the table must already be set by its
    // constructor, with no preset applied.
    EXPECT_EQ (look.findColour (GetParam().colourId), juce::Colour (GetParam().expected));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, DefaultLookColours,
    ::testing::Values (
        ColourCase { "AlertBackground", juce::AlertWindow::backgroundColourId, 0xcc000000 },
        ColourCase { "AlertOutline", juce::AlertWindow::outlineColourId, 0xff6a6d78 },
        ColourCase { "AlertText", juce::AlertWindow::textColourId, 0xffaaaaaa },
        ColourCase { "TextEditorBackground", juce::TextEditor::backgroundColourId, 0x00000000 },
        ColourCase { "TextEditorOutlineIsLightGreyDarkened", juce::TextEditor::outlineColourId, 0xff969696 },
        ColourCase { "TextEditorHighlight", juce::TextEditor::highlightColourId, 0xff969696 },
        ColourCase { "ButtonBody", juce::TextButton::buttonColourId, 0xcc000000 },
        ColourCase { "ButtonOnIsTheBodyBrightened", juce::TextButton::buttonOnColourId, 0xcc484848 },
        ColourCase { "ButtonTextOff", juce::TextButton::textColourOffId, 0xffaaaaaa },
        ColourCase { "ButtonTextOn", juce::TextButton::textColourOnId, 0xffaaaaaa },
        ColourCase { "ComboBackground", juce::ComboBox::backgroundColourId, 0x00000000 },
        ColourCase { "ComboButton", juce::ComboBox::buttonColourId, 0x00000000 },
        ColourCase { "ComboText", juce::ComboBox::textColourId, 0xffffffff },
        ColourCase { "LabelText", juce::Label::textColourId, 0xff747d81 },
        ColourCase { "MenuBackground", juce::PopupMenu::backgroundColourId, 0xa6000000 },
        ColourCase { "MenuHighlight", juce::PopupMenu::highlightedBackgroundColourId, 0x406a6d78 },
        ColourCase { "MenuTextIsTheGreyLiftedTowardsTheLightText", juce::PopupMenu::textColourId, 0xff9ea1a5 },
        ColourCase { "MenuHighlightedText", juce::PopupMenu::highlightedTextColourId, 0xffdbdcde },
        ColourCase { "TooltipBackground", juce::TooltipWindow::backgroundColourId, 0x00ffffff },
        ColourCase { "TooltipText", juce::TooltipWindow::textColourId, 0xff2b2d34 },
        ColourCase { "TooltipOutline", juce::TooltipWindow::outlineColourId, 0x00ffffff }),
    brolk::test::CaseName());
// clang-format on

TEST (RemakeLookAndFeel, TheColourPresetGivesPinkValuesSlateTracksAndRedGlows)
{
    // These first checks record the state straight after construction: transparent label and
    // text-box backgrounds, a translucent off colour, no button glow and no filmstrip frames.
    RemakeLookAndFeel look;
    EXPECT_EQ (look.findColour (juce::Label::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (look.findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (look.toggleOffColour, juce::Colour (0x66edefff));
    EXPECT_FALSE (look.buttonGlows);
    EXPECT_EQ (look.filmstrip.numFrames, 0) << "no filmstrip image exists";

    // Applying the preset changes both colours and the glow flags, so the checks that follow would
    // fail if it were left out.
    look.applyColourPreset();

    EXPECT_EQ (look.findColour (juce::ToggleButton::tickColourId), juce::Colour (pink));
    EXPECT_EQ (look.findColour (juce::ToggleButton::tickDisabledColourId), juce::Colour (slate));
    EXPECT_EQ (look.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffffffff));
    EXPECT_EQ (look.findColour (juce::Slider::rotarySliderOutlineColourId), juce::Colour (slate));
    EXPECT_EQ (look.findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (pink));
    EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xff6a6d78));
    // The preset replaces the translucent off colour set at construction with opaque white.
    EXPECT_EQ (look.toggleOffColour, juce::Colour (0xffffffff));
    EXPECT_TRUE (look.buttonGlows);
    EXPECT_TRUE (look.textGlows);
}

TEST (RemakeLookAndFeel, RebuiltGlowsAreLayersOfOneColourWithFallingRadii)
{
    RemakeLookAndFeel look;
    // The first argument is false and buttonGlows stays false, yet textGlows comes out true all
    // the same. Every glow is then rebuilt around the given red.
    look.rebuildGlows (false, juce::Colour (0xffff0000));
    EXPECT_FALSE (look.buttonGlows);
    EXPECT_TRUE (look.textGlows);

    // Collects the radius of each layer while checking that every layer is a plain outer glow: no
    // offset, no spread and not inner.
    auto radii = [] (const LayeredShadow& glow) {
        std::vector<int> result;
        for (const auto& layer : glow.getLayers())
        {
            EXPECT_EQ (layer.offset, juce::Point<int>());
            EXPECT_EQ (layer.spread, 0);
            EXPECT_FALSE (layer.inner);
            result.push_back (layer.radius);
        }
        return result;
    };

    // Five layers whose radii double from 2 to 32; the toggle glow uses only the first two, and
    // the thumb glow runs downwards instead.
    const std::vector<int> five { 2, 4, 8, 16, 32 };
    EXPECT_EQ (radii (look.rotaryValueGlow), five);
    EXPECT_EQ (radii (look.buttonGlow), five);
    EXPECT_EQ (radii (look.textGlow), five);
    EXPECT_EQ (radii (look.linearValueGlow), five);
    EXPECT_EQ (radii (look.buttonGlowHighlighted), five);
    EXPECT_EQ (radii (look.toggleGlow), (std::vector<int> { 2, 4 }));
    EXPECT_EQ (radii (look.thumbGlow), (std::vector<int> { 24, 18, 12, 6 }));

    // The button glow's layer is the given red with its alpha replaced by 0xbf.
    EXPECT_EQ (look.buttonGlow.getLayers()[0].colour, juce::Colour (0xbfff0000));
    // The highlighted text glow first blends the red 40% of the way towards white and then takes
    // the same 0xbf alpha.
    EXPECT_EQ (look.textGlowHighlighted.getLayers()[0].colour, juce::Colour (0xffff0000).interpolatedWith (juce::Colours::white, 0.4f).withAlpha ((juce::uint8) 0xbf));
    EXPECT_EQ (look.thumbGlow.getLayers()[0].colour, juce::Colour (0xffff0000)) << "the thumb glow keeps the colour's own alpha";

    // No rebuildGlows is called on this look, so its constructor alone must build red arc and
    // thumb glows with these radii.
    RemakeArcSliderLookAndFeel arc;
    EXPECT_EQ (radii (arc.arcGlow), (std::vector<int> { 24, 18, 12, 6 }));
    EXPECT_EQ (arc.knobThumbGlow.getLayers()[3].colour, juce::Colour (0xbfff0000));
}

TEST (ProductLooks, DrawTextInTheEmbeddedMontserrat)
{
    RemakeDefaultLookAndFeel defaults;
    RemakeLookAndFeel look;
    RemakeArcSliderLookAndFeel arc;
    juce::Slider slider;
    juce::TextButton button;
    // Set before the font is asked for: the expected height of 17.08 comes from this field, not
    // from the button height of 40 that is passed in.
    look.buttonFontHeight = 17.08f;

    // The default look's menu and alert fonts and sizes, all read without drawing anything.
    EXPECT_EQ (defaults.getPopupMenuFont().getTypefaceName(), "Montserrat");
    EXPECT_FLOAT_EQ (defaults.getPopupMenuFont().getHeight(), 21.96f);
    EXPECT_EQ (defaults.getAlertWindowTitleFont().getTypefacePtr()->getStyle(), "Bold");
    EXPECT_FLOAT_EQ (defaults.getAlertWindowTitleFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (defaults.getAlertWindowMessageFont().getHeight(), 16.0f);
    EXPECT_FLOAT_EQ (defaults.getAlertWindowFont().getHeight(), 14.0f);
    EXPECT_EQ (defaults.getAlertWindowButtonHeight(), 30);
    EXPECT_EQ (defaults.getPopupMenuBorderSize(), 10);

    EXPECT_EQ (look.getTextButtonFont (button, 40).getTypefaceName(), "Montserrat");
    EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 40).getHeight(), 17.08f);
    // The plain look returns a fixed 15 for the slider popup, while the arc look uses its
    // popupFontHeight, which is set just below before it is read.
    EXPECT_FLOAT_EQ (look.getSliderPopupFont (slider).getHeight(), 15.0f);
    arc.popupFontHeight = 17.08f;
    EXPECT_FLOAT_EQ (arc.getSliderPopupFont (slider).getHeight(), 17.08f);
    EXPECT_EQ (arc.getSliderPopupFont (slider).getTypefaceName(), "Montserrat");
}

//==============================================================================
namespace
{
// A knob position from 0 to 1, and whether the value arc starts at twelve o'clock instead of at
// the start angle.
struct KnobCase
{
    const char* name;
    float proportion;
    bool centred;
};

// Prints the case as its name in test output.
std::ostream& operator<< (std::ostream& out, const KnobCase& c) { return out << c.name; }

class RotaryKnob : public ::testing::TestWithParam<KnobCase>
{};

// Plus and minus 3 pi / 4, a sweep of 270 degrees that is centred on twelve o'clock.
constexpr float knobStart = -2.35619449f; // seven o'clock ... five o'clock, through twelve
constexpr float knobEnd = 2.35619449f;
} // namespace

TEST_P (RotaryKnob, DrawsItsValueArcUpToItsPositionAndTheTrackBeyond)
{
    const auto [name, proportion, centred] = GetParam();

    RemakeLookAndFeel look;
    look.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (slate));
    look.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (pink));
    // With centredSliders on, the value arc runs from angle 0 (twelve o'clock) to the value
    // instead of from knobStart.
    look.centredSliders = centred;
    juce::Slider slider;
    slider.setLookAndFeel (&look);

    Canvas canvas (100, 100);
    // Drawn straight through the look with the full 100 by 100 bounds, so the knob fills the whole
    // canvas.
    look.drawRotarySlider (*canvas.graphics, 0, 0, 100, 100, proportion, knobStart, knobEnd, slider);
    // Saves the image under the case's name when asked to, for inspecting a failure by eye.
    brolk::test::keepImageIfAsked (canvas.image, juce::String ("rotary-") + name);

    // 100 px: a quarter off each side leaves a radius of 25, a line of 3.75 and an arc at 23.125.
    const juce::Point<float> centre { 50.0f, 50.0f };
    // The sampling radius is the middle of the stroke: 25 - 1.875 = 23.125.
    const auto arcRadius = 25.0f - 3.75f / 2.0f;
    // Maps the proportion onto the sweep. For Half this gives -2.356 + 0.5 x 4.712 = 0, which is
    // twelve o'clock.
    const auto valueAngle = knobStart + proportion * (knobEnd - knobStart);
    // The arc's other end: 0 when centred, else the start angle. For CentredQuarter the value
    // angle is -1.178, so the value spans -1.178 to 0.
    const auto from = centred ? 0.0f : knobStart;

    // Samples the sweep in steps of 0.06, from 0.04 to just under 1.
    for (float f = 0.04f; f < 1.0f; f += 0.06f)
    {
        const auto angle = knobStart + f * (knobEnd - knobStart);
        const auto point = onCircle (centre, arcRadius, angle);
        const auto pixel = canvas.atLogical (point.x, point.y);
        // A margin of 0.12 radians on each boundary keeps antialiased ends and caps out of both
        // classes, and samples that fall in the margin are not checked. For uncentred Half, f =
        // 0.46 gives -0.188 and counts as value, while f = 0.52 gives 0.094, which is within 0.12
        // of 0 and is skipped.
        const auto inValue = angle > juce::jmin (from, valueAngle) + 0.12f && angle < juce::jmax (from, valueAngle) - 0.12f;
        // For Empty the value's two ends coincide at knobStart, so no sample is ever in the value
        // and every sample past knobStart + 0.12 must show the track.
        const auto outside = angle < juce::jmin (from, valueAngle) - 0.12f || angle > juce::jmax (from, valueAngle) + 0.12f;

        if (inValue)
        {
            EXPECT_TRUE (looksLike (pixel, pink)) << name << ": value at " << f << " is " << pixel.toDisplayString (true);
        }
        else if (outside)
        {
            // The track check accepts fainter coverage, with an alpha of 60 instead of 150.
            EXPECT_TRUE (looksLike (pixel, slate, 60)) << name << ": track at " << f << " is " << pixel.toDisplayString (true);
        }
    }

    // Nothing inside the ring.
    EXPECT_EQ (canvas.at (50, 50).getAlpha(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Positions, RotaryKnob,
    ::testing::Values (KnobCase { "Empty", 0.0f, false }, KnobCase { "Half", 0.5f, false }, KnobCase { "Full", 1.0f, false },
                       KnobCase { "CentredQuarter", 0.25f, true }, KnobCase { "CentredFull", 1.0f, true }),
    brolk::test::CaseName());
// clang-format on

TEST (RotaryKnob, ADisabledKnobShowsOnlyItsTrack)
{
    RemakeLookAndFeel look;
    look.applyColourPreset();
    juce::Slider slider;
    slider.setLookAndFeel (&look);
    // The slider is disabled while the look is still bound to it, so the draw call sees a disabled
    // slider even at full value.
    slider.setEnabled (false);

    Canvas canvas (100, 100);
    look.drawRotarySlider (*canvas.graphics, 0, 0, 100, 100, 1.0f, knobStart, knobEnd, slider);

    // At value 1.0 a disabled knob must show no pink value and no red glow, yet still more than 50
    // track-coloured pixels.
    EXPECT_EQ (brolk::test::countPixels (canvas.image, canvas.image.getBounds(), [] (juce::Colour c) { return looksLike (c, pink); }), 0);
    EXPECT_EQ (brolk::test::countPixels (canvas.image, canvas.image.getBounds(), brolk::test::isReddish), 0);
    EXPECT_GT (brolk::test::countPixels (canvas.image, canvas.image.getBounds(), [] (juce::Colour c) { return looksLike (c, slate, 60); }), 50);
}

TEST (RotaryKnob, TheValueArcGlowsRedAroundItselfOnly)
{
    RemakeLookAndFeel look;
    look.applyColourPreset();
    juce::Slider slider;
    slider.setLookAndFeel (&look);

    // The knob is drawn at an offset of 30 in a 160 by 160 canvas, which leaves room on every side
    // for the glow to spread beyond the ring.
    Canvas canvas (160, 160);
    look.drawRotarySlider (*canvas.graphics, 30, 30, 100, 100, 0.5f, knobStart, knobEnd, slider);

    // Beside the value arc, outside the ring: red glow.
    const juce::Point<float> centre { 80.0f, 80.0f };
    // 8 pixels outside the stroke's middle, at -1.2 radians. That angle lies inside the value span
    // of -2.356 to 0 for a proportion of 0.5, so the pixel sits in the arc's glow.
    const auto nearValue = onCircle (centre, 23.125f + 8.0f, -1.2f);
    EXPECT_TRUE (brolk::test::isReddish (canvas.atLogical (nearValue.x, nearValue.y)));

    // Far from the value arc (beyond its widest glow): nothing.
    EXPECT_EQ (canvas.at (2, 2).getAlpha(), 0);
    EXPECT_EQ (canvas.at (157, 157).getAlpha(), 0);
}

//==============================================================================
namespace
{
// A linear style with a proportion from 0 to 1; the tests turn the proportion into the pixel
// position that JUCE would pass.
struct FaderCase
{
    const char* name;
    juce::Slider::SliderStyle style;
    float proportion;
};

std::ostream& operator<< (std::ostream& out, const FaderCase& c) { return out << c.name; }

class LinearSlider : public ::testing::TestWithParam<FaderCase>
{};

// The fader's background track and thumb colours, kept apart from pink so that the value, track
// and thumb can each be told from the others.
constexpr juce::uint32 faderTrack = 0xff32343b;
constexpr juce::uint32 faderThumb = 0xffffa0a0;
} // namespace

TEST_P (LinearSlider, DrawsTheValueLineToItsThumbOnTheInsetTrack)
{
    const auto [name, style, proportion] = GetParam();
    // Only LinearHorizontal counts as horizontal; both vertical cases take the other branch
    // throughout.
    const auto horizontal = style == juce::Slider::LinearHorizontal;

    RemakeLookAndFeel look;
    look.setColour (juce::Slider::backgroundColourId, juce::Colour (faderTrack));
    look.setColour (juce::Slider::trackColourId, juce::Colour (pink));
    look.setColour (juce::Slider::thumbColourId, juce::Colour (faderThumb));
    // Without this, the thumb's glow would tint the track samples next to the thumb.
    look.thumbGlow = noGlow();
    juce::Slider slider;
    slider.setLookAndFeel (&look);

    // The canvas is 200 long and 30 across and turns with the style, so the centre line always
    // lies 15 across.
    const auto length = 200, across = 30;
    Canvas canvas (horizontal ? length : across, horizontal ? across : length);

    // JUCE hands over the position in pixels: from the left, or from the bottom upwards.
    const auto position = horizontal ? proportion * (float) length : (1.0f - proportion) * (float) length;
    look.drawLinearSlider (*canvas.graphics, 0, 0, canvas.image.getWidth(), canvas.image.getHeight(), position, 0.0f, 0.0f, style, slider);
    brolk::test::keepImageIfAsked (canvas.image, juce::String ("linear-") + name);

    // The track runs 12 pixels in from both ends: the thumb lands at 12 + 176 x position.
    const auto thumbAlong = 12.0f + 176.0f * (horizontal ? proportion : 1.0f - proportion);
    // Reads the pixel on the track's centre line at the given distance along the track.
    auto pixelAlong = [&] (float along) { return horizontal ? canvas.atLogical (along, 15.0f) : canvas.atLogical (15.0f, along); };

    // The thumb's centre is a dot in the thumb colour darkened by 0.4, and 3 pixels further along
    // is the body in the plain thumb colour.
    EXPECT_TRUE (looksLike (pixelAlong (thumbAlong), juce::Colour (faderThumb).darker (0.4f).getARGB())) << name << ": the thumb's dot";
    EXPECT_TRUE (looksLike (pixelAlong (thumbAlong + 3.0f), faderThumb)) << name << ": the thumb";

    // Walks from 14 to 186 in steps of 4, skipping any sample within 8 pixels of the thumb so that
    // the thumb's own pixels are not judged.
    for (float along = 14.0f; along <= 186.0f; along += 4.0f)
    {
        if (std::abs (along - thumbAlong) < 8.0f)
            continue;

        // The value lies left of the thumb when horizontal but below it when vertical, because a
        // vertical value grows upwards while y grows downwards.
        const auto valueSide = horizontal ? along < thumbAlong : along > thumbAlong;
        EXPECT_TRUE (looksLike (pixelAlong (along), valueSide ? pink : faderTrack)) << name << " at " << along;
    }

    // Nothing beyond the track's ends (but the thumb, which may sit on them).
    EXPECT_EQ (pixelAlong (1.0f).getAlpha(), 0);
    EXPECT_EQ (pixelAlong ((float) length - 1.0f).getAlpha(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Positions, LinearSlider,
    ::testing::Values (FaderCase { "HorizontalEmpty", juce::Slider::LinearHorizontal, 0.0f },
                       FaderCase { "HorizontalHalf", juce::Slider::LinearHorizontal, 0.5f },
                       FaderCase { "HorizontalFull", juce::Slider::LinearHorizontal, 1.0f },
                       FaderCase { "VerticalEmpty", juce::Slider::LinearVertical, 0.0f },
                       FaderCase { "VerticalHalf", juce::Slider::LinearVertical, 0.5f },
                       FaderCase { "VerticalFull", juce::Slider::LinearVertical, 1.0f }),
    brolk::test::CaseName());
// clang-format on

TEST (LinearSlider, ACentredFaderDrawsItsValueFromTheMiddle)
{
    RemakeLookAndFeel look;
    look.setColour (juce::Slider::backgroundColourId, juce::Colour (faderTrack));
    look.setColour (juce::Slider::trackColourId, juce::Colour (pink));
    look.centredSliders = true;
    juce::Slider slider;
    slider.setLookAndFeel (&look);

    Canvas canvas (30, 200);
    // Position 150 with a vertical style: the value fills the stretch between the track's middle
    // at 100 and the thumb at 144.
    look.drawLinearSlider (*canvas.graphics, 0, 0, 30, 200, 150.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);

    // Position 150 of 200 maps to 12 + 176 x 0.75 = 144; the value runs from the middle (100).
    EXPECT_TRUE (looksLike (canvas.atLogical (15.0f, 120.0f), pink));
    EXPECT_TRUE (looksLike (canvas.atLogical (15.0f, 80.0f), faderTrack));
    EXPECT_TRUE (looksLike (canvas.atLogical (15.0f, 170.0f), faderTrack));
}

TEST (LinearSlider, GreyedOutDrawsEverythingInTheGreyWithoutGlow)
{
    RemakeLookAndFeel look;
    look.applyColourPreset();
    // The pink is set after the preset to show that greyedOut overrides colours set explicitly and
    // not just those from the preset.
    look.setColour (juce::Slider::trackColourId, juce::Colour (pink));
    look.setColour (juce::Slider::thumbColourId, juce::Colour (pink));
    look.greyedOut = true;
    juce::Slider slider;
    slider.setLookAndFeel (&look);

    Canvas fader (200, 30);
    look.drawLinearSlider (*fader.graphics, 0, 0, 200, 30, 100.0f, 0.0f, 0.0f, juce::Slider::LinearHorizontal, slider);
    Canvas knob (100, 100);
    look.drawRotarySlider (*knob.graphics, 0, 0, 100, 100, 0.7f, knobStart, knobEnd, slider);

    // The same three checks hold for the fader and for the knob: no red, no strongly painted pixel
    // that is not the grey, and more than 20 grey pixels.
    for (const auto* image : { &fader.image, &knob.image })
    {
        EXPECT_EQ (brolk::test::countPixels (*image, image->getBounds(), brolk::test::isReddish), 0);
        // Counts pixels with an alpha above 150 that do not look like the grey; there must be
        // none.
        EXPECT_EQ (brolk::test::countPixels (*image, image->getBounds(),
                                             [] (juce::Colour c) { return c.getAlpha() > 150 && ! looksLike (c, 0xff232429); }),
                   0);
        EXPECT_GT (brolk::test::countPixels (*image, image->getBounds(), [] (juce::Colour c) { return looksLike (c, 0xff232429); }), 20);
    }
}

TEST (LinearSlider, ATwoValueSliderDrawsTheRangeBetweenItsTwoThumbs)
{
    RemakeLookAndFeel look;
    look.setColour (juce::Slider::backgroundColourId, juce::Colour (faderTrack));
    look.setColour (juce::Slider::trackColourId, juce::Colour (pink));
    look.setColour (juce::Slider::thumbColourId, juce::Colour (faderThumb));
    juce::Slider slider;
    slider.setLookAndFeel (&look);

    Canvas canvas (200, 30);
    // The thumb positions 50 and 150 are passed in pixels, along with a current position of 100.
    look.drawLinearSlider (*canvas.graphics, 0, 0, 200, 30, 100.0f, 50.0f, 150.0f, juce::Slider::TwoValueHorizontal, slider);

    // 50 -> 56 and 150 -> 144 on the inset track.
    EXPECT_TRUE (looksLike (canvas.atLogical (100.0f, 15.0f), pink));
    EXPECT_TRUE (looksLike (canvas.atLogical (30.0f, 15.0f), faderTrack));
    EXPECT_TRUE (looksLike (canvas.atLogical (170.0f, 15.0f), faderTrack));
    EXPECT_TRUE (looksLike (canvas.atLogical (59.0f, 15.0f), faderThumb));
    EXPECT_TRUE (looksLike (canvas.atLogical (147.0f, 15.0f), faderThumb));
}

//==============================================================================
namespace
{
// orientation selects one of four arc placements from 0 to 3, which the case names call top,
// right, bottom and left.
struct ArcCase
{
    const char* name;
    int orientation;
    float proportion;
};

std::ostream& operator<< (std::ostream& out, const ArcCase& c) { return out << c.name; }

class ArcKnob : public ::testing::TestWithParam<ArcCase>
{};
} // namespace

TEST_P (ArcKnob, PutsItsThumbAtTheValueOnItsArc)
{
    const auto [name, orientation, proportion] = GetParam();

    RemakeArcSliderLookAndFeel look;
    look.orientation = orientation;
    // Both glows are emptied so that red cannot tint the pixels under the thumb or along the arc.
    look.arcGlow = noGlow();
    look.knobThumbGlow = noGlow();
    // The range is 0 to 1 and the value equals the proportion, while drawLinearSlider is handed
    // zero positions below. The thumb can therefore only match the expected spot by following the
    // slider's value.
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0);
    slider.setValue (proportion, juce::dontSendNotification);

    Canvas canvas (200, 200);
    look.drawLinearSlider (*canvas.graphics, 0, 0, 200, 200, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);

    // Takes the arc's start and end angles for this orientation and the thumb centre at an angle
    // within the 200 by 200 bounds, the same mapping that the look is expected to draw with.
    const auto [start, end] = RemakeArcSliderLookAndFeel::getArcAngles (orientation);
    const auto thumb = RemakeArcSliderLookAndFeel::getThumbCentre ({ 0, 0, 200, 200 }, start + proportion * (end - start));
    EXPECT_TRUE (looksLike (canvas.atLogical (thumb.x, thumb.y), pink)) << name;

    // The arc's radius is (200 - 80) / 2 = 60 about the middle.
    EXPECT_NEAR (thumb.getDistanceFrom ({ 100.0f, 100.0f }), 60.0f, 1.0e-3f);

    // Halfway between the start and the thumb, the thick value arc.
    if (proportion > 0.3f)
    {
        const auto middle = RemakeArcSliderLookAndFeel::getThumbCentre ({ 0, 0, 200, 200 }, start + 0.5f * proportion * (end - start));
        EXPECT_TRUE (looksLike (canvas.atLogical (middle.x, middle.y), pink)) << name;
    }

    // At the far end of an empty knob, the bare track.
    if (proportion == 0.0f)
    {
        const auto farEnd = RemakeArcSliderLookAndFeel::getThumbCentre ({ 0, 0, 200, 200 }, start + 0.97f * (end - start));
        EXPECT_TRUE (looksLike (canvas.atLogical (farEnd.x, farEnd.y), RemakeArcSliderLookAndFeel::trackColour))
            << name << ": " << canvas.atLogical (farEnd.x, farEnd.y).toDisplayString (true);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Positions, ArcKnob,
    ::testing::Values (ArcCase { "TopEmpty", 0, 0.0f }, ArcCase { "TopHalf", 0, 0.5f }, ArcCase { "TopFull", 0, 1.0f },
                       ArcCase { "RightEmpty", 1, 0.0f }, ArcCase { "RightFull", 1, 1.0f },
                       ArcCase { "BottomHalf", 2, 0.5f }, ArcCase { "LeftFull", 3, 1.0f }),
    brolk::test::CaseName());
// clang-format on

TEST (ArcKnob, GlowsRedAroundItsValueAndThumbAndNowhereElse)
{
    // The constructed glows are kept here, unlike in the cases above, so that the test can measure
    // how far they reach.
    RemakeArcSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0);
    slider.setValue (1.0, juce::dontSendNotification);

    Canvas canvas (200, 200);
    look.drawLinearSlider (*canvas.graphics, 0, 0, 200, 200, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    brolk::test::keepImageIfAsked (canvas.image, "arc-glow");

    // Uses orientation 0's angles for a look whose orientation is left as constructed.
    const auto angles = RemakeArcSliderLookAndFeel::getArcAngles (0);
    const auto start = angles.first, end = angles.second;
    const auto thumb = RemakeArcSliderLookAndFeel::getThumbCentre ({ 0, 0, 200, 200 }, end);

    // Beside the thumb (radius 8) the glow shows; the widest layer (24) ends well before 40.
    EXPECT_TRUE (brolk::test::isReddish (canvas.atLogical (thumb.x, thumb.y + 12.0f)));

    // No pixel farther from the arc than the thumb's outline (9.5) plus the widest glow (24).
    std::vector<juce::Point<float>> arcPoints;
    // 101 points along the arc stand in for the curve when measuring each pixel's distance from
    // it.
    for (int i = 0; i <= 100; ++i)
        arcPoints.push_back (RemakeArcSliderLookAndFeel::getThumbCentre ({ 0, 0, 200, 200 }, start + (end - start) * (float) i / 100.0f));

    int farPixels = 0;
    // Checks every pixel's centre against the nearest arc point; 35 sits just above the 9.5 + 24 =
    // 33.5 reach, leaving a little slack for antialiasing.
    for (int y = 0; y < 200; ++y)
    {
        for (int x = 0; x < 200; ++x)
        {
            auto nearest = 1000.0f;
            for (const auto& p : arcPoints)
                nearest = juce::jmin (nearest, p.getDistanceFrom ({ (float) x + 0.5f, (float) y + 0.5f }));

            if (nearest > 35.0f && canvas.at (x, y).getAlpha() > 0)
                ++farPixels;
        }
    }

    EXPECT_EQ (farPixels, 0);
    // The arc's centre and the point opposite a top arc both lie far from the arc, so they must
    // stay transparent.
    EXPECT_EQ (canvas.at (100, 100).getAlpha(), 0) << "nothing at the arc's centre";
    EXPECT_EQ (canvas.at (100, 190).getAlpha(), 0) << "nothing across from the arc";
}

TEST (ArcKnob, EachArcIsAFifthOfATurn)
{
    for (int orientation = 0; orientation < 4; ++orientation)
    {
        const auto [start, end] = RemakeArcSliderLookAndFeel::getArcAngles (orientation);
        // The sweep spans 0.2 pi (36 degrees) for every orientation, in whichever direction the
        // angles run.
        EXPECT_NEAR (std::abs (end - start), 0.2f * juce::MathConstants<float>::pi, 1.0e-5f) << orientation;
    }
}

TEST (ArcKnob, AKnobOfEightyPixelsOrLessCollapsesToItsCentre)
{
    RemakeArcSliderLookAndFeel look;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.8, juce::dontSendNotification);

    Canvas canvas (80, 80);
    look.drawLinearSlider (*canvas.graphics, 0, 0, 80, 80, 0.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);

    // For 80-pixel bounds the radius is (80 - 80) / 2 = 0, so every angle, 5.0 included, gives the
    // middle.
    EXPECT_EQ (RemakeArcSliderLookAndFeel::getThumbCentre ({ 0, 0, 80, 80 }, 5.0f), juce::Point<float> (40.0f, 40.0f));
    // The collapsed thumb is pink at the centre, its glow reaches 20 pixels up, and 2 pixels from
    // the edge nothing is drawn.
    EXPECT_TRUE (looksLike (canvas.at (40, 40), pink));
    EXPECT_TRUE (brolk::test::isReddish (canvas.at (40, 20))) << "only the glow around the centre";
    EXPECT_EQ (canvas.at (40, 2).getAlpha(), 0);
}

//==============================================================================
TEST (ProductButtons, ASwitchedOnButtonGlowsAroundItsOutlineOnlyWhenGlowsAreOn)
{
    RemakeLookAndFeel look;
    // true switches button glows on, with every glow built around red.
    look.rebuildGlows (true, juce::Colour (0xffff0000));
    juce::TextButton button;
    // drawButtonBackground takes its size from the button, so the bounds must match the canvas.
    button.setBounds (0, 0, 200, 120);
    button.setToggleState (true, juce::dontSendNotification);

    Canvas on (200, 120);
    look.drawButtonBackground (*on.graphics, button, juce::Colour (slate), false, false);
    // The outline sits 14 pixels in from the edge. The glow shows both outside it at y = 8 and
    // inside it at y = 20, but not at y = 60, which is 46 pixels away and beyond the widest radius
    // of 32.
    EXPECT_TRUE (brolk::test::isReddish (on.at (100, 8))) << "the glow outside the outline, 14 pixels in";
    EXPECT_TRUE (brolk::test::isReddish (on.at (100, 20))) << "and inside it";
    EXPECT_EQ (on.at (100, 60).getAlpha(), 0) << "the widest glow (32) ends before the middle";

    // Toggled off, no red is drawn at all; the slate outline is at y = 14 and its outer edge lies
    // below y = 10.
    button.setToggleState (false, juce::dontSendNotification);
    Canvas off (200, 120);
    look.drawButtonBackground (*off.graphics, button, juce::Colour (slate), false, false);
    EXPECT_EQ (brolk::test::countPixels (off.image, off.image.getBounds(), brolk::test::isReddish), 0);
    EXPECT_TRUE (looksLike (off.at (100, 14), slate, 60)) << "the outline, 14 pixels in";
    EXPECT_EQ (off.at (100, 10).getAlpha(), 0);

    // Under the mouse the outline is brightened towards white.
    Canvas hover (200, 120);
    // The fourth argument reports the mouse over the button, which blends the outline 40% of the
    // way towards white.
    look.drawButtonBackground (*hover.graphics, button, juce::Colour (slate), true, false);
    EXPECT_TRUE (looksLike (hover.at (100, 14), juce::Colour (slate).interpolatedWith (juce::Colours::white, 0.4f).getARGB(), 60));
}

TEST (ProductButtons, AButtonSmallerThanTwentyEightPixelsGetsAnOutlineOfZeroSizeThere)
{
    RemakeLookAndFeel look;
    juce::TextButton button;
    button.setBounds (0, 0, 100, 20);

    Canvas canvas (100, 20);
    // A button 20 high is less than twice the 14-pixel inset, which leaves an outline rectangle of
    // height 0.
    look.drawButtonBackground (*canvas.graphics, button, juce::Colour (slate), false, false);

    // The outline's height is 0: what is drawn lies on the one line at y = 14.
    const auto everything = brolk::test::countPixels (canvas.image, canvas.image.getBounds(), brolk::test::isPainted);
    // Rows 13 to 15 bracket the line at y = 14; the check passes only if every painted pixel falls
    // inside those rows.
    const auto onTheLine = brolk::test::countPixels (canvas.image, { 0, 13, 100, 3 }, brolk::test::isPainted);
    EXPECT_GT (everything, 0);
    EXPECT_EQ (everything, onTheLine);
}

TEST (ProductButtons, TextIsPinkWhenOnGreyWhenOffAndFadedWhenDisabled)
{
    RemakeLookAndFeel look;
    look.buttonFontHeight = 20.0f;
    juce::TextButton button ("EDIT");
    button.setLookAndFeel (&look);
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (slate));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (pink));
    button.setBounds (0, 0, 120, 40);

    // Sets the toggle and enabled state, draws the text, and returns the most opaque pixel it
    // finds. The default colour has alpha 0, so an empty image returns it unchanged.
    auto strongest = [&] (bool on, bool enabled) {
        button.setToggleState (on, juce::dontSendNotification);
        button.setEnabled (enabled);
        Canvas canvas (120, 40);
        look.drawButtonText (*canvas.graphics, button, false, false);

        juce::Colour best;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (canvas.at (x, y).getAlpha() > best.getAlpha())
                    best = canvas.at (x, y);
        return best;
    };

    EXPECT_TRUE (looksLike (strongest (false, true), slate));
    EXPECT_TRUE (looksLike (strongest (true, true), pink));
    // A disabled button's text must not go above an alpha of 130.
    EXPECT_LE (strongest (false, false).getAlpha(), 130) << "half the alpha when disabled";

    button.setLookAndFeel (nullptr);
}

TEST (ProductButtons, TheToggleSwitchShowsItsBarInTheTickColourOrTheOffColour)
{
    RemakeLookAndFeel look;
    look.applyColourPreset();
    // The off colour is overridden after the preset, so the bar's exact green at the centre proves
    // that the bar reads toggleOffColour.
    look.toggleOffColour = juce::Colour (0xff00ff00);
    juce::ToggleButton toggle;
    toggle.setLookAndFeel (&look);
    toggle.setBounds (0, 0, 60, 30);

    Canvas off (60, 30);
    look.drawToggleButton (*off.graphics, toggle, false, false);
    EXPECT_EQ (off.at (30, 15), juce::Colour (0xff00ff00));
    // The frame at the left edge must be about half transparent (alpha 0x80, give or take 0x30)
    // while the toggle is off.
    EXPECT_NEAR (off.at (1, 15).getAlpha(), 0x80, 0x30) << "half-transparent frame when off";

    toggle.setToggleState (true, juce::dontSendNotification);
    Canvas on (60, 30);
    look.drawToggleButton (*on.graphics, toggle, false, false);
    EXPECT_EQ (on.at (30, 15), juce::Colour (pink));
    // Once ticked, the bar takes the pink tick colour from the preset and has a red glow 5 pixels
    // above its centre.
    EXPECT_TRUE (brolk::test::isReddish (on.at (30, 10))) << "the bar glows when ticked";

    toggle.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (ProductMenus, ATickedItemShowsNoTickMarkOnlyTheHighlightedTextColour)
{
    RemakeDefaultLookAndFeel look;

    auto draw = [&] (bool ticked) {
        Canvas canvas (200, 30);
        // Arguments: not a separator, active, not highlighted, ticked or not, no submenu, text
        // "Medium", no shortcut, no icon and no overriding text colour.
        look.drawPopupMenuItem (*canvas.graphics, { 0, 0, 200, 30 }, false, true, false, ticked, false, "Medium", {}, nullptr, nullptr);
        return canvas.image;
    };

    const auto ticked = draw (true);
    const auto plain = draw (false);

    // The text starts at the same place either way: no room is taken by a mark.
    auto firstColumn = [] (const juce::Image& image) {
        // The leftmost column with any painted pixel, or -1 when the image is blank.
        for (int x = 0; x < image.getWidth(); ++x)
            if (brolk::test::countPixels (image, { x, 0, 1, image.getHeight() }, brolk::test::isPainted) > 0)
                return x;
        return -1;
    };

    EXPECT_EQ (firstColumn (ticked), firstColumn (plain));
    // The text must also begin within 10 pixels of the left edge.
    EXPECT_LE (firstColumn (ticked), 10);

    auto strongest = [] (const juce::Image& image) {
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };

    // A ticked item draws its text in the highlighted text colour and a plain one in the normal
    // text colour, both from the palette table.
    EXPECT_TRUE (looksLike (strongest (ticked), 0xffdbdcde));
    EXPECT_TRUE (looksLike (strongest (plain), 0xff9ea1a5));
}

TEST (ProductMenus, ATranslucentWindowShowsTheBackgroundInsetByFourWithAGreyRoundedOutline)
{
    RemakeDefaultLookAndFeel look;
    Canvas canvas (100, 60);
    // Translucent: x = 2 lies outside the 4-pixel inset and stays clear, the body keeps the
    // table's 0xa6000000, and y = 3 catches the outer half of the outline stroke centred on y = 4.
    look.drawPopupMenuBackground (*canvas.graphics, 100, 60, RemakeDefaultLookAndFeel::MenuWindowKind::translucent);

    EXPECT_EQ (canvas.at (2, 30).getAlpha(), 0);
    EXPECT_TRUE (brolk::test::isNear (canvas.at (50, 30), juce::Colour (0xa6000000), 2));
    EXPECT_TRUE (looksLike (canvas.at (50, 3), 0xff6a6d78, 60)) << "the outer half of the outline at y = 4";
}

TEST (ProductMenus, AnOpaqueWindowIsCoveredToItsEdgesInThePanelsColourOverTheEditor)
{
    RemakeDefaultLookAndFeel look;
    Canvas canvas (100, 60);
    canvas.graphics->fillAll (juce::Colours::white); // as JUCE fills an opaque menu window first
    look.drawPopupMenuBackground (*canvas.graphics, 100, 60, RemakeDefaultLookAndFeel::MenuWindowKind::opaque);

    // The expected panel is the opaque 0xff2b2d34 with the menu background painted over it, which
    // leaves no trace of the white underneath.
    const auto panel = juce::Colour (0xff2b2d34).overlaidWith (juce::Colour (0xa6000000));

    // Even the corner pixels must be the panel colour, so an opaque window leaves no rounded gaps
    // at its corners.
    for (const auto& point : { juce::Point<int> (0, 0), { 2, 30 }, { 50, 30 }, { 99, 59 }, { 97, 2 } })
        EXPECT_TRUE (brolk::test::isNear (canvas.at (point.x, point.y), panel, 2)) << point.toString() << " is " << canvas.at (point.x, point.y).toDisplayString (true);

    EXPECT_TRUE (looksLike (canvas.at (50, 0), 0xff6a6d78, 60)) << "the outline along the top edge";
    EXPECT_TRUE (looksLike (canvas.at (0, 30), 0xff6a6d78, 60)) << "and the left one";
}

TEST (ProductMenus, AMenuWindowIsOpaqueWhereTheDesktopCannotShowTranslucentWindows)
{
    RemakeDefaultLookAndFeel look;
    // Which kind is chosen depends on whether the desktop can show semi-transparent windows, so
    // the expectation follows that same check.
    const auto expected = juce::Desktop::canUseSemiTransparentWindows() ? RemakeDefaultLookAndFeel::MenuWindowKind::translucent
                                                                        : RemakeDefaultLookAndFeel::MenuWindowKind::opaque;
    EXPECT_EQ (look.getMenuWindowKind(), expected);

    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff101010));
    // A fully opaque background colour forces the opaque kind, even on a desktop that could show
    // translucency.
    EXPECT_EQ (look.getMenuWindowKind(), RemakeDefaultLookAndFeel::MenuWindowKind::opaque) << "an opaque colour makes an opaque window";
}

TEST (ProductMenus, AComboBoxListOpensUnderTheBoxAtLeastAsWideWithItsItemSelected)
{
    RemakeDefaultLookAndFeel look;
    juce::ComboBox box;
    juce::Label label;
    box.setBounds (0, 0, 140, 24);
    box.addItem ("Mini", 1);
    box.addItem ("Medium", 3);
    box.setSelectedId (3, juce::dontSendNotification);

    // Reads the options without opening a menu: the box as the target, the box's width of 140 as
    // the minimum width, the selected id 3 as both the item that must be visible and the item
    // initially selected, a single column, and item height 0.
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getMinimumWidth(), 140);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 3);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 3);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 0);
}

TEST (ProductScrollBars, DrawANarrowTrackAndARoundedThumb)
{
    RemakeDefaultLookAndFeel look;
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0xff202020));
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffc0c0c0));

    Canvas canvas (20, 100);
    // Arguments: vertical, thumb start 40 and size 20 (y 40 to 60), without the mouse over or
    // down.
    look.drawScrollbar (*canvas.graphics, bar, 0, 0, 20, 100, true, 40, 20, false, false);

    EXPECT_EQ (canvas.at (10, 10), juce::Colour (0xff202020));
    // The track starts 5 pixels in from the side, so x = 4 is clear at y = 10. At y = 50 the thumb
    // covers x = 4, so the thumb is wider than the track.
    EXPECT_EQ (canvas.at (4, 10).getAlpha(), 0) << "the track is 5 pixels in";
    EXPECT_EQ (canvas.at (10, 50), juce::Colour (0xffc0c0c0));
    EXPECT_EQ (canvas.at (4, 50), juce::Colour (0xffc0c0c0)) << "the thumb is wider than the track";
}

namespace
{
// An alert's icon, whether its window is opaque, how many buttons it has, and whether a text field
// is added.
struct AlertCase
{
    const char* name;
    juce::MessageBoxIconType icon;
    bool opaque;
    int buttons;
    bool withField;
};

std::ostream& operator<< (std::ostream& out, const AlertCase& c) { return out << c.name; }

class ProductAlert : public ::testing::TestWithParam<AlertCase>
{};

/** Pixels of an alert's icon colours: the warning's orange-red or the blue-green circle. */
bool isIconColour (juce::Colour c)
{
    // Warm means red well above both blue and green; teal means green and blue both well above
    // red. Grey, black and white pixels pass neither test.
    const auto warm = c.getRed() > c.getBlue() + 40 && c.getRed() > c.getGreen() + 20;
    const auto teal = c.getGreen() > c.getRed() + 30 && c.getBlue() > c.getRed() + 30;
    return warm || teal;
}
} // namespace

TEST_P (ProductAlert, FillsItsWindowToTheEdgesAndKeepsItsIconLeftOfTheText)
{
    // The alert cannot be snapshot without a display, since an alert window places itself on a
    // screen.
    BROLK_REQUIRE_DISPLAY(); // an alert window places itself on a screen

    const auto& c = GetParam();
    RemakeDefaultLookAndFeel look;
    juce::AlertWindow alert ("Help file does not exist!", "The manual could not be opened.", c.icon);
    alert.setLookAndFeel (&look);
    // The translucent cases must fill the window to its edges just as the opaque ones do.
    alert.setOpaque (c.opaque);

    if (c.withField)
        alert.addTextEditor ("preset_name", "New Preset", "New preset name:");

    for (int i = 0; i < c.buttons; ++i)
        alert.addButton ("Button " + juce::String (i + 1), i);

    // Renders the whole alert window into an image for sampling.
    const auto image = brolk::test::snapshot (alert);
    brolk::test::keepImageIfAsked (image, juce::String ("alert-") + c.name);
    const auto w = image.getWidth(), h = image.getHeight();

    // No pixel is left unpainted: not the corners, not the edges.
    EXPECT_EQ (brolk::test::countPixels (image, image.getBounds(), [] (juce::Colour p) { return p.getAlpha() < 0xcc; }), 0);

    // The outline runs along the window's edges, and the body is black inside it.
    EXPECT_TRUE (looksLike (image.getPixelAt (w - 2, h / 2), 0xff6a6d78)) << image.getPixelAt (w - 2, h / 2).toDisplayString (true);
    EXPECT_TRUE (looksLike (image.getPixelAt (w / 2, 1), 0xff6a6d78));
    EXPECT_EQ (image.getPixelAt (w - 20, h - 10).getRed(), 0);

    // The icon, when there is one, lies in the column left of the text; the title (its first
    // line, at y 30) starts right of it.
    const auto iconPixels = brolk::test::countPixels (image, { 0, 0, 81, h }, isIconColour);
    EXPECT_EQ (brolk::test::countPixels (image, { 81, 0, w - 81, h }, isIconColour), 0);
    // Without an icon the title band is checked from the left edge.
    const auto textLeft = c.icon == juce::MessageBoxIconType::NoIcon ? 0 : 81;
    const auto light = [] (juce::Colour p) { return p.getBrightness() > 0.5f; };

    if (c.icon == juce::MessageBoxIconType::NoIcon)
    {
        EXPECT_EQ (iconPixels, 0);
    }
    else
    {
        EXPECT_GT (iconPixels, 600);
        // In the band from y 28 to 49, where the title's first line sits, the icon column holds no
        // light pixels.
        EXPECT_EQ (brolk::test::countPixels (image, { 0, 28, textLeft, 22 }, light), 0) << "no text beside the icon";
    }

    // More than 50 light pixels must appear in the title band right of the icon column.
    EXPECT_GT (brolk::test::countPixels (image, { textLeft, 28, w - textLeft, 22 }, light), 50) << "the title";

    alert.setLookAndFeel (nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, ProductAlert,
    ::testing::Values (
        AlertCase { "OpaqueWarning",            juce::MessageBoxIconType::WarningIcon,  true,  1, false },
        AlertCase { "TranslucentQuestion",      juce::MessageBoxIconType::QuestionIcon, false, 2, false },
        AlertCase { "InfoWithThreeButtons",     juce::MessageBoxIconType::InfoIcon,     true,  3, false },
        AlertCase { "QuestionWithAField",       juce::MessageBoxIconType::QuestionIcon, false, 2, true },
        AlertCase { "NoIcon",                   juce::MessageBoxIconType::NoIcon,       true,  2, true }),
    brolk::test::CaseName());
// clang-format on
