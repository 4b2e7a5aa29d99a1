/*
 * Tests for a picture cache that paints something once into an image matched to the device's
 * pixels, then copies that image into later frames. The parameterised test paints knob-like
 * drawing both directly and through the picture, at several scales and part-pixel origins, and
 * checks that the copy matches within rounding. Another test checks when the picture must be
 * painted again. The last test applies the same caching to a whole component through its cached
 * image, which paints again only after the component or a child repaints.
 */
#include "framework/gui/DevicePicture.h"
#include "framework/gui/LayeredShadow.h"
#include "support/GuiTestSupport.h"

namespace
{
/** Something a knob might draw: a glowing arc, a filled dot and a label. */
void paintKnobLikeThings (juce::Graphics& g)
{
    // Two glow layers of radius 12 and 4 around a stroked arc. Anti-aliased edges, a translucent
    // dot and text give the copy soft pixels it could get wrong.
    LayeredShadow glow { ShadowLayer { juce::Colour (0xbfff0000), 12, {}, 0, false }, ShadowLayer { juce::Colour (0xbfff0000), 4, {}, 0, false } };
    juce::Path arc;
    arc.addCentredArc (60.0f, 60.0f, 40.0f, 40.0f, 0.0f, -2.0f, 1.5f, true);
    juce::Path outline;
    juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, arc);
    glow.render (g, outline);
    g.setColour (juce::Colour (0xffff8080));
    g.fillPath (outline);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.fillEllipse (52.5f, 20.25f, 15.0f, 15.0f);
    g.setFont (14.0f);
    g.drawText ("Shape", juce::Rectangle<int> (20, 90, 80, 20), juce::Justification::centred);
}

struct Placement
{
    const char* name;
    float scale;
    juce::Point<int> origin; // in the scaled space: part-pixel offsets on the device
};

juce::Image paintOnPanel (const Placement& placement, const std::function<void (juce::Graphics&)>& paint)
{
    // An opaque RGB image filled with the panel colour, so everything is blended over it and
    // compare sees final colours.
    juce::Image image (juce::Image::RGB, 200, 200, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff2b2d34));
    // The scale is applied first, then an origin in scaled units, so an origin of 17 at 0.8 lands
    // 13.6 device pixels in.
    g.addTransform (juce::AffineTransform::scale (placement.scale));
    g.setOrigin (placement.origin);
    paint (g);
    return image;
}

struct Difference
{
    int largest = 0;        // in steps of 255, any channel
    int pixels = 0;         // that differ at all
    int beyondRounding = 0; // that differ by more than two steps
};

// For each pixel, takes the largest difference over red, green and blue; alpha is not compared,
// since the images are opaque.
Difference compare (const juce::Image& a, const juce::Image& b)
{
    Difference difference;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto largest = juce::jmax (std::abs ((int) p.getRed() - (int) q.getRed()), std::abs ((int) p.getGreen() - (int) q.getGreen()),
                                             std::abs ((int) p.getBlue() - (int) q.getBlue()));
            difference.largest = juce::jmax (difference.largest, largest);
            difference.pixels += largest > 0 ? 1 : 0;
            difference.beyondRounding += largest > 2 ? 1 : 0;
        }
    }

    return difference;
}

struct DevicePictureLanding : public ::testing::TestWithParam<Placement>
{
};
} // namespace

TEST_P (DevicePictureLanding, ACopiedPictureShowsWhatPaintingDirectlyShows)
{
    const auto& placement = GetParam();
    // area limits both ways of painting to the same 120-pixel square.
    const juce::Rectangle<int> area (0, 0, 120, 120);
    VDQ::DevicePicture picture;

    const auto direct = paintOnPanel (placement, [&] (juce::Graphics& g) {
        g.reduceClipRegion (area);
        paintKnobLikeThings (g);
    });
    // Drawn twice; the second draw must be a copy.
    const auto copied = paintOnPanel (placement, [&] (juce::Graphics& g) { picture.draw (g, area, paintKnobLikeThings); });
    const auto copiedAgain = paintOnPanel (placement, [&] (juce::Graphics& g) { picture.draw (g, area, paintKnobLikeThings); });

    brolk::test::keepImageIfAsked (direct, juce::String ("device-picture-direct-") + placement.name);
    brolk::test::keepImageIfAsked (copied, juce::String ("device-picture-copied-") + placement.name);

    // Blending the picture's pixels over the panel instead of each stroke rounds differently
    // by a step here and there, and the last bit of a part-pixel position may put an edge a
    // 256th of a pixel elsewhere; a resampled copy would soften every edge by far more.
    const auto difference = compare (direct, copied);
    EXPECT_LE (difference.largest, 8);
    // Fewer than 40 of the 40,000 pixels may differ by more than two steps.
    EXPECT_LT (difference.beyondRounding, direct.getWidth() * direct.getHeight() / 1000);
    // The copy repeats exactly, pixel for pixel.
    EXPECT_EQ (compare (copied, copiedAgain).pixels, 0);
    EXPECT_EQ (picture.getPaintCount(), 1) << "painted once, copied the second time";
    // More than 50 pixels with red above 200 rule out a blank picture passing the comparisons.
    EXPECT_GT (brolk::test::countPixels (copied, copied.getBounds(), [] (juce::Colour c) { return c.getRed() > 200; }), 50)
        << "it drew something";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Placements, DevicePictureLanding, ::testing::Values (
    Placement { "WholePixels",           1.0f, { 10, 20 } },
    Placement { "MiniPartPixels",        0.6f, { 17, 43 } },
    Placement { "MediumPartPixels",      0.8f, { 17, 43 } },
    Placement { "LargePartPixels",       0.9f, { 3, 11 } },
    Placement { "TwiceTheDesignPixels",  2.0f, { 1, 2 } }),
    brolk::test::CaseName());
// clang-format on

TEST (DevicePicture, IsPaintedAgainWhenInvalidatedOrMovedByPartOfAPixelButNotByWholePixels)
{
    VDQ::DevicePicture picture;
    const juce::Rectangle<int> area (0, 0, 120, 120);
    // Each call paints a new panel; only the picture's paint count matters here.
    const auto drawAt = [&] (float scale, juce::Point<int> origin) {
        paintOnPanel ({ "", scale, origin }, [&] (juce::Graphics& g) { picture.draw (g, area, paintKnobLikeThings); });
    };

    drawAt (0.8f, { 10, 10 });
    EXPECT_EQ (picture.getPaintCount(), 1);

    // At 0.8, 5 and 10 scaled units are exactly 4 and 8 device pixels.
    drawAt (0.8f, { 15, 20 }); // 4 and 8 device pixels further
    EXPECT_EQ (picture.getPaintCount(), 1) << "moved by whole pixels: copied";

    // At 0.8, 6 units is 4.8 pixels, a part-pixel shift that a copy cannot reproduce.
    drawAt (0.8f, { 16, 20 }); // 0.8 of a pixel further
    EXPECT_EQ (picture.getPaintCount(), 2) << "moved by part of a pixel: painted again";

    // The same origin at a new scale also needs painting again.
    drawAt (0.9f, { 16, 20 });
    EXPECT_EQ (picture.getPaintCount(), 3) << "another scale";

    picture.invalidate();
    drawAt (0.9f, { 16, 20 });
    EXPECT_EQ (picture.getPaintCount(), 4) << "invalidated";
}

TEST (DevicePixelCache, PaintsAComponentOnceUntilItOrAChildRepaints)
{
    struct Counting : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            paintKnobLikeThings (g);
        }

        int paints = 0;
    };

    juce::Component parent;
    Counting still;
    juce::Label child ({}, "Label");
    parent.setSize (300, 300);
    parent.addAndMakeVisible (still);
    still.setBounds (33, 17, 120, 120);
    still.addAndMakeVisible (child);
    child.setBounds (10, 100, 60, 18);
    // Set after the child is added. From here on, the component is drawn through this cache.
    still.setCachedComponentImage (new VDQ::DevicePixelCache (still));

    for (int frame = 0; frame < 3; ++frame)
        brolk::test::snapshot (parent, 0.8f);

    // Three frames at 0.8 with nothing changed give a single paint.
    EXPECT_EQ (still.paints, 1);

    // New label text repaints the child, and that must invalidate the parent's cached image.
    child.setText ("Other", juce::dontSendNotification); // repaints the child
    brolk::test::snapshot (parent, 0.8f);
    EXPECT_EQ (still.paints, 2);

    still.repaint();
    brolk::test::snapshot (parent, 0.8f);
    EXPECT_EQ (still.paints, 3);
}
