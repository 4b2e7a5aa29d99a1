/*
 * Implements two look-and-feels. RemakeLookAndFeel draws inset outlined buttons, bar-shaped
 * toggles, and rotary and linear sliders, and can put layered glows behind each stroke.
 * RemakeArcSliderLookAndFeel draws a linear slider as an elliptical arc with a round thumb. Each
 * glow is a LayeredShadow built from glowLayer calls and rendered over the stroked outline of the
 * shape just before the shape itself, so the shape sits on top. rebuildGlows fills every glow
 * member and the glow switches that the draw methods read; applyColourPreset calls it after
 * setting its colours.
 */
#include "RemakeLookAndFeel.h"

#include "ProductResources.h"

#include <cmath>

namespace halvorand::gui
{
namespace
{
// Curved joints and rounded end caps, so arcs and track lines end in round caps.
juce::PathStrokeType roundStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
}

// Turns a line into the filled area that a round stroke of that thickness covers. The glows render
// around this area rather than around a bare, unfilled path.
juce::Path strokedOutline (const juce::Path& path, float thickness)
{
    juce::Path outline;
    roundStroke (thickness).createStrokedPath (outline, path);
    return outline;
}

// A control counts as enabled only when it and its direct parent are both enabled; a component
// with no parent depends on itself alone.
bool isDrawnEnabled (const juce::Component& component)
{
    const auto* parent = component.getParentComponent();
    return component.isEnabled() && (parent == nullptr || parent->isEnabled());
}

/** A drop layer of a glow: centred on the shape, not grown. */
ShadowLayer glowLayer (juce::Colour colour, int radius)
{
    return ShadowLayer { colour, radius, { 0, 0 }, 0, false };
}

// Radii double from 2 to 32, in that order.
LayeredShadow fiveLayerGlow (juce::Colour colour)
{
    return LayeredShadow { glowLayer (colour, 2), glowLayer (colour, 4), glowLayer (colour, 8), glowLayer (colour, 16),
                           glowLayer (colour, 32) };
}

// Radii fall from 24 to 6 in steps of 6.
LayeredShadow fourLayerGlow (juce::Colour colour)
{
    return LayeredShadow { glowLayer (colour, 24), glowLayer (colour, 18), glowLayer (colour, 12), glowLayer (colour, 6) };
}

// 0xbf is 191 of 255, so a glow colour is about 75 % opaque.
constexpr juce::uint8 glowAlpha = 0xbf;
} // namespace

//==============================================================================
RemakeLookAndFeel::RemakeLookAndFeel (const juce::String& filmstripImageName)
    : VDQLookAndFeel (filmstripImageName, 60),
      font (ProductResources::createTextFont (15.0f))
{
    // Transparent, so labels and slider text boxes show the panel behind them.
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
}

RemakeLookAndFeel::~RemakeLookAndFeel() = default;

void RemakeLookAndFeel::applyColourPreset()
{
    setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffff8080));
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff484a54));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffffff));
    setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff484a54));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff8080));
    // This turns button glows on in red. rebuildGlows also sets textGlows, whatever its arguments.
    rebuildGlows (true, juce::Colour (0xffff0000));
    toggleOffColour = juce::Colour (0xffffffff);
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff6a6d78));
}

// Every glow member is rebuilt from one colour. Example for red 0xffff0000: glow is red at alpha
// 0xbf, and highlighted moves 40 % toward white (0.4 × 255 = 102, giving about 255, 102, 102) at
// the same alpha. thumbGlow keeps the colour's own alpha, and toggleGlow uses only the two
// smallest layers.
void RemakeLookAndFeel::rebuildGlows (bool shouldGlowButtons, juce::Colour colour)
{
    buttonGlows = shouldGlowButtons;
    textGlows = true;

    const auto glow = colour.withAlpha (glowAlpha);
    const auto highlighted = colour.interpolatedWith (juce::Colours::white, 0.4f).withAlpha (glowAlpha);

    rotaryValueGlow = fiveLayerGlow (glow);
    buttonGlow = fiveLayerGlow (glow);
    textGlow = fiveLayerGlow (glow);
    linearValueGlow = fiveLayerGlow (glow);
    toggleGlow = LayeredShadow { glowLayer (glow, 2), glowLayer (glow, 4) };
    buttonGlowHighlighted = fiveLayerGlow (highlighted);
    textGlowHighlighted = fiveLayerGlow (highlighted);
    thumbGlow = fourLayerGlow (colour);
}

//==============================================================================
void RemakeLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                              bool shouldDrawButtonAsHighlighted, bool)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();

    // Intersects the clip with a button-wide strip that starts at clipLeft, so nothing left of
    // clipLeft is painted.
    g.reduceClipRegion (juce::roundToInt (clipLeft), 0, button.getWidth(), button.getHeight());

    const auto left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const auto top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();

    juce::Path outline;
    // The outline is inset 14 pixels on every side, with its size clamped at 0 for buttons under
    // 28 pixels. A corner stays round only when neither adjoining side is connected. For example,
    // a button connected on its left keeps only its top-right and bottom-right corners round.
    outline.addRoundedRectangle (14.0f, 14.0f, juce::jmax (0.0f, width - 28.0f), juce::jmax (0.0f, height - 28.0f),
                                 buttonCornerSize, buttonCornerSize,
                                 ! (left || top), ! (right || top), ! (left || bottom), ! (right || bottom));

    const auto on = button.getToggleState();

    // Glows appear only on a button that is on. A highlighted button takes the brighter set.
    if (buttonGlows && on)
        (shouldDrawButtonAsHighlighted ? buttonGlowHighlighted : buttonGlow).render (g, strokedOutline (outline, 1.0f));

    auto colour = backgroundColour;

    // The 40 % lift toward white applies only when the button is on or highlightWhenOff is set. A
    // fully transparent colour is left alone, because blending it would make an invisible outline
    // visible.
    if (shouldDrawButtonAsHighlighted && (on || highlightWhenOff) && colour.getAlpha() != 0)
        colour = colour.interpolatedWith (juce::Colours::white, 0.4f);

    g.setColour (colour);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
}

juce::Font RemakeLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return font.withHeight (buttonFontHeight);
}

void RemakeLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    juce::GlyphArrangement glyphs;
    // Lays out at most two centred lines as glyphs and turns them into one path, so the same text
    // can be glowed and then filled. getTextButtonFont ignores the height passed to it.
    glyphs.addFittedText (getTextButtonFont (button, button.getHeight()), button.getButtonText(), 0.0f, 0.0f,
                          (float) button.getWidth(), (float) button.getHeight(), juce::Justification::centred, 2);

    juce::Path text;
    glyphs.createPath (text);

    const auto on = button.getToggleState();

    if (textGlows && on)
        (shouldDrawButtonAsHighlighted ? textGlowHighlighted : textGlow).render (g, text);

    auto colour = button.findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);

    // Dimming comes first and the highlight lift second, so a highlighted disabled button is still
    // lightened.
    if (! isDrawnEnabled (button))
        colour = colour.withMultipliedAlpha (0.5f);

    if (shouldDrawButtonAsHighlighted)
        colour = colour.interpolatedWith (juce::Colours::white, 0.4f);

    g.setColour (colour);
    g.fillPath (text);
}

void RemakeLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const auto ticked = button.getToggleState();

    // The 1.5-pixel inset keeps the 1-pixel rounded outline inside the component.
    const juce::Rectangle<float> frame { 1.5f, 1.5f, juce::jmax (0.0f, width - 3.0f), juce::jmax (0.0f, height - 3.0f) };
    // The outline takes tickDisabledColourId in both states; an unticked toggle drops it to alpha
    // 0x80, about half.
    auto outlineColour = button.findColour (juce::ToggleButton::tickDisabledColourId);

    if (! ticked)
        outlineColour = outlineColour.withAlpha ((juce::uint8) 0x80);

    g.setColour (outlineColour);
    g.drawRoundedRectangle (frame, 4.0f, 1.0f);

    // The bar is half the frame's width and a fifth of its height, centred. For a 40 × 20 toggle
    // the frame is 37 × 17, so the bar is 18.5 × 3.4.
    const auto bar = juce::Rectangle<float> (frame.getWidth() / 2.0f, frame.getHeight() * 0.2f).withCentre ({ width * 0.5f, height * 0.5f });

    juce::Path barPath;
    barPath.addRoundedRectangle (bar, 2.0f);

    if (ticked && buttonGlows)
        toggleGlow.render (g, strokedOutline (barPath, 2.0f));

    g.setColour (ticked ? button.findColour (juce::ToggleButton::tickColourId) : toggleOffColour);
    g.fillPath (barPath);
}

//==============================================================================
std::pair<float, float> RemakeLookAndFeel::getValueArc (float startAngle, float endAngle, float proportion, bool centred) noexcept
{
    // Example: start −2.5, end 2.5 and proportion 0.25 give a valueAngle of −1.25. Uncentred this
    // returns (−2.5, −1.25). Centred, with a middle of 0, it returns (−1.25, 0), so the arc grows
    // from the middle toward either side.
    const auto valueAngle = startAngle + proportion * (endAngle - startAngle);

    if (! centred)
        return { startAngle, valueAngle };

    const auto middle = (startAngle + endAngle) * 0.5f;
    return { juce::jmin (middle, valueAngle), juce::jmax (middle, valueAngle) };
}

// Squeezes a position in [origin, origin + length] into [origin + trackInset, origin + length −
// trackInset]. The ends map onto the inset track ends. A zero length returns the inset start
// instead of dividing by zero.
float RemakeLookAndFeel::mapToTrack (float position, int origin, int length) noexcept
{
    if (length == 0)
        return (float) origin + trackInset;

    return (float) origin + trackInset + ((float) length - 2.0f * trackInset) * (position - (float) origin) / (float) length;
}

void RemakeLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto trackColour = greyedOut ? greyedOutColour : slider.findColour (juce::Slider::rotarySliderOutlineColourId);
    const auto valueColour = greyedOut ? greyedOutColour : slider.findColour (juce::Slider::rotarySliderFillColourId);

    // The knob fills the middle half of the area, inset by a quarter of the width on every side.
    // The arc radius is pulled in by half the line width so the value stroke stays inside radius.
    // The track is stroked at half the value's thickness.
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced ((float) width * 0.25f);
    const auto radius = juce::jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto lineWidth = radius * sliderLineRatio;
    const auto arcRadius = radius - lineWidth / 2.0f;
    const auto centre = bounds.getCentre();

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (trackColour);
    g.strokePath (track, roundStroke (lineWidth / 2.0f));

    // A disabled slider, or one with a disabled parent, shows only its track.
    if (! isDrawnEnabled (slider))
        return;

    const auto [from, to] = getValueArc (rotaryStartAngle, rotaryEndAngle, sliderPos, centredSliders);

    juce::Path value;
    value.addCentredArc (centre.x, centre.y, arcRadius, arcRadius, 0.0f, from, to, true);

    if (! greyedOut && buttonGlows)
        rotaryValueGlow.render (g, strokedOutline (value, lineWidth));

    g.setColour (valueColour);
    g.strokePath (value, roundStroke (lineWidth));
}

void RemakeLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    using S = juce::Slider;
    // Any style not listed here counts as vertical. Three-value styles are drawn as two-value
    // ones: the span between min and max, with no thumb at sliderPos.
    const auto horizontal = style == S::LinearHorizontal || style == S::LinearBar || style == S::TwoValueHorizontal
                            || style == S::ThreeValueHorizontal;
    const auto twoValue = style == S::TwoValueHorizontal || style == S::TwoValueVertical || style == S::ThreeValueHorizontal
                          || style == S::ThreeValueVertical;

    const auto centreX = (float) x + (float) width * 0.5f;
    const auto centreY = (float) y + (float) height * 0.5f;

    // A point on the track for a position along the slider's direction.
    auto onTrack = [&] (float along) { return horizontal ? juce::Point<float> { along, centreY } : juce::Point<float> { centreX, along }; };
    auto mapped = [&] (float position) { return horizontal ? mapToTrack (position, x, width) : mapToTrack (position, y, height); };

    // A vertical track starts at the bottom, so values grow upward.
    const auto trackStart = horizontal ? (float) x + trackInset : (float) (y + height) - trackInset;
    const auto trackEnd = horizontal ? (float) (x + width) - trackInset : (float) y + trackInset;

    juce::Path track;
    track.startNewSubPath (onTrack (trackStart));
    track.lineTo (onTrack (trackEnd));
    g.setColour (greyedOut ? greyedOutColour : slider.findColour (S::backgroundColourId));
    g.strokePath (track, roundStroke (2.0f));

    const auto valuePosition = mapped (sliderPos);
    juce::Path value;

    // A range runs from min to max, a centred slider from the middle, and otherwise the value runs
    // from the track start.
    if (twoValue)
        value.startNewSubPath (onTrack (mapped (minSliderPos)));
    else if (centredSliders)
        value.startNewSubPath (onTrack (horizontal ? centreX : centreY));
    else
        value.startNewSubPath (onTrack (trackStart));

    value.lineTo (onTrack (twoValue ? mapped (maxSliderPos) : valuePosition));

    if (! greyedOut && buttonGlows)
        linearValueGlow.render (g, strokedOutline (value, 2.0f));

    g.setColour (greyedOut ? greyedOutColour : slider.findColour (S::trackColourId));
    g.strokePath (value, roundStroke (2.0f));

    const auto thumbColour = greyedOut ? greyedOutColour : slider.findColour (S::thumbColourId);
    // Only the slider's own enabled state counts here, not its parent's as in isDrawnEnabled.
    const auto showDot = slider.isEnabled() && ! greyedOut;

    auto drawThumb = [&] (juce::Point<float> centre, bool withGlow) {
        juce::Path circle;
        circle.addEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre));

        if (withGlow)
            thumbGlow.render (g, strokedOutline (circle, 1.0f));

        g.setColour (thumbColour);
        g.fillPath (circle);

        if (showDot)
        {
            g.setColour (thumbColour.darker (0.4f));
            g.fillEllipse (juce::Rectangle<float> (4.8f, 4.8f).withCentre (centre));
        }
    };

    // Range thumbs never glow. A single thumb glows unless greyed out, whatever buttonGlows says.
    if (twoValue)
    {
        drawThumb (onTrack (mapped (minSliderPos)), false);
        drawThumb (onTrack (mapped (maxSliderPos)), false);
    }
    else
    {
        drawThumb (onTrack (valuePosition), ! greyedOut);
    }
}

juce::Font RemakeLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return font.withHeight (popupFontHeight);
}

//==============================================================================
RemakeArcSliderLookAndFeel::RemakeArcSliderLookAndFeel (const juce::String& filmstripImageName)
    : VDQLookAndFeel (filmstripImageName, 60),
      font (ProductResources::createTextFont (15.0f)),
      arcGlow (fourLayerGlow (juce::Colour (0xbfff0000))),
      knobThumbGlow (fourLayerGlow (juce::Colour (0xbfff0000)))
{
}

RemakeArcSliderLookAndFeel::~RemakeArcSliderLookAndFeel() = default;

// Orientations 1 to 3 have their own angle pairs, and any other value takes the default. In cases
// 1 and 3 the end lies below the start, so the arc runs the other way.
std::pair<float, float> RemakeArcSliderLookAndFeel::getArcAngles (int orientationToUse) noexcept
{
    // clang-format off
    switch (orientationToUse)
    {
        case 1:  return { 7.6969023f, 7.0685835f };
        case 2:  return { 10.210176f, 10.838495f };
        case 3:  return { 8.63938f, 8.011062f };
        default: return { 4.8694687f, 5.4977875f };
    }
    // clang-format on
}

// The ellipse lies in the area inset 40 pixels on each side. Angles are measured from the top,
// hence the quarter turn. Example: area 0, 0, 200, 120 gives rx 60, ry 20 and a centre of (100,
// 60); angle 0 lands at (100, 40), the top. This is the same ellipse that drawLinearSlider
// strokes.
juce::Point<float> RemakeArcSliderLookAndFeel::getThumbCentre (juce::Rectangle<int> area, float angle) noexcept
{
    const auto rx = (float) juce::jmax (0, area.getWidth() - 80) / 2.0f;
    const auto ry = (float) juce::jmax (0, area.getHeight() - 80) / 2.0f;
    const auto cx = (float) area.getX() + 40.0f + rx;
    const auto cy = (float) area.getY() + 40.0f + ry;
    const auto a = angle - juce::MathConstants<float>::halfPi;
    return { cx + std::cos (a) * rx, cy + std::sin (a) * ry };
}

void RemakeArcSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float, float,
                                                   float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto rx = (float) juce::jmax (0, width - 80) / 2.0f;
    const auto ry = (float) juce::jmax (0, height - 80) / 2.0f;
    const auto cx = (float) x + 40.0f + rx;
    const auto cy = (float) y + 40.0f + ry;

    const auto [start, end] = getArcAngles (orientation);
    // The positions and style passed in are ignored. The value is read from the slider, so a
    // skewed range maps as valueToProportionOfLength maps it.
    const auto proportion = (float) slider.valueToProportionOfLength (slider.getValue());
    const auto valueAngle = start + (end - start) * proportion;
    // Any nonzero centred starts the value arc at the middle of the sweep.
    const auto from = centred != 0.0f ? (start + end) * 0.5f : start;

    juce::Path arc;
    arc.addCentredArc (cx, cy, rx, ry, 0.0f, start, end, true);
    g.setColour (juce::Colour (trackColour));
    g.strokePath (arc, roundStroke (3.0f));

    juce::Path value;
    value.addCentredArc (cx, cy, rx, ry, 0.0f, from, valueAngle, true);
    arcGlow.render (g, strokedOutline (value, 3.0f));
    g.setColour (juce::Colour (valueColour));
    // The value is stroked 6 wide over the 3-wide track, with its glow taken from a 3-wide
    // outline.
    g.strokePath (value, roundStroke (6.0f));

    juce::Path thumb;
    thumb.addEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (getThumbCentre ({ x, y, width, height }, valueAngle)));
    knobThumbGlow.render (g, strokedOutline (thumb, 3.0f));
    g.setColour (juce::Colour (valueColour));
    g.fillPath (thumb);
}

juce::Font RemakeArcSliderLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    return font.withHeight (popupFontHeight);
}

} // namespace halvorand::gui
