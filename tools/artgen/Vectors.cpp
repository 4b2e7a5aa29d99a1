#include "Vectors.h"

#include "Palette.h"

#include <cstdio>
#include <vector>

namespace artgen::vectors
{

namespace
{
juce::String number (float v)
{
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.3f", (double) v);
    auto s = juce::String (buffer);

    if (s.containsChar ('.'))
        s = s.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return s == "-0" ? juce::String ("0") : s;
}

juce::String hex (juce::Colour c)
{
    return "#" + c.toDisplayString (false).toUpperCase();
}

juce::String document (int width, int height, const juce::String& body, const juce::String& defs = {})
{
    juce::String s;
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
      << "\" viewBox=\"0 0 " << width << " " << height << "\">\n";

    if (defs.isNotEmpty())
        s << "  <defs>\n"
          << defs << "  </defs>\n";

    // An invisible frame of the picture's full size: JUCE sizes a parsed drawable by what it
    // draws, and the editor lays the drawings out by that size, so without it a wordmark would
    // shrink to its letters and lose its place in the box.
    s << "  <rect x=\"0\" y=\"0\" width=\"" << width << "\" height=\"" << height << "\" fill=\"none\"/>\n";
    s << body << "</svg>\n";
    return s;
}

/** A line of text as glyph outlines, with extra space between letters (a fraction of the height). */
juce::Path textOutline (juce::Typeface::Ptr typeface, const juce::String& text, float height, float tracking)
{
    const auto font = juce::Font (typeface).withHeight (height).withExtraKerningFactor (tracking);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);

    juce::Path path;
    glyphs.createPath (path);
    return path;
}

/** Scales a path to fit the area (keeping its proportions) and centres it there. */
juce::Path fitted (juce::Path path, juce::Rectangle<float> area)
{
    path.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                             .getTransformToFit (path.getBounds(), area));
    return path;
}

void addPolygon (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    auto first = true;

    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);

        first = false;
    }

    path.closeSubPath();
}

juce::Path chevronPath (bool pointsLeft)
{
    // Two arms meeting in a soft point, drawn as one filled outline so that the file holds a
    // plain fill and nothing but white.
    juce::Path arms;
    const auto tipX = pointsLeft ? 2.3f : 6.7f;
    const auto endX = pointsLeft ? 6.9f : 2.1f;
    arms.startNewSubPath (endX, 2.1f);
    arms.lineTo (tipX, 7.5f);
    arms.lineTo (endX, 12.9f);

    juce::Path outline;
    juce::PathStrokeType (1.7f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded).createStrokedPath (outline, arms);
    return outline;
}
} // namespace

juce::String toPathData (const juce::Path& path)
{
    juce::String d;
    juce::Path::Iterator it (path);

    const auto point = [] (float x, float y) { return number (x) + " " + number (y); };

    while (it.next())
    {
        if (d.isNotEmpty())
            d << " ";

        // clang-format off
        switch (it.elementType)
        {
            case juce::Path::Iterator::startNewSubPath: d << "M" << point (it.x1, it.y1); break;
            case juce::Path::Iterator::lineTo:          d << "L" << point (it.x1, it.y1); break;
            case juce::Path::Iterator::quadraticTo:     d << "Q" << point (it.x1, it.y1) << " " << point (it.x2, it.y2); break;
            case juce::Path::Iterator::cubicTo:         d << "C" << point (it.x1, it.y1) << " " << point (it.x2, it.y2) << " " << point (it.x3, it.y3); break;
            case juce::Path::Iterator::closePath:       d << "Z"; break;
            default: break;
        }
        // clang-format on
    }

    return d;
}

// The face places both wordmarks a few pixels left of the speaker's vertical axis (x 452.5 of the
// face; the maker's box starts at x 405, the product's at 358). The letters are set on that axis
// inside their boxes, so that the names line up with the speaker below them.
constexpr float makerAxis = 452.5f - 405.0f;
constexpr float productAxis = 452.5f - 358.0f;

juce::String makerWordmark (const Fonts& fonts)
{
    // Spaced capitals in the regular weight and the quiet grey of the list text, so that the
    // maker's name stays in the background of the product's.
    const auto text = fitted (textOutline (fonts.regular, "VORNALIS", 20.0f, 0.2f),
                              juce::Rectangle<float> (75.0f, 9.0f).withCentre ({ makerAxis, 7.0f }));

    juce::String body;
    body << "  <path fill=\"" << hex (palette::greyLight) << "\" d=\"" << toPathData (text) << "\"/>\n";
    return document (85, 14, body);
}

juce::String productWordmark (const Fonts& fonts)
{
    const auto text = fitted (textOutline (fonts.bold, "BROLK", 40.0f, 0.17f),
                              juce::Rectangle<float> (165.0f, 26.0f).withCentre ({ productAxis, 16.0f }));
    const auto bounds = text.getBounds();

    // Brushed light metal: bright at the cap line, a little darker towards the baseline.
    juce::String defs;
    defs << "    <linearGradient id=\"face\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" << number (bounds.getY())
         << "\" x2=\"0\" y2=\"" << number (bounds.getBottom()) << "\">\n"
         << "      <stop offset=\"0\" stop-color=\"#F4F4F6\"/>\n"
         << "      <stop offset=\"0.55\" stop-color=\"" << hex (palette::lightText) << "\"/>\n"
         << "      <stop offset=\"1\" stop-color=\"#A9ACB4\"/>\n"
         << "    </linearGradient>\n";

    juce::String body;
    body << "  <path fill=\"url(#face)\" d=\"" << toPathData (text) << "\"/>\n";
    return document (177, 32, body, defs);
}

juce::String chevron (bool pointsLeft)
{
    juce::String body;
    body << "  <path fill=\"#FFFFFF\" d=\"" << toPathData (chevronPath (pointsLeft)) << "\"/>\n";
    return document (9, 15, body);
}

juce::String saveIcon()
{
    // A floppy disk: a frame with a cut corner, the metal shutter at the top and the label below.
    // Holes run against the outer outline, so the default non-zero rule cuts them out and the
    // shutter and label merge with the frame where they touch it.
    juce::Path p;
    addPolygon (p, { { 2.5f, 1.5f }, { 10.5f, 1.5f }, { 13.5f, 4.5f }, { 13.5f, 12.5f }, { 12.5f, 13.5f }, { 2.5f, 13.5f }, { 1.5f, 12.5f }, { 1.5f, 2.5f } });
    addPolygon (p, { { 2.75f, 2.75f }, { 2.75f, 12.25f }, { 12.25f, 12.25f }, { 12.25f, 5.02f }, { 9.98f, 2.75f } });
    addPolygon (p, { { 4.5f, 2.0f }, { 9.5f, 2.0f }, { 9.5f, 5.75f }, { 4.5f, 5.75f } });
    addPolygon (p, { { 7.5f, 2.75f }, { 7.5f, 4.75f }, { 8.5f, 4.75f }, { 8.5f, 2.75f } });
    addPolygon (p, { { 4.0f, 8.25f }, { 11.0f, 8.25f }, { 11.0f, 13.0f }, { 4.0f, 13.0f } });
    addPolygon (p, { { 5.25f, 9.5f }, { 5.25f, 12.5f }, { 9.75f, 12.5f }, { 9.75f, 9.5f } });

    juce::String body;
    body << "  <path fill=\"#FFFFFF\" d=\"" << toPathData (p) << "\"/>\n";
    return document (15, 15, body);
}

juce::Path starPath()
{
    juce::Path p;
    p.addStar ({ 7.5f, 8.05f }, 5, 2.85f, 6.55f);
    return p;
}

juce::String star (bool filled)
{
    juce::String body;

    if (filled)
        body << "  <path fill=\"" << hex (palette::accent) << "\" stroke=\"" << hex (palette::accent)
             << "\" stroke-width=\"0.9\" stroke-linejoin=\"round\" d=\"" << toPathData (starPath()) << "\"/>\n";
    else
        body << "  <path fill=\"none\" stroke=\"" << hex (palette::greyLight)
             << "\" stroke-width=\"1.1\" stroke-linejoin=\"round\" d=\"" << toPathData (starPath()) << "\"/>\n";

    return document (15, 15, body);
}

} // namespace artgen::vectors
