/*
 * Draws the EQ display in layers: background, frequency and dB grids with labels, the total
 * response curve, each band's fill, curve and node, the value readouts, range lines and the
 * box-selection rectangle. It reads state that the mouse code keeps, such as `selectedBand`,
 * `hoveredBand`, `group`, `dragging`, `modifierDragActive`, `allowedRange` and `hoverPoint`. Grids
 * are drawn before the clip is reduced to `outerArea`, and everything after them is clipped. The
 * readouts appear when a band is selected and either a drag is under way or the matching "always"
 * flag is set. The matching axis labels dim while they show.
 */
#include "VDQEQComponent.h"

#include "VDQComponentBase.h"
#include "VDQEQComponentShared.h"

#include <algorithm>
#include <cmath>

using VDQ::EQDisplay::decibelsOf;
using VDQ::EQDisplay::disabledColour;

namespace
{
// Colour of the frequency and gain readouts.
const juce::Colour valueTextColour { 0xffd3d6e1 };
} // namespace

// Used both to draw the readout and to dim the frequency labels while it is shown.
bool VDQEQComponent::isFrequencyTextShown() const
{
    return isValidBand (selectedBand) && showFrequencyValue && (dragging || frequencyValueAlways);
}

bool VDQEQComponent::isGainTextShown() const
{
    return isValidBand (selectedBand) && showDbValue && (dragging || dbValueAlways);
}

void VDQEQComponent::paint (juce::Graphics& g)
{
    // Cleared on each paint, so the flag marks only changes made since the last one.
    unshownChange = false;
    juce::Graphics::ScopedSaveState state (g);

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (backgroundGradient)
    {
        // The gradient's two ends must not meet (a zero-length gradient cannot be drawn).
        const auto gradientEnd = std::abs (0.7f * height - 80.0f) < 1.0f ? 81.0f : 0.7f * height;
        g.setGradientFill (juce::ColourGradient (gradientTop, 0.0f, 80.0f, gradientBottom, 0.0f, gradientEnd, false));
        g.fillAll();
    }

    // 1% of the outer width times `nodeScale`, never below 1.
    g.setFont (juce::Font (std::max (1.0f, (float) outerArea.getWidth() * 0.01f * nodeScale)));

    if (gridBlock)
    {
        drawGridAndFrequencyLabels (g);

        if (centreLine)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
            g.fillRect (juce::Rectangle<float> ((float) outerArea.getX(), (float) outerArea.getCentreY(), (float) outerArea.getWidth(), 1.0f));
        }

        drawDbGridAndLabels (g);
    }

    // From here on, drawing is limited to the outer area, including the full-height range lines.
    g.reduceClipRegion (outerArea);

    if (showTotalCurve)
        drawResponseCurve (g);

    if (showBands)
    {
        // With `nodesOnlyWhileInside` and the mouse outside, only the faint curves of separately
        // drawn bands remain.
        if (! nodesOnlyWhileInside || mouseInside)
        {
            drawBands (g);
        }
        else if (separateCurveOpacity != 0.0f)
        {
            for (const auto& band : bands)
            {
                if (! (band.active && band.drawnSeparately))
                    continue;

                g.setColour (band.colour.withAlpha ((juce::uint8) (band.enabled ? 0x4c : 0x1a)));
                g.strokePath (band.curvePath, juce::PathStrokeType (0.0016f * width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            }
        }
    }

    if (debugOutline)
    {
        g.setColour (juce::Colour (0xffff0000));
        g.drawRect (getLocalBounds(), 5);
    }

    drawFrequencyText (g);
    drawGainText (g);
    drawRangeLines (g);

    // Shown only while a box selection is under way; `mouseUp` empties the rectangle.
    if (rangeSelect && ! rangeSelection.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
        g.fillRect (rangeSelection);
        g.setColour (juce::Colours::white);
        g.drawRect (rangeSelection, 1.0f);
    }
}

// Draws a line at each grid frequency, rounded to a whole pixel, and labels only those also in
// `labelledFrequencies`. Below 1000 Hz labels show whole hertz. Above, they show kHz with one
// decimal unless the value is whole: 2500 gives "2.5k", 10000 gives "10k".
void VDQEQComponent::drawGridAndFrequencyLabels (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto dimmed = isFrequencyTextShown();

    for (const auto frequency : gridFrequencies)
    {
        const auto x = (float) juce::roundToInt (frequencyToX ((float) frequency));

        if (frequencyGridLines)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
            g.fillRect (juce::Rectangle<float> (x, (float) outerArea.getY(), 1.0f, (float) outerArea.getHeight()));
        }

        if (! frequencyLabels || std::find (labelledFrequencies.begin(), labelledFrequencies.end(), frequency) == labelledFrequencies.end())
            continue;

        juce::String text;

        if (frequency < 1000.0)
        {
            text = juce::String (frequency, 0) + (unitsInLabels ? " Hz" : "");
        }
        else
        {
            const auto kilohertz = frequency / 1000.0;
            // The tolerance absorbs floating-point error in the division by 1000.
            const auto whole = std::abs (kilohertz - std::round (kilohertz)) < 1.0e-9;
            text = juce::String (kilohertz, whole ? 0 : 1) + (unitsInLabels ? " kHz" : "k");
        }

        const auto boxWidth = 0.025f * width * nodeScale;
        const juce::Rectangle<float> box { x - boxWidth * 0.5f, (float) outerArea.getBottom() - 0.013f * width, boxWidth, 0.015f * width };
        // Dimmed while the frequency readout is shown, so the readout stands out.
        g.setColour (dimmed ? labelColour.withAlpha ((juce::uint8) 0x4c) : labelColour);
        g.drawText (text, box, juce::Justification::centred, false);
    }
}

void VDQEQComponent::drawDbGridAndLabels (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto dimmed = isGainTextShown();

    for (size_t i = 0; i < dbGridValues.size(); ++i)
    {
        const auto db = dbGridValues[i];
        // dB to linear gain as 10^(dB/20); 6 dB gives about 1.995 before `gainToY`.
        const auto y = gainToY (std::pow (10.0f, 0.05f * db));

        if (dbGridLines)
        {
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
            g.fillRect (juce::Rectangle<float> ((float) outerArea.getX(), y, (float) outerArea.getWidth(), 1.0f));
        }

        // The last grid value gets a line but no label unless `lastDbLabel` is set.
        if (! dbLabels || (i + 1 == dbGridValues.size() && ! lastDbLabel))
            continue;

        // Right-aligned numbers in a column: at the outer area's right edge, or starting 3
        // pixels in from its left.
        const auto boxWidth = 0.02f * width * nodeScale;
        const auto left = dbLabelsAtRight != 0 ? (float) outerArea.getWidth() - boxWidth : (float) outerArea.getX() + 3.0f;
        g.setColour (dimmed ? labelColour.withAlpha ((juce::uint8) 0x4c) : labelColour);
        // A 14 px box centred on the line, using y truncated to a whole pixel.
        g.drawText (juce::String (db, 0), juce::Rectangle<float> (left, (float) ((int) y - 7), boxWidth, 14.0f), juce::Justification::centredRight, false);
    }
}

// Icon paths in a 20 x 20 box with y running down, so 2 is near the top. Any type not listed gets
// the bell shape. Callers scale by side / 20.
juce::Path VDQEQComponent::createTypeGlyph (int type)
{
    juce::Path glyph;

    // clang-format off
    switch (type)
    {
        case lowCut:    glyph.startNewSubPath (0, 18); glyph.lineTo (10, 2); glyph.lineTo (20, 2); break;
        case lowShelf:  glyph.startNewSubPath (0, 2);  glyph.lineTo (7, 2);  glyph.lineTo (13, 18); glyph.lineTo (20, 18); break;
        case highShelf: glyph.startNewSubPath (0, 18); glyph.lineTo (7, 18); glyph.lineTo (13, 2);  glyph.lineTo (20, 2); break;
        case highCut:   glyph.startNewSubPath (0, 2);  glyph.lineTo (10, 2); glyph.lineTo (20, 18); break;
        default:        glyph.startNewSubPath (0, 14); glyph.lineTo (6, 14); glyph.lineTo (10, 2);  glyph.lineTo (14, 14); glyph.lineTo (20, 14); break;
    }
    // clang-format on

    return glyph;
}

// First the creation marker is drawn, then each active band's fill, curve, node and marks. Later
// bands paint over earlier ones.
void VDQEQComponent::drawBands (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto outerWidth = (float) outerArea.getWidth();

    if (allowCreate && hoverPointSet)
    {
        const auto diameter = 0.01f * outerWidth;
        g.setColour (dragMarkerColour);
        g.fillEllipse (hoverPoint.x - diameter * 0.5f, hoverPoint.y - diameter * 0.5f, diameter, diameter);

        // The glyph is hidden when the visible band panel spans the marker's x.
        const auto panelCovers = bandPanel != nullptr && bandPanel->isVisible() && bandPanel->getX() <= (int) hoverPoint.x
                                 && (int) hoverPoint.x < bandPanel->getRight();

        if (dragMarker && ! panelCovers)
        {
            // The same type choice as `createBandAt`, so the glyph previews the band a drag would
            // create.
            const auto type = bellOnly ? (int) bell : bandTypeForFrequency (xToFrequency (hoverPoint.x));
            const auto side = 0.014f * width;
            auto glyph = createTypeGlyph (type);
            glyph.applyTransform (juce::AffineTransform::scale (side / 20.0f).translated (hoverPoint.x - 0.007f * width, hoverPoint.y - 0.024f * width));
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x99));
            g.strokePath (glyph, juce::PathStrokeType (0.0016f * width));
        }
    }

    for (int i = 0; i < (int) bands.size(); ++i)
    {
        const auto& band = bands[(size_t) i];

        if (! band.active)
            continue;

        // Group members are drawn as if selected.
        const auto selected = i == selectedBand || isInGroup (i);
        const auto fill = roundedCurves ? band.fillPath.createPathWithRoundedCorners (10.0f) : band.fillPath;

        if (band.showFill)
        {
            g.setColour (band.colour.withAlpha ((juce::uint8) 0x33));
            g.fillPath (fill);
        }
        else if (selected)
        {
            if (band.enabled && showTotalFill)
            {
                if (gradientFill)
                {
                    // Solid where the band moves the sound most: at the bottom of a cut, at
                    // the top of a boost.
                    const auto bounds = fill.getBounds();
                    // For a boost the colour is strong at the top and fades downward; for a cut it
                    // is strongest at the bottom. The `std::max` below keeps the gradient at least
                    // 1 px long for a flat path.
                    const auto strong = juce::Colour (0xffe3a578).withAlpha (band.isCut ? 0.8f : 1.0f);
                    const auto clear = juce::Colour (0xffe3a578).withAlpha (0.0f);
                    const auto boost = band.gain > 1.0f;
                    g.setGradientFill (juce::ColourGradient (boost ? strong : clear, 0.0f, bounds.getY(), boost ? clear : strong, 0.0f,
                                                             std::max (bounds.getBottom(), bounds.getY() + 1.0f), false));
                }
                else
                {
                    g.setColour (band.colour.withAlpha ((juce::uint8) 0x33));
                }

                g.fillPath (fill);
            }
        }
        else if (i == hoveredBand && band.enabled && showTotalFill)
        {
            // With fading on, the alpha is `hoverFade`, which `setHoveredBand` resets to 0 on each
            // new hover.
            g.setColour (band.colour.withAlpha (hoverFadeEnabled ? hoverFade : 0.3f));
            g.fillPath (fill);
        }

        if (band.drawnSeparately || allBandCurves)
        {
            const auto curve = roundedCurves ? band.curvePath.createPathWithRoundedCorners (10.0f) : band.curvePath;
            // Disabled bands are drawn fainter, 0x1a against 0x4c.
            g.setColour (band.colour.withAlpha ((juce::uint8) (band.enabled ? 0x4c : 0x1a)));
            g.strokePath (curve, juce::PathStrokeType (0.0016f * width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }

        if (showNodes)
        {
            const auto node = getNodePosition (i);
            drawBandNode (g, node.x, node.y, i);

            if (modeMarks && band.extraA != 0)
                drawModeMarks (g, band, node);

            // Drawn after the node so the ring sits on top.
            if (selected)
                drawHoverRing (g, node.x, node.y);
        }
    }
}

// Draws the outward half of small ellipses around the node, sized by u = 0.078% of the width.
// `extraA` 1 puts one on the left, 2 on the right, 3 above and below, and 4 on both sides; any
// other value draws nothing. The angles run clockwise from 12 o'clock, so π to 2π is the left half
// and 2π to 3π the right half. With a width of 1000 the marks sit about 9.75 px from the node.
void VDQEQComponent::drawModeMarks (juce::Graphics& g, const Band& band, juce::Point<float> node)
{
    const auto u = 0.00078f * (float) getWidth();
    const auto pi = juce::MathConstants<float>::pi;
    juce::Path marks;

    auto side = [&] (bool left) {
        marks.addCentredArc (node.x + (left ? -12.5f : 12.5f) * u, node.y, 2.5f * u, 10.0f * u, 0.0f,
                             left ? pi : 2.0f * pi, left ? 2.0f * pi : 3.0f * pi, true);
    };

    auto level = [&] (bool upper) {
        marks.addCentredArc (node.x, node.y + (upper ? -12.5f : 12.5f) * u, 10.0f * u, 2.5f * u, 0.0f,
                             upper ? 1.5f * pi : 2.5f * pi, upper ? 2.5f * pi : 3.5f * pi, true);
    };

    // clang-format off
    switch (band.extraA)
    {
        case 1:  side (true); break;
        case 2:  side (false); break;
        case 3:  level (true); level (false); break;
        case 4:  side (true); side (false); break;
        default: return;
    }
    // clang-format on

    g.setColour (band.colour.brighter (0.4f));
    g.strokePath (marks.createPathWithRoundedCorners (5.0f * u), juce::PathStrokeType (2.0f * u));
}

// An outer disc 1.7% of the outer width times `nodeScale`, in half-alpha band colour or
// `alternateColour`, with an opaque inner disc at 60% of that. For an outer width of 1000 at scale
// 1 the discs are 17 and 10.2 px. Disabled bands use `disabledColour`.
void VDQEQComponent::drawBandNode (juce::Graphics& g, float x, float y, int bandIndex)
{
    const auto& band = bands[(size_t) bandIndex];
    const auto diameter = 0.017f * (float) outerArea.getWidth() * nodeScale;
    const auto colour = band.enabled ? band.colour : disabledColour;

    g.setColour (alternateNodeColour ? alternateColour : colour.withAlpha ((juce::uint8) 0x80));
    g.fillEllipse (x - diameter * 0.5f, y - diameter * 0.5f, diameter, diameter);

    const auto inner = 0.6f * diameter;
    g.setColour (colour.withAlpha (1.0f));
    g.fillEllipse (x - inner * 0.5f, y - inner * 0.5f, inner, inner);

    if (nodeNumbers)
    {
        g.setColour (juce::Colours::white);
        // A fixed 12 pt size, unaffected by `nodeScale`.
        g.setFont (juce::Font (12.0f));
        // Centred on the 5 x 5 box at the node; the box given to the text is larger, as JUCE
        // leaves out whatever does not fit the width it is given.
        g.drawText (juce::String (bandIndex + 1), juce::Rectangle<float> (x - 2.0f, y - 2.0f, 5.0f, 5.0f).expanded (20.0f),
                    juce::Justification::centred, false);
    }
}

// The diameter, 1% of the outer width, is close to the node's inner disc (60% of 1.7%), so the
// ring outlines it.
void VDQEQComponent::drawHoverRing (juce::Graphics& g, float x, float y)
{
    const auto diameter = 0.01f * (float) outerArea.getWidth() * nodeScale;
    g.setColour (hoverRingColour);
    g.drawEllipse (x - diameter * 0.5f, y - diameter * 0.5f, diameter, diameter, 0.0016f * (float) getWidth() * nodeScale);
}

// Strokes the total curve three times, widest and faintest first. With an outer width of 1000 the
// lines are 2.3, 1.6 and 0.8 px. The total fill is drawn only when no band is selected, since a
// selected band draws its own fill.
void VDQEQComponent::drawResponseCurve (juce::Graphics& g)
{
    const auto outerWidth = (float) outerArea.getWidth();
    const auto curve = getDrawnTotalCurve();

    // A soft wide line under a brighter narrow one.
    // clang-format off
    const std::pair<juce::uint8, float> strokes[] = { { 0x4c, 0.0023f }, { 0xb2, 0.0016f }, { 0xff, 0.0008f } };
    // clang-format on

    for (const auto& [alpha, thickness] : strokes)
    {
        g.setColour (curveColour.withAlpha (alpha));
        g.strokePath (curve, juce::PathStrokeType (thickness * outerWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (! isValidBand (selectedBand) && showTotalFill)
    {
        g.setColour (totalFillColour);
        g.fillPath (roundedCurves ? totalFillPath.createPathWithRoundedCorners (0.008f * outerWidth) : totalFillPath);
    }
}

// One decimal and "Hz", so 440 gives "440.0 Hz", followed by the note name in parentheses when one
// is asked for and found.
juce::String VDQEQComponent::frequencyText (float frequency, bool withNoteName)
{
    auto text = juce::String (frequency, 1) + " Hz";

    if (withNoteName)
    {
        const auto note = getNoteNameForFrequency (frequency);

        if (note.isNotEmpty())
            text << " (" << note << ")";
    }

    return text;
}

void VDQEQComponent::drawFrequencyText (juce::Graphics& g)
{
    if (! isFrequencyTextShown())
        return;

    const auto& band = bands[(size_t) selectedBand];
    const auto width = (float) getWidth();
    const auto boxWidth = 0.078f * width * nodeScale;
    const auto lowest = (float) plotArea.getX() + 0.066f * width;
    const auto highest = (float) (plotArea.getX() + plotArea.getWidth()) - 0.14f * width;
    // Centred on the band, kept between 6.6% of the width right of the plot's left edge and 14% of
    // the width left of its right edge.
    const auto x = std::max (lowest, std::min (highest, frequencyToX (band.frequency) - boxWidth * 0.5f));

    g.setColour (valueTextColour);
    g.setFont (juce::Font (std::max (1.0f, 0.011f * (float) outerArea.getWidth() * nodeScale)));
    g.drawText (frequencyText (band.frequency, noteNames), juce::Rectangle<float> (x, (float) outerArea.getBottom() - 20.0f, boxWidth, 30.0f),
                juce::Justification::centred, false);
}

void VDQEQComponent::drawGainText (juce::Graphics& g)
{
    // Cuts have no gain readout.
    if (! isGainTextShown() || bands[(size_t) selectedBand].isCut)
        return;

    const auto& band = bands[(size_t) selectedBand];
    const auto width = (float) getWidth();
    const auto d = 0.008f * width * nodeScale;
    // Placed above the node's height and kept within the plot's vertical span, shifted up by `d`.
    const auto y = juce::jlimit ((float) plotArea.getY() - d, (float) plotArea.getBottom() - d, gainToY (band.gain) - 0.0117f * width * nodeScale);
    // Set further in from the right edge when the dB labels are hidden: 6% of the width instead of
    // 4.3%.
    const auto x = (int) ((float) outerArea.getRight() - nodeScale * (dbLabels ? 0.043f : 0.06f) * width);

    g.setColour (valueTextColour);
    g.setFont (juce::Font (std::max (1.0f, 0.011f * (float) outerArea.getWidth() * nodeScale)));
    g.drawFittedText (juce::String (decibelsOf (band.gain), 1) + " dB", juce::Rectangle<int> (x, (int) y, (int) (80.0f * nodeScale), 30),
                      juce::Justification::topLeft, 1);
}

// Only during a modifier drag: vertical lines at the ends of `allowedRange`, the range computed in
// `mouseDrag`. Bells get both lines, high shelf and high cut only the lower one, low cut and low
// shelf only the upper one.
void VDQEQComponent::drawRangeLines (juce::Graphics& g)
{
    const auto target = getSelectionTarget();

    if (! (modifierDragActive && showRangeLines && isValidBand (target)))
        return;

    const auto& band = bands[(size_t) target];
    g.setColour (band.colour.withAlpha (rangeLineAlpha));

    if (band.type == bell || band.type == highShelf || band.type == highCut)
        g.fillRect (juce::Rectangle<float> (frequencyToX (allowedRange.getStart()), 0.0f, 1.0f, (float) getHeight()));

    if (band.type == lowCut || band.type == lowShelf || band.type == bell)
        g.fillRect (juce::Rectangle<float> (frequencyToX (allowedRange.getEnd()), 0.0f, 1.0f, (float) getHeight()));
}
