/*
 * Draws preview images of the generated art: mock-ups of the editor window and a contact sheet of
 * every file. mockWindow makes an image, scales it by the window scale, and sets an origin and
 * clip for each panel. Each panel drawer then draws its bitmap first through drawImageAt, taking
 * the 2x bitmaps when the scale is above 1. Knobs, labels, waveform views and SVG icons follow on
 * top. The SVGs are parsed anew through parseSvg on every draw, and any text that fails to parse
 * is skipped without drawing. contactSheet places the bitmaps, the drawings and the icons at fixed
 * positions on one sheet.
 */
#include "Preview.h"

#include "Palette.h"

#include <cmath>

namespace artgen::preview
{

namespace
{
using juce::MathConstants;

// List-row colours for the preset browser: rowText for headings and plain entries, rowSelected for
// the selected entry.
const juce::Colour rowText { 0xff777b80 };
const juce::Colour rowSelected { 0xffe1eaf2 };

juce::Font font (const Fonts& fonts, float height, bool bold = false)
{
    return juce::Font (bold ? fonts.bold : fonts.regular).withHeight (height);
}

/** Stand-in for the editor's layered red glows: wide translucent strokes under the line. */
void strokeWithGlow (juce::Graphics& g, const juce::Path& path, float thickness, juce::Colour colour, float glowWidth)
{
    // Four translucent passes get narrower each time, so the overlap builds alpha towards the
    // line; with thickness 6 and glowWidth 30 the widths are 36, 25.8, 18 and 12. The solid stroke
    // comes last so it sits on top of the glow.
    for (auto k : { 1.0f, 0.66f, 0.4f, 0.2f })
    {
        g.setColour (palette::glowRed.withAlpha (0.07f));
        g.strokePath (path, juce::PathStrokeType (thickness + glowWidth * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawImageAt (juce::Graphics& g, const juce::Image& oneX, const juce::Image& twoX, float x, float y, bool useTwoX)
{
    const auto& image = useTwoX ? twoX : oneX;
    // The 2x bitmap is drawn at half size so it covers the same design area as the 1x one. Under
    // mockWindow's scale of 2 it then lands one bitmap pixel per device pixel.
    const auto k = useTwoX ? 0.5f : 1.0f;
    g.drawImageTransformed (image, juce::AffineTransform::scale (k).translated (x, y));
}

// Draws nothing when the SVG does not parse. With resize false the drawing keeps its own size and
// is only centred, so a 9x15 chevron sits in the middle of a 75x34 box.
void drawSvgWithin (juce::Graphics& g, const juce::String& svg, juce::Rectangle<float> area, bool resize)
{
    if (auto d = parseSvg (svg))
    {
        const auto bounds = d->getDrawableBounds();
        const auto placement = resize ? juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                      : juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::doNotResize);
        d->draw (g, 1.0f, placement.getTransformToFit (bounds, area));
    }
}

void drawSvgAt (juce::Graphics& g, const juce::String& svg, float x, float y)
{
    if (auto d = parseSvg (svg))
        d->drawAt (g, x, y, 1.0f);
}

void drawLabel (juce::Graphics& g, const Fonts& fonts, const juce::String& text, juce::Rectangle<float> area, float height,
                juce::Colour colour = palette::grey, juce::Justification just = juce::Justification::centred)
{
    g.setColour (colour);
    g.setFont (font (fonts, height));
    g.drawText (text, area, just, false);
}

// The ellipse is inset 40 from each edge and its radii are clamped at zero. Bounds of 781 x 792 at
// (65, -43) give rx 350.5, ry 356 and a centre at (455.5, 353). The orientation indexes spans with
// no range check, so it must be 0..3. Rows 1 and 3 end below their start, so those arcs run the
// other way.
void drawArcKnob (juce::Graphics& g, juce::Rectangle<float> b, int orientation, bool centred, float proportion)
{
    static const float spans[4][2] = { { 4.8694687f, 5.4977875f }, { 7.6969023f, 7.0685835f }, { 10.210176f, 10.838495f }, { 8.63938f, 8.011062f } };
    const auto rx = std::max (0.0f, b.getWidth() - 80.0f) / 2.0f;
    const auto ry = std::max (0.0f, b.getHeight() - 80.0f) / 2.0f;
    const auto cx = b.getX() + 40.0f + rx;
    const auto cy = b.getY() + 40.0f + ry;
    const auto start = spans[orientation][0];
    const auto end = spans[orientation][1];

    const auto arc = [&] (float a0, float a1) {
        juce::Path p;
        p.addCentredArc (cx, cy, rx, ry, 0.0f, a0, a1, true);
        return p;
    };

    g.setColour (palette::background2);
    g.strokePath (arc (start, end), juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // A centred knob grows its value arc from the middle of the span, so a proportion of 0.5 gives
    // an empty arc. Otherwise the arc grows from the start angle.
    const auto from = centred ? (start + end) * 0.5f : start;
    const auto to = start + (end - start) * proportion;
    strokeWithGlow (g, arc (from, to), 6.0f, palette::accent, 30.0f);

    juce::Path thumb;
    // addCentredArc measures angles from twelve o'clock, so a quarter turn is taken off to use cos
    // and sin. This keeps the thumb at the value arc's end.
    const auto tx = cx + std::cos (to - MathConstants<float>::halfPi) * rx;
    const auto ty = cy + std::sin (to - MathConstants<float>::halfPi) * ry;
    thumb.addEllipse (tx - 8.0f, ty - 8.0f, 16.0f, 16.0f);
    strokeWithGlow (g, thumb, 3.0f, palette::accent, 30.0f);
    g.fillPath (thumb);
}

void drawSmallKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float proportion)
{
    const auto b = bounds.reduced (bounds.getWidth() * 0.25f);
    const auto radius = std::min (b.getWidth(), b.getHeight()) * 0.5f;
    const auto lineWidth = radius * 0.15f;
    const auto arcRadius = radius - lineWidth * 0.5f;
    const auto start = MathConstants<float>::pi * 1.2f;
    const auto end = MathConstants<float>::pi * 2.8f;

    juce::Path track;
    track.addCentredArc (b.getCentreX(), b.getCentreY(), arcRadius, arcRadius, 0.0f, start, end, true);
    g.setColour (palette::outline);
    g.strokePath (track, juce::PathStrokeType (lineWidth * 0.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path value;
    value.addCentredArc (b.getCentreX(), b.getCentreY(), arcRadius, arcRadius, 0.0f, start, start + (end - start) * proportion, true);
    strokeWithGlow (g, value, lineWidth, palette::accent, 12.0f);
}

/** A row of peak bars like the waveform view draws for a decaying bass note. */
void drawWaveformView (juce::Graphics& g, juce::Rectangle<float> view, bool square, bool outline, bool loopMarker)
{
    const auto inner = view.reduced (6.0f);
    {
        // The saved state limits the clip to this block. The outline and square frame below sit at
        // an inset of 4, outside the inner clip at 6, and would be cut away if drawn inside it.
        juce::Graphics::ScopedSaveState state (g);
        juce::Path shape;

        if (square)
            shape.addRectangle (inner);
        else
            shape.addRoundedRectangle (inner, 8.0f);

        g.reduceClipRegion (shape);
        // Fades from fully transparent at the top to faint red at the bottom of the view.
        g.setGradientFill (juce::ColourGradient (palette::glowRed.withAlpha (0.0f), view.getX(), view.getY(),
                                                 palette::glowRed.withAlpha (26.0f / 255.0f), view.getX(), view.getBottom(), false));
        g.fillRect (view);

        const auto area = view.reduced (24.0f);
        // Each bar takes about 3 pixels including its 1-pixel gap, with a floor of one bar. The
        // output view is 271 wide, so the area is 223 and count is 74. barWidth is then (223 - 73)
        // / 74, about 2.03.
        const auto count = std::max (1, (int) ((area.getWidth() + 1.0f) / 3.0f));
        const auto barWidth = std::max (2.0f, (area.getWidth() - (float) (count - 1)) / (float) count);
        juce::Path bars;

        for (int i = 0; i < count; ++i)
        {
            const auto t = (float) i / (float) count;
            // An exponential decay over the row with a small sine wobble; the first bar is 0.95 *
            // 0.85 = 0.8075 of half the area height. Bars are centred on the area's middle line.
            const auto peak = 0.95f * std::exp (-3.2f * t) * (0.85f + 0.15f * std::sin ((float) i * 1.7f));
            const auto f = peak * area.getHeight() * 0.5f;
            bars.addRectangle (area.getX() + (float) i * (barWidth + 1.0f), area.getCentreY() - f * 0.5f, barWidth, f);
        }

        // Glow strokes of 12, 7.2 and 3.6 go under the bar fill.
        for (auto k : { 1.0f, 0.6f, 0.3f })
        {
            g.setColour (palette::glowRed.withAlpha (0.08f));
            g.strokePath (bars, juce::PathStrokeType (12.0f * k));
        }

        g.setColour (palette::accent);
        g.fillPath (bars);

        if (loopMarker)
        {
            g.setColour (juce::Colour (0xffd3d3d3));
            g.drawLine (view.getX() + 26.0f, view.getY() + 6.0f, view.getX() + 26.0f, view.getBottom() - 6.0f, 2.0f);
        }
    }

    if (outline)
    {
        g.setColour (palette::outline);
        g.drawRoundedRectangle (view.reduced (4.0f), 8.0f, 1.0f);
    }

    if (square)
    {
        g.setColour (palette::accent.withAlpha ((juce::uint8) 0x33));
        g.drawRect (view.reduced (4.0f), 1.0f);
    }
}

// The name is inset 12 on each side so the 12 x 22 arrows at either edge do not overlap it.
void drawSampleSelector (juce::Graphics& g, const Art& art, const Fonts& fonts, juce::Rectangle<float> b)
{
    drawLabel (g, fonts, "808 Halves", { b.getX() + 12.0f, b.getCentreY() - 13.0f, b.getWidth() - 24.0f, 25.0f }, 14.64f,
               palette::lightText, juce::Justification::centredLeft);
    drawSvgWithin (g, art.previous, { b.getX() + 2.0f, b.getCentreY() - 11.0f, 12.0f, 22.0f }, true);
    drawSvgWithin (g, art.next, { b.getRight() - 14.0f, b.getCentreY() - 11.0f, 12.0f, 22.0f }, true);
}

void drawSpeaker (juce::Graphics& g, juce::Point<float> c)
{
    // The main circle has radius 140.25. The two outer rings at 185 and 238 get a glow of four
    // widths plus a thin line, each scaled by that ring's alpha.
    const auto radius = 0.255f * 550.0f;

    for (auto [r, alpha] : { std::pair { 185.0f, 0.62f }, std::pair { 238.0f, 0.27f } })
    {
        juce::Path ring;
        ring.addEllipse (c.x - r, c.y - r, r * 2.0f, r * 2.0f);

        for (auto w : { 4.0f, 6.0f, 8.0f, 10.0f })
        {
            g.setColour (palette::glowRed.withAlpha (alpha * 0.1f));
            g.strokePath (ring, juce::PathStrokeType (w));
        }

        g.setColour (palette::accent.withAlpha (alpha));
        g.strokePath (ring, juce::PathStrokeType (2.0f));
    }

    juce::Path circle;
    circle.addEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
    strokeWithGlow (g, circle, 5.0f, palette::accent, 60.0f);
}

void drawMainFace (juce::Graphics& g, const Art& art, const Fonts& fonts, bool useTwoX)
{
    // The face bitmap is drawn first; everything after it overlays the bitmap in face coordinates,
    // which mockWindow has already offset and clipped.
    drawImageAt (g, art.mainFace[0], art.mainFace[1], 0.0f, 0.0f, useTwoX);
    drawSvgAt (g, art.makerLogo, 405.0f, 15.0f);
    drawSvgAt (g, art.productLogo, 358.0f, 39.0f);

    drawSpeaker (g, { 452.5f, 325.0f });

    // Four arcs share two bounding boxes and differ by orientation. The first two grow from the
    // centre of their span and the last two from its start.
    drawArcKnob (g, { 65.0f, -43.0f, 781.0f, 792.0f }, 0, true, 0.72f);
    drawArcKnob (g, { 65.0f, -43.0f, 781.0f, 792.0f }, 1, true, 0.5f);
    drawArcKnob (g, { 62.0f, -46.0f, 787.0f, 782.0f }, 2, false, 0.7f);
    drawArcKnob (g, { 62.0f, -46.0f, 787.0f, 782.0f }, 3, false, 0.25f);
    drawLabel (g, fonts, "Shape", { -5.0f, 265.0f, 150.0f, 50.0f }, 17.08f);
    drawLabel (g, fonts, "Width", { 765.0f, 265.0f, 150.0f, 50.0f }, 17.08f);
    drawLabel (g, fonts, "Filter", { -5.0f, 380.0f, 150.0f, 50.0f }, 17.08f);
    drawLabel (g, fonts, "Noise", { 765.0f, 380.0f, 150.0f, 50.0f }, 17.08f);

    const juce::Rectangle<float> heat { 422.0f, 549.0f, 61.0f, 60.0f };
    const auto metal = heat.withX (352.0f).withWidth (60.0f);
    const auto push = heat.withX (493.0f).withWidth (60.0f);
    const juce::Rectangle<float> gain { 844.0f, 31.0f, 40.0f, 40.0f };
    drawSmallKnob (g, heat, 0.35f);
    drawSmallKnob (g, metal, 0.0f);
    drawSmallKnob (g, push, 0.6f);
    drawSmallKnob (g, gain, 0.5f);

    for (auto [name, knob] : { std::pair { "Heat", heat }, std::pair { "Metal", metal }, std::pair { "Push", push } })
        drawLabel (g, fonts, name, { knob.getX() - 20.0f, knob.getBottom() - 10.0f, knob.getWidth() + 40.0f, 25.0f }, 17.08f);

    drawLabel (g, fonts, "Gain", { gain.getX() - 20.0f, gain.getBottom() - 1.0f, gain.getWidth() + 40.0f, 25.0f }, 14.64f);

    const juce::Rectangle<float> output { 317.0f, 190.0f, 271.0f, 270.0f };
    // The output view is drawn square, with its faint accent frame, with no rounded outline and no
    // loop marker.
    drawWaveformView (g, output, true, false, false);
    drawSampleSelector (g, art, fonts, { 362.5f, 400.0f, 180.0f, 30.0f });

    drawImageAt (g, art.questionIcon[0], art.questionIcon[1], 15.0f, 10.0f, useTwoX);
    drawImageAt (g, art.expandIcon[0], art.expandIcon[1], 52.0f, 10.0f, useTwoX);
    drawSvgWithin (g, art.save, { 250.0f, 650.0f, 15.0f, 15.0f }, true);

    // The preset bar and the EDIT button.
    const juce::Rectangle<float> bar { 277.0f, 640.0f, 350.0f, 35.0f };
    g.setColour (palette::outline);
    g.drawRoundedRectangle (bar.reduced (1.0f), 4.0f, 1.0f);
    // Dividers at 20% and 80% of the bar width, x 347 and x 557, separate the arrow areas from the
    // preset name.
    g.drawLine (bar.getX() + bar.getWidth() * 0.2f, bar.getY(), bar.getX() + bar.getWidth() * 0.2f, bar.getBottom(), 1.0f);
    g.drawLine (bar.getX() + bar.getWidth() * 0.8f, bar.getY(), bar.getX() + bar.getWidth() * 0.8f, bar.getBottom(), 1.0f);
    drawLabel (g, fonts, "808 - Halves", bar.reduced (20.0f, 0.0f), 19.52f, palette::lightText);
    drawSvgWithin (g, art.previous, { bar.getX(), bar.getY(), 75.0f, 34.0f }, false);
    drawSvgWithin (g, art.next, { bar.getRight() - 75.0f, bar.getY(), 75.0f, 34.0f }, false);

    const juce::Rectangle<float> edit { 765.0f, 627.0f, 130.0f, 59.5f };
    g.setColour (palette::outline);
    // Reduced by 14, the button outline is 102 x 31.5 and centred in the label's box.
    g.drawRoundedRectangle (edit.reduced (14.0f), 4.0f, 1.0f);
    drawLabel (g, fonts, "EDIT", edit, 17.08f, palette::outline);
}

void drawPresetBrowser (juce::Graphics& g, const Art& art, const Fonts& fonts, bool useTwoX)
{
    drawImageAt (g, art.presetBrowser[0], art.presetBrowser[1], 0.0f, 0.0f, useTwoX);

    const char* modes[] = { "All", "Type", "Genre", "Favorites" };

    // Four mode tabs of 70 each; the first is shown active in the accent colour.
    for (int i = 0; i < 4; ++i)
        drawLabel (g, fonts, modes[i], { 70.0f * (float) i, 0.0f, 70.0f, 50.0f }, 17.08f, i == 0 ? palette::accent : palette::outline);

    g.setColour (palette::outline);
    g.drawLine (5.0f, 50.0f, 298.0f, 50.0f, 1.0f);

    // Each row is a heading, or an entry that may be selected or a favourite; favourite and
    // selected decide which star is drawn, if any.
    struct Row
    {
        const char* name;
        bool heading, selected, favourite;
    };
    const Row rows[] = { { "Factory", true, false, false }, { "808 - Halves", false, true, false }, { "Bass - Deep Sub", false, false, true }, { "Bass - Growl", false, false, false }, { "Keys - Glass", false, false, false }, { "Leads - Hard", false, false, true }, { "Pads - Slow Bloom", false, false, false }, { "User", true, false, false }, { "My Kick", false, false, false } };
    const auto rowWidth = 284.0f - 13.0f;
    // Rows are 38 tall starting at y 58; headings are bold at x 18 and entries are indented to x
    // 28.
    auto y = 58.0f;

    for (const auto& row : rows)
    {
        if (row.heading)
        {
            g.setColour (rowText);
            g.setFont (font (fonts, 20.0f, true));
            g.drawText (row.name, juce::Rectangle<float> (18.0f, y, rowWidth - 20.0f, 38.0f), juce::Justification::centredLeft, false);
        }
        else
        {
            drawLabel (g, fonts, row.name, { 28.0f, y, rowWidth - 40.0f, 38.0f }, 17.08f,
                       row.selected ? rowSelected : rowText, juce::Justification::centredLeft);

            // A favourite gets the filled star. A selected row that is not a favourite gets the
            // empty star, and other rows get none. The star's x is 8 + 271 - 35 = 244.
            if (row.favourite || row.selected)
                drawSvgAt (g, row.favourite ? art.starFilled : art.starEmpty, 8.0f + rowWidth - 15.0f - 20.0f, y + (38.0f - 15.0f) * 0.5f);
        }

        y += 38.0f;
    }

    g.setColour (palette::background2);
    // Scrollbar track 3 wide at x 284, then a thumb 7 wide and 180 tall centred on it at x 282.
    g.fillRoundedRectangle (8.0f + rowWidth + 5.0f, 58.0f, 3.0f, 624.0f, 2.0f);
    g.setColour (juce::Colour (0xff94959f));
    g.fillRoundedRectangle (8.0f + rowWidth + 3.0f, 58.0f, 7.0f, 180.0f, 4.0f);
}

void drawEditPanel (juce::Graphics& g, const Art& art, const Fonts& fonts, bool useTwoX)
{
    drawImageAt (g, art.editPanel[0], art.editPanel[1], 0.0f, 0.0f, useTwoX);

    const char* tabs[] = { "SAMPLE", "ENVELOPES", "WIDTH", "NOISE", "FILTER" };

    for (int i = 0; i < 5; ++i)
    {
        // Tabs are spaced 59 apart but 86 tall, so their boxes overlap. Reduced by 14, each
        // outline is 58 tall, leaving a 1-pixel gap between neighbours; the last box is 84, giving
        // 56.
        const juce::Rectangle<float> button { -9.0f, -10.0f + 59.0f * (float) i, 315.0f, i == 4 ? 84.0f : 86.0f };

        // Tab 0 is drawn as selected, in the accent colour with no outline. The clip from x 6
        // hides the outlines' left edge at x 5, so they stay open towards the panel's side. Only
        // tab 1 rounds a corner, its top left.
        if (i > 0)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (juce::Rectangle<int> (6, 0, 400, 400));
            const auto outline = button.reduced (14.0f);
            juce::Path p;
            p.addRoundedRectangle (outline.getX(), outline.getY(), outline.getWidth(), outline.getHeight(), 8.0f, 8.0f,
                                   false, i == 1, false, false);
            g.setColour (palette::outline);
            g.strokePath (p, juce::PathStrokeType (1.0f));
        }

        drawLabel (g, fonts, tabs[i], button, 17.08f, i == 0 ? palette::accent : palette::outline);
    }

    // The sample page.
    const juce::Rectangle<float> view { 482.0f, 49.0f, 605.0f, 121.0f };
    drawWaveformView (g, view, false, true, true);
    // The selector is centred under the view: (605 - 180) / 2 in integer arithmetic is 212.
    drawSampleSelector (g, art, fonts, { view.getX() + (float) ((605 - 180) / 2), view.getBottom() - 32.0f, 180.0f, 30.0f });

    const char* knobs[] = { "Start", "Length", "In", "Out", "Loop", "Glide" };

    for (int i = 0; i < 6; ++i)
    {
        // Six knobs 100 apart from x 510, with values rising from 0.1 to 0.85 in steps of 0.15.
        const juce::Rectangle<float> knob { 510.0f + 100.0f * (float) i, 181.0f, 60.0f, 60.0f };
        drawSmallKnob (g, knob, 0.15f * (float) i + 0.1f);
        drawLabel (g, fonts, knobs[i], { knob.getX() - 20.0f, knob.getBottom() - 10.0f, 100.0f, 25.0f }, 17.08f);
    }

    g.setColour (palette::background2);
    // A vertical pitch slider from y 208 up to y 62, with its 8-pixel thumb centred at (454, 135).
    g.drawLine (454.0f, 208.0f, 454.0f, 62.0f, 2.0f);
    g.setColour (palette::accent);
    g.fillEllipse (450.0f, 131.0f, 8.0f, 8.0f);
    drawLabel (g, fonts, "Pitch", { 405.0f, 231.0f, 98.0f, 25.0f }, 17.08f);
}
} // namespace

std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svgText)
{
    // Returns null when the text is not XML, and passes on whatever createFromSVG returns; every
    // caller tests the pointer before drawing.
    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}

juce::Image mockWindow (const Art& art, const Fonts& fonts, bool expanded, float scale)
{
    const auto designWidth = expanded ? 1200 : 900;
    const auto designHeight = expanded ? 1003 : 700;
    // Only scales above 1 take the 2x bitmaps. At the 0.6 .. 1.0 window scales the 1x bitmaps are
    // drawn and scaled down.
    const auto useTwoX = scale > 1.0f;

    // The size is truncated to whole pixels, so a compact window at 0.6 is 540 x 420. The black
    // fill is done before the scale transform is added.
    juce::Image image (juce::Image::RGB, (int) ((float) designWidth * scale), (int) ((float) designHeight * scale), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.fillAll (juce::Colours::black);
    g.addTransform (juce::AffineTransform::scale (scale));

    if (expanded)
    {
        {
            // The edit panel goes first, at y 695, so the browser and face drawn after it cover
            // its top 5 rows.
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin ({ 0, 695 });
            drawEditPanel (g, art, fonts, useTwoX);
        }

        {
            juce::Graphics::ScopedSaveState state (g);
            // The browser is clipped to its own 300 x 700. The face then starts at x 295, over the
            // browser's right 5 columns.
            g.reduceClipRegion (0, 0, 300, 700);
            drawPresetBrowser (g, art, fonts, useTwoX);
        }

        // This state is restored only when the function returns, and nothing draws after the face.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin ({ 295, 0 });
        g.reduceClipRegion (0, 0, 905, 700);
        drawMainFace (g, art, fonts, useTwoX);
    }
    else
    {
        // Shifting the origin to -5 drops the face's transparent left 5 columns off the window's
        // edge. The clip is given in the shifted, scaled coordinates.
        g.setOrigin ({ -5, 0 });
        g.reduceClipRegion (0, 0, 905, 700);
        drawMainFace (g, art, fonts, useTwoX);
    }

    return image;
}

juce::Image contactSheet (const Art& art, const Fonts& fonts)
{
    // A fixed-size sheet; the three panels are drawn at 1x with captions 20 pixels above each.
    juce::Image sheet (juce::Image::RGB, 1780, 1340, true, juce::SoftwareImageType());
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff0c0c0e));

    const auto caption = [&] (const juce::String& text, float x, float y) {
        drawLabel (g, fonts, text, { x, y, 600.0f, 18.0f }, 14.0f, juce::Colour (0xff9a9ca4), juce::Justification::centredLeft);
    };

    caption ("bg_main.png 905x700", 20.0f, 6.0f);
    g.drawImageAt (art.mainFace[0], 20, 26);
    caption ("bg_presets.png 300x700", 945.0f, 6.0f);
    g.drawImageAt (art.presetBrowser[0], 945, 26);
    caption ("bg_edit.png 1200x300 (shown on black, as in the window)", 20.0f, 740.0f);
    g.drawImageAt (art.editPanel[0], 20, 760);

    // Drawings, at their size and magnified 6 times, on the face's colour.
    auto x = 1270.0f;
    auto y = 26.0f;
    g.setColour (palette::background1);
    g.fillRect (1260.0f, 20.0f, 500.0f, 1010.0f);

    // Each entry advances y by 20 for its caption, then by the magnified height plus 14. When the
    // SVG fails to parse, only the caption is drawn. The magnified copy sits 20 pixels to the
    // right of the natural-size one.
    const auto show = [&] (const juce::String& name, const juce::String& svg, float magnify) {
        caption (name, x, y);
        y += 20.0f;

        if (auto d = parseSvg (svg))
        {
            const auto b = d->getDrawableBounds();
            d->drawAt (g, x, y, 1.0f);
            d->draw (g, 1.0f, juce::AffineTransform::scale (magnify).translated (x + b.getWidth() + 20.0f, y));
            y += b.getHeight() * magnify + 14.0f;
        }
    };

    show ("vornalis_logo.svg 85x14", art.makerLogo, 4.0f);
    show ("brolk_logo.svg 177x32", art.productLogo, 1.5f);
    show ("preset_previous.svg 9x15", art.previous, 6.0f);
    show ("preset_next.svg 9x15", art.next, 6.0f);
    show ("save_icon.svg 15x15", art.save, 6.0f);
    show ("star_empty_icon.svg 15x15", art.starEmpty, 6.0f);
    show ("star_filled_icon.svg 15x15", art.starFilled, 6.0f);

    // The icons at 1x and 2x, and the 1x ones magnified without smoothing to show their pixels.
    x = 1270.0f;
    y = 1050.0f;
    caption ("expand_icon, question_icon: 1x, 2x, then 1x and 2x magnified", x, y);
    y += 24.0f;
    g.setColour (palette::background1);
    g.fillRect (x - 10.0f, y - 6.0f, 500.0f, 190.0f);

    for (int i = 0; i < 2; ++i)
    {
        const auto& one = i == 0 ? art.expandIcon[0] : art.questionIcon[0];
        const auto& two = i == 0 ? art.expandIcon[1] : art.questionIcon[1];
        const auto rowY = (int) y + i * 90;
        g.drawImageAt (one, (int) x, rowY);
        g.drawImageAt (two, (int) x + 40, rowY);
        // Low-quality resampling while magnifying shows the pixels unsmoothed; quality is then set
        // to medium for the next row. The 1x icon at 3x and the 2x icon at 1.5x come out the same
        // size side by side.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (one, juce::AffineTransform::scale (3.0f).translated (x + 110.0f, (float) rowY));
        g.drawImageTransformed (two, juce::AffineTransform::scale (1.5f).translated (x + 210.0f, (float) rowY));
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    }

    return sheet;
}

} // namespace artgen::preview
