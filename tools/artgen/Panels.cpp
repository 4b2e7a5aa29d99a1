#include "Panels.h"

#include "Canvas.h"
#include "Palette.h"

#include <cmath>

namespace artgen::panels
{

namespace
{
constexpr float plateCorner = 10.0f;

const Rgba white { 1.0f, 1.0f, 1.0f, 1.0f };
const Rgba black { 0.0f, 0.0f, 0.0f, 1.0f };

juce::Path roundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r, corner);
    return p;
}

juce::Path rectangle (juce::Rectangle<float> r)
{
    juce::Path p;
    p.addRectangle (r);
    return p;
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return p;
}

/** A dark plate with a soft top light, darker edges, grain and a lighter bevelled rim. The
        gradient runs over the given span of y so that plates side by side match. */
void paintPlate (Canvas& c, juce::Rectangle<float> plate, float gradientTop, float gradientBottom, std::uint32_t seed)
{
    const auto shape = roundedRect (plate, plateCorner);
    const auto m = c.mask (shape);

    c.fill (m, linearGradient ({ 0.0f, gradientTop }, { 0.0f, gradientBottom },
                               { { 0.0f, Rgba::of (palette::background1) },
                                 { 0.55f, Rgba::of (palette::background1.interpolatedWith (palette::background0, 0.6f)) },
                                 { 1.0f, Rgba::of (palette::background0) } }));

    // A broad light falling from above the middle of the plate.
    c.fill (m, radialGradient ({ plate.getCentreX(), plate.getY() - 40.0f }, std::max (plate.getWidth(), plate.getHeight()) * 0.75f,
                               { { 0.0f, white.withAlpha (0.045f) }, { 1.0f, white.withAlpha (0.0f) } }, 0.8f));

    // Edges fall off into the shadow of the chassis.
    c.innerShadow (m, 0.0f, 0.0f, 26.0f, black.withAlpha (0.32f));

    c.addGrain (m, 2.6f, 1.2f, 22.0f, seed);

    // The bevel: the top edge catches the light, the bottom edge sits in shadow.
    c.innerShadow (m, 0.0f, 2.0f, 1.2f, white.withAlpha (0.07f));
    c.innerShadow (m, 0.0f, -2.0f, 1.5f, black.withAlpha (0.35f));

    // The lighter rim line, brightest at the top.
    const auto rim = c.strokeMask (roundedRect (plate.reduced (0.5f), plateCorner - 0.5f), 1.0f);
    c.fill (rim, linearGradient ({ 0.0f, plate.getY() }, { 0.0f, plate.getBottom() },
                                 { { 0.0f, Rgba::of (palette::outline.brighter (0.25f)) },
                                   { 0.25f, Rgba::of (palette::outline) },
                                   { 1.0f, Rgba::of (palette::outline.interpolatedWith (palette::background0, 0.55f)) } }));
}

/** A shallow recess, shadowed along its top inner edge and catching light along its bottom. */
void paintRecess (Canvas& c, const juce::Path& shape, juce::Rectangle<float> bounds, juce::Colour fillTop, juce::Colour fillBottom, std::uint32_t seed)
{
    const auto m = c.mask (shape);

    c.fill (m, linearGradient ({ 0.0f, bounds.getY() }, { 0.0f, bounds.getBottom() },
                               { { 0.0f, Rgba::of (fillTop) }, { 1.0f, Rgba::of (fillBottom) } }));
    c.addGrain (m, 2.0f, 0.8f, 16.0f, seed);
    c.innerShadow (m, 0.0f, 3.0f, 4.0f, black.withAlpha (0.55f));
    c.innerShadow (m, 0.0f, 0.0f, 10.0f, black.withAlpha (0.25f));
    c.innerShadow (m, 0.0f, -1.0f, 0.6f, white.withAlpha (0.05f));

    // The lip around the opening: light below, nearly nothing above.
    const auto lip = c.strokeMask (shape, 1.0f) * m.inverted();
    c.fill (lip, linearGradient ({ 0.0f, bounds.getY() }, { 0.0f, bounds.getBottom() },
                                 { { 0.0f, white.withAlpha (0.0f) }, { 0.6f, white.withAlpha (0.02f) }, { 1.0f, white.withAlpha (0.10f) } }));
}

// The plates, in each picture's own design pixels. The editor puts the browser at x 0, the face
// at x 295 over the browser's last 5 columns (x -5 in the compact view) and the edit panel at
// y 695 under the face's and the browser's last 5 rows. These rectangles leave 4 pixels of the
// editor's black between neighbouring plates and along the window's edges in both views.
juce::Rectangle<float> facePlate() { return { 9.0f, 4.0f, 892.0f, 692.0f }; }
juce::Rectangle<float> browserPlate() { return { 4.0f, 4.0f, 296.0f, 692.0f }; }
juce::Rectangle<float> editPlate() { return { 4.0f, 5.0f, 1192.0f, 295.0f }; }

// The speaker and the output view sit around this point of the main face.
const juce::Point<float> speakerCentre { 452.5f, 325.0f };
constexpr float coneRadius = 203.0f;
constexpr float surroundRadius = 225.0f;

/** The speaker well behind the output view: a dark cone inside a rubber-like surround. */
void paintSpeaker (Canvas& c)
{
    const auto outer = c.mask (circle (speakerCentre, surroundRadius + 2.0f));

    // The gasket: a thin dark gap where the surround meets the plate, with a lit lower lip.
    c.dropShadow (outer, 0.0f, 2.0f, 5.0f, black.withAlpha (0.35f));
    c.fill (outer, Rgba::of (juce::Colour (0xff141518)));
    const auto lip = c.strokeMask (circle (speakerCentre, surroundRadius + 2.5f), 1.0f);
    c.fill (lip, linearGradient ({ 0.0f, speakerCentre.y - surroundRadius }, { 0.0f, speakerCentre.y + surroundRadius },
                                 { { 0.0f, black.withAlpha (0.3f) }, { 0.5f, Rgba::of (palette::outline).withAlpha (0.35f) }, { 1.0f, Rgba::of (palette::outline).withAlpha (0.9f) } }));

    // The surround, shaded as a half torus lit from above.
    juce::Path ring;
    ring.addEllipse (speakerCentre.x - surroundRadius, speakerCentre.y - surroundRadius, surroundRadius * 2.0f, surroundRadius * 2.0f);
    ring.addEllipse (speakerCentre.x - coneRadius, speakerCentre.y - coneRadius, coneRadius * 2.0f, coneRadius * 2.0f);
    ring.setUsingNonZeroWinding (false);
    const auto surround = c.mask (ring);
    const auto base = Rgba::of (juce::Colour (0xff25262b));

    c.fill (surround, [base] (float x, float y) {
        const auto dx = x - speakerCentre.x;
        const auto dy = y - speakerCentre.y;
        const auto r = std::sqrt (dx * dx + dy * dy);
        const auto t = juce::jlimit (0.0f, 1.0f, (r - coneRadius) / (surroundRadius - coneRadius));
        const auto uy = r > 0.0f ? dy / r : 0.0f;
        const auto ux = r > 0.0f ? dx / r : 0.0f;

        // Light from above and a little to the left.
        const auto slope = std::cos (juce::MathConstants<float>::pi * t);
        const auto diffuse = slope * (0.9f * uy + 0.25f * ux);
        const auto crest = std::sin (juce::MathConstants<float>::pi * t);
        const auto lift = 0.045f * diffuse + 0.012f * crest;
        return Rgba { base.r + lift, base.g + lift, base.b + lift * 1.1f, 1.0f };
    });
    c.addGrain (surround, 2.2f, 0.6f, 14.0f, 0x5a11u);

    // The cone: darker towards its centre, set a little below the surround.
    const auto cone = c.mask (circle (speakerCentre, coneRadius));
    c.fill (cone, radialGradient (speakerCentre, coneRadius,
                                  { { 0.0f, Rgba::of (juce::Colour (0xff18191d)) },
                                    { 0.62f, Rgba::of (juce::Colour (0xff1c1d21)) },
                                    { 1.0f, Rgba::of (juce::Colour (0xff222328)) } }));
    c.fill (cone, radialGradient ({ speakerCentre.x - 40.0f, speakerCentre.y - 120.0f }, coneRadius * 1.1f,
                                  { { 0.0f, white.withAlpha (0.025f) }, { 1.0f, white.withAlpha (0.0f) } }));
    c.addGrain (cone, 2.2f, 0.9f, 18.0f, 0xc0e1u);
    c.innerShadow (cone, 0.0f, 3.0f, 3.5f, black.withAlpha (0.6f));
    c.innerShadow (cone, 0.0f, 0.0f, 9.0f, black.withAlpha (0.25f));

    // The fine edge where cone and surround meet.
    const auto seam = c.strokeMask (circle (speakerCentre, coneRadius + 0.5f), 1.0f);
    c.fill (seam, linearGradient ({ 0.0f, speakerCentre.y - coneRadius }, { 0.0f, speakerCentre.y + coneRadius },
                                  { { 0.0f, white.withAlpha (0.07f) }, { 1.0f, black.withAlpha (0.25f) } }));
}
} // namespace

//==============================================================================
juce::Image drawMainFace (float scale)
{
    Canvas c (905, 700, scale);

    // The editor's black around the plate, except the strip that shows the browser behind.
    c.fill (c.mask (rectangle ({ 5.0f, 0.0f, 900.0f, 700.0f })), Rgba::of (palette::chassis));

    paintPlate (c, facePlate(), 4.0f, 696.0f, 0xf4ceu);
    paintSpeaker (c);

    return c.toImage (true);
}

juce::Image drawEditPanel (float scale)
{
    Canvas c (1200, 300, scale);
    paintPlate (c, editPlate(), 5.0f, 300.0f, 0xed17u);
    return c.toImage (true);
}

juce::Image drawPresetBrowser (float scale)
{
    Canvas c (300, 700, scale);
    c.fill (c.full(), Rgba::of (palette::chassis));
    paintPlate (c, browserPlate(), 4.0f, 696.0f, 0xb70au);

    // The well that holds the category and preset lists, below the mode buttons.
    const juce::Rectangle<float> well { 6.0f, 55.0f, 288.0f, 633.0f };
    paintRecess (c, roundedRect (well, 6.0f), well, juce::Colour (0xff1d1e22), juce::Colour (0xff1f2025), 0x7e11u);

    return c.toImage (false);
}

} // namespace artgen::panels
