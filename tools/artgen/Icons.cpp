#include "Icons.h"

#include "Canvas.h"
#include "Palette.h"

namespace artgen::icons
{

namespace
{
constexpr int iconSize = 26;
const juce::Point<float> centre { 13.0f, 13.0f };

// The glyphs are light but not white, so they sit with the face's grey labels; the ring
// that frames them is quieter still.
const juce::Colour glyphColour { 0xffc3c5cb };
const juce::Colour ringColour = palette::grey;

/** A thin ring with a faint dark inside, the common frame of both buttons. */
void paintFrame (Canvas& c)
{
    juce::Path disc;
    disc.addEllipse (1.5f, 1.5f, 23.0f, 23.0f);
    c.fill (c.mask (disc), Rgba { 0.0f, 0.0f, 0.0f, 0.18f });

    juce::Path ring;
    ring.addEllipse (1.6f, 1.6f, 22.8f, 22.8f);
    c.fill (c.strokeMask (ring, 1.2f), Rgba::of (ringColour));
}
} // namespace

juce::Image drawExpandIcon (float scale)
{
    Canvas c (iconSize, iconSize, scale);
    paintFrame (c);

    juce::Path glyph;
    glyph.startNewSubPath (9.2f, 16.8f);
    glyph.lineTo (16.8f, 9.2f);

    glyph.startNewSubPath (12.6f, 8.0f);
    glyph.lineTo (18.0f, 8.0f);
    glyph.lineTo (18.0f, 13.4f);

    glyph.startNewSubPath (8.0f, 12.6f);
    glyph.lineTo (8.0f, 18.0f);
    glyph.lineTo (13.4f, 18.0f);

    c.fill (c.strokeMask (glyph, 1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded), Rgba::of (glyphColour));
    return c.toImage (true);
}

juce::Image drawQuestionIcon (const Fonts& fonts, float scale)
{
    Canvas c (iconSize, iconSize, scale);
    paintFrame (c);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (fonts.bold).withHeight (20.0f), "?", 0.0f, 0.0f);
    juce::Path mark;
    glyphs.createPath (mark);

    // Sized by its cap height and centred optically (the dot makes the mark look low, so it sits
    // a fraction above the geometric middle).
    const auto bounds = mark.getBounds();
    const auto height = 12.0f;
    const auto k = height / bounds.getHeight();
    mark.applyTransform (juce::AffineTransform::translation (-bounds.getCentreX(), -bounds.getCentreY())
                             .scaled (k)
                             .translated (centre.x, centre.y - 0.1f));

    c.fill (c.mask (mark), Rgba::of (glyphColour));
    return c.toImage (true);
}

} // namespace artgen::icons
