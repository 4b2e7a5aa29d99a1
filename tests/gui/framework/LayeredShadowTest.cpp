/*
 * Tests for a shadow built from layers. Each layer blurs a mask of a path and draws it in its
 * colour, offset and spread outwards, or inside the shape when marked inner. render caches each
 * layer's mask and a composite image, keyed on the path's shape, its winding rule and the graphics
 * scale. A path that has only moved reuses them at its new place. The second half checks the
 * single-channel stack blur against a direct convolution with the same triangular kernel and
 * truncation, for radii from zero to past the supported limit.
 */
#include "framework/gui/LayeredShadow.h"
#include "support/GuiTestSupport.h"

#include <limits>

namespace
{
// Fields in order: colour, radius, offset, spread, and whether the layer is inner.
ShadowLayer drop (juce::Colour colour, int radius, juce::Point<int> offset = {}, int spread = 0)
{
    return ShadowLayer { colour, radius, offset, spread, false };
}

ShadowLayer innerLayer (juce::Colour colour, int radius)
{
    return ShadowLayer { colour, radius, {}, 0, true };
}

juce::Path square (float x, float y, float size)
{
    juce::Path p;
    p.addRectangle (x, y, size, size);
    return p;
}

/** What a render left in the caches: the pixel storage of every mask and of the composite. */
std::vector<const void*> cacheIdentity (const LayeredShadow& shadow)
{
    // Pixel-data addresses stand in for the images: unchanged addresses after a render mean no
    // mask or composite was made again.
    std::vector<const void*> ids;

    for (const auto& layer : shadow.getLayers())
        ids.push_back (layer.getImage().getPixelData());

    ids.push_back (shadow.getCompositeImage().getPixelData());
    return ids;
}
} // namespace

TEST (LayeredShadow, AMovedShapeIsDrawnFromTheCacheAtItsNewPlace)
{
    LayeredShadow shadow { drop (juce::Colour (0xffff0000), 4), drop (juce::Colour (0x80ff0000), 8) };

    brolk::test::Canvas first (100, 100);
    shadow.render (*first.graphics, square (20, 20, 20));
    const auto cached = cacheIdentity (shadow);

    brolk::test::Canvas second (100, 100);
    shadow.render (*second.graphics, square (45, 30, 20));

    EXPECT_EQ (cacheIdentity (shadow), cached) << "no mask was rendered again";
    // The recorded position is the new top-left of the square, 45, 30.
    EXPECT_EQ (shadow.getPosition(), juce::Point<float> (45.0f, 30.0f));

    // The shape moved by 25, 10. Each sampled pixel, whether inside, at the edge or in the glow,
    // must match the pixel that far back in the first canvas.
    for (const auto& [x, y] : { std::pair { 30, 30 }, std::pair { 18, 25 }, std::pair { 12, 30 }, std::pair { 41, 41 } })
        EXPECT_EQ (second.at (x + 25, y + 10), first.at (x, y)) << x << ", " << y;
}

TEST (LayeredShadow, AnotherShapeWindingOrScaleRendersEveryMaskAgain)
{
    LayeredShadow shadow { drop (juce::Colour (0xff000000), 3), drop (juce::Colour (0xff0000ff), 6) };
    brolk::test::Canvas canvas (100, 100);

    auto shape = square (10, 10, 30);
    shadow.render (*canvas.graphics, shape);
    auto cached = cacheIdentity (shadow);

    auto evenOdd = shape;
    evenOdd.setUsingNonZeroWinding (false);
    shadow.render (*canvas.graphics, evenOdd);
    // Switching to even-odd winding makes new masks for both layers.
    EXPECT_NE (cacheIdentity (shadow)[0], cached[0]) << "the winding rule changed";
    EXPECT_NE (cacheIdentity (shadow)[1], cached[1]);
    cached = cacheIdentity (shadow);

    auto bigger = square (10, 10, 31);
    bigger.setUsingNonZeroWinding (false);
    shadow.render (*canvas.graphics, bigger);
    EXPECT_NE (cacheIdentity (shadow)[0], cached[0]) << "the shape changed";
    cached = cacheIdentity (shadow);

    // A scale off by 1e-7 counts as the same scale, so nothing is made again.
    brolk::test::Canvas almostSame (100, 100, 1.0f + 1.0e-7f);
    shadow.render (*almostSame.graphics, bigger);
    EXPECT_EQ (cacheIdentity (shadow), cached) << "a scale within float tolerance is the same scale";

    brolk::test::Canvas oneAndAHalf (100, 100, 1.5f);
    shadow.render (*oneAndAHalf.graphics, bigger);
    EXPECT_NE (cacheIdentity (shadow)[0], cached[0]);
    // A scale of 1.5 makes new masks and is kept as the shadow's scale.
    EXPECT_FLOAT_EQ (shadow.getScale(), 1.5f);
}

TEST (LayeredShadow, ScaledValuesRoundRadiusAndSpreadAndTruncateTheOffset)
{
    LayeredShadow shadow { drop (juce::Colour (0xff000000), 5, { 3, -3 }, 0), drop (juce::Colour (0xff000000), 5, {}, 3) };
    brolk::test::Canvas canvas (100, 100, 1.5f);
    shadow.render (*canvas.graphics, square (0, 0, 20));

    // At 1.5, radius 5 becomes 7.5 and offset 3 becomes 4.5, while the path bounds become 30 by
    // 30.
    const auto& layer = shadow.getLayers()[0];
    // clang-format off
    EXPECT_EQ (layer.getScaledRadius(), 8);                           // 7.5 to the even neighbour
    EXPECT_EQ (layer.getScaledOffset(), juce::Point<int> (4, -4));    // 4.5 and -4.5 truncated
    // clang-format on
    EXPECT_EQ (layer.getScaledPathBounds(), juce::Rectangle<int> (0, 0, 30, 30));

    // Margin 8 on every side, plus one pixel at a fractional scale.
    EXPECT_EQ (layer.getShadowBounds(), juce::Rectangle<int> (-9, -9, 48, 48));
    // The placed bounds are the shadow bounds moved by the offset 4, −4, so −9, −9 becomes −5,
    // −13.
    EXPECT_EQ (layer.getPlacedBounds(), juce::Rectangle<int> (-5, -13, 48, 48));
    // The mask image covers the shadow bounds from its own origin.
    EXPECT_EQ (layer.getImage().getBounds(), juce::Rectangle<int> (0, 0, 48, 48));

    const auto& spread = shadow.getLayers()[1];
    EXPECT_EQ (spread.getScaledSpread(), 4); // 4.5 to the even neighbour
    // Spread adds to the margin: radius 8, spread 4 and the extra pixel give 13 per side, and 30 +
    // 26 = 56.
    EXPECT_EQ (spread.getShadowBounds(), juce::Rectangle<int> (-13, -13, 56, 56));
}

TEST (LayeredShadow, AHugeRadiusKeepsItsMarginButBlursWithTheLargestSupportedRadius)
{
    LayeredShadow shadow { drop (juce::Colour (0xff000000), 300) };
    brolk::test::Canvas canvas (10, 10);
    shadow.render (*canvas.graphics, square (0, 0, 4));

    // At scale 1 there is no extra pixel, so a margin of 300 on each side of the 4-pixel square
    // gives 604. The blur itself uses the limit of 254 tested below.
    EXPECT_EQ (shadow.getLayers()[0].getShadowBounds(), juce::Rectangle<int> (-300, -300, 604, 604));
    EXPECT_TRUE (shadow.getLayers()[0].getImage().isValid());
}

TEST (LayeredShadow, TheDefaultShadowIsTheShapeInBlack)
{
    LayeredShadow shadow;
    brolk::test::Canvas canvas (40, 40);
    shadow.render (*canvas.graphics, square (10, 10, 20));

    // A radius of 0 gives no margin, and the one-pixel blur of a filled mask with its edges
    // replicated leaves it filled: the shape itself (JUCE's edge coverage may leave the last
    // pixel a shade short of opaque).
    EXPECT_EQ (canvas.at (20, 20), juce::Colour (0xff000000));
    EXPECT_EQ (canvas.at (10, 10), juce::Colour (0xff000000));
    EXPECT_GE (canvas.at (29, 29).getAlpha(), 250);
    EXPECT_EQ (canvas.at (29, 29).getRed(), 0);
    // One pixel outside the square, on either side, stays clear.
    EXPECT_EQ (canvas.at (9, 20).getAlpha(), 0);
    EXPECT_EQ (canvas.at (30, 20).getAlpha(), 0);
}

TEST (LayeredShadow, LaterLayersCoverEarlierOnesAndTheCallersOpacityDoesNotDimThem)
{
    LayeredShadow shadow { drop (juce::Colour (0xffff0000), 1), drop (juce::Colour (0xff0000ff), 1) };
    brolk::test::Canvas canvas (40, 40);
    canvas.graphics->setOpacity (0.2f);
    shadow.render (*canvas.graphics, square (10, 10, 20));

    // Full opacity despite setOpacity (0.2): the caller's opacity does not dim the layers, and
    // blue, drawn second, wins.
    EXPECT_EQ (canvas.at (20, 20), juce::Colour (0xff0000ff));
}

TEST (LayeredShadow, AGlowReachesNoFurtherThanItsRadiusAroundTheShape)
{
    LayeredShadow glow { drop (juce::Colour (0xbfff0000), 2), drop (juce::Colour (0xbfff0000), 8) };
    brolk::test::Canvas canvas (100, 100);
    const auto shape = juce::Rectangle<int> (40, 40, 20, 20);
    glow.render (*canvas.graphics, square (40, 40, 20));

    // Red right at the edge, fading outwards, nothing beyond the widest radius.
    EXPECT_TRUE (brolk::test::isReddish (canvas.at (38, 50)));
    // The pixel two out from the edge is more opaque than the one seven out, at x 33, so the glow
    // fades outwards.
    EXPECT_GT (canvas.at (38, 50).getAlpha(), canvas.at (45 - 12, 50).getAlpha());
    // All painted pixels minus those inside the square grown by 8 must come to zero, so the larger
    // radius bounds the glow.
    EXPECT_EQ (brolk::test::countPixels (canvas.image, canvas.image.getBounds(),
                                         [&] (juce::Colour c) { return c.getAlpha() > 0; })
                   - brolk::test::countPixels (canvas.image, shape.expanded (8), [] (juce::Colour c) { return c.getAlpha() > 0; }),
               0)
        << "painted pixels outside the shape grown by its radius";
}

TEST (LayeredShadow, AnInnerShadowDarkensTheEdgesInsideAndNothingOutside)
{
    LayeredShadow shadow { innerLayer (juce::Colour (0xff000000), 4) };
    brolk::test::Canvas canvas (100, 100);
    shadow.render (*canvas.graphics, square (20, 20, 60));

    // On the first pixel in, the blur of radius 4 takes 10 of the kernel's 25 parts from outside the
    // shape (0.4 x 255 = 102); on the second, 6 of 25 (61).
    // (Each pass truncates: a value may land one below the exact fraction.)
    EXPECT_NEAR (canvas.at (20, 50).getAlpha(), 102, 2) << "dark just inside the edge";
    EXPECT_NEAR (canvas.at (21, 50).getAlpha(), 61, 2);
    EXPECT_EQ (canvas.at (50, 50).getAlpha(), 0) << "clear in the middle";
    // Two pixels outside the shape, the inner shadow leaves the canvas untouched.
    EXPECT_EQ (canvas.at (18, 50).getAlpha(), 0) << "nothing outside the shape";
}

TEST (LayeredShadow, AnEmptyShapeOrAnUnusableScaleDrawsNothingAndAllocatesNothing)
{
    LayeredShadow shadow { drop (juce::Colour (0xffff0000), 6) };

    brolk::test::Canvas canvas (40, 40);
    // An empty path renders nothing and allocates no composite.
    shadow.render (*canvas.graphics, juce::Path());
    EXPECT_FALSE (shadow.getCompositeImage().isValid());
    EXPECT_EQ (brolk::test::countPixels (canvas.image, canvas.image.getBounds(), brolk::test::isPainted), 0);

    // A shape drawn once and then replaced by an empty one leaves nothing behind.
    shadow.render (*canvas.graphics, square (5, 5, 10));
    ASSERT_TRUE (shadow.getCompositeImage().isValid());
    brolk::test::Canvas after (40, 40);
    // An empty path rendered after a real one must not draw the old cache.
    shadow.render (*after.graphics, juce::Path());
    EXPECT_EQ (brolk::test::countPixels (after.image, after.image.getBounds(), brolk::test::isPainted), 0);

    // A zero, infinite or NaN scale cannot size any mask, so a fresh shadow allocates none.
    for (const auto scale : { 0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        LayeredShadow fresh { drop (juce::Colour (0xffff0000), 6) };
        fresh.render (g, square (5, 5, 10));
        EXPECT_FALSE (fresh.getCompositeImage().isValid()) << scale;
        EXPECT_FALSE (fresh.getLayers()[0].getImage().isValid()) << scale;
    }
}

TEST (LayeredShadow, AShapeTooLargeForAnyScreenGetsNoMask)
{
    LayeredShadow shadow { drop (juce::Colour (0xffff0000), 6) };
    brolk::test::Canvas canvas (40, 40);
    // A square a million units wide would need a mask larger than any screen, so none is
    // allocated.
    shadow.render (*canvas.graphics, square (0, 0, 1.0e6f));

    EXPECT_FALSE (shadow.getLayers()[0].getImage().isValid());
    EXPECT_FALSE (shadow.getCompositeImage().isValid());
}

TEST (LayeredShadow, MovingAssignmentTakesOverTheLayers)
{
    LayeredShadow glow;
    // Move assignment must carry over both layers with their radii and colours.
    glow = LayeredShadow { drop (juce::Colour (0xbfff0000), 2), drop (juce::Colour (0xbfff0000), 4) };

    ASSERT_EQ (glow.getLayers().size(), 2u);
    EXPECT_EQ (glow.getLayers()[1].radius, 4);
    EXPECT_EQ (glow.getLayers()[0].colour, juce::Colour (0xbfff0000));
}

//==============================================================================
namespace
{
// One blur case: image size and radius, plus a name for the generated test.
struct BlurCase
{
    const char* name;
    int width, height, radius;
};

// Prints the case name in gtest messages.
std::ostream& operator<< (std::ostream& out, const BlurCase& c) { return out << c.name; }

class StackBlur : public ::testing::TestWithParam<BlurCase>
{};

// Row-major index into a pixel vector w wide.
size_t indexOf (int x, int y, int width)
{
    return (size_t) y * (size_t) width + (size_t) x;
}

/** The blur as the kernel defines it: each pass a direct convolution with weights
    1, 2, ..., r + 1, ..., 2, 1 over edge-replicated pixels, scaled by 1 / (r + 1)^2 in float
    and truncated. */
std::vector<int> directBlur (std::vector<int> pixels, int w, int h, int radius)
{
    // The radius is limited to 1 to 254, as in the kernel. Radius 1, for example, weighs pixels 1,
    // 2, 1 and divides by 4.
    const auto r = juce::jlimit (1, 254, radius);
    const auto mul = 1.0f / (float) ((r + 1) * (r + 1));

    auto pass = [&] (bool horizontal) {
        std::vector<int> out (pixels.size());

        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                long sum = 0;

                for (int k = -r; k <= r; ++k)
                {
                    // Edges replicate: positions past either end read the end pixel.
                    const auto sx = horizontal ? juce::jlimit (0, w - 1, x + k) : x;
                    const auto sy = horizontal ? y : juce::jlimit (0, h - 1, y + k);
                    sum += (long) (r + 1 - std::abs (k)) * pixels[indexOf (sx, sy, w)];
                }

                // Truncates after a float multiply rather than rounding. At radius 1, a sum of
                // 1021 gives 255.25 and so 255.
                out[indexOf (x, y, w)] = (int) ((float) sum * mul);
            }
        }

        // The vertical pass reads the horizontal pass's output.
        pixels = out;
    };

    pass (true);
    pass (false);
    return pixels;
}
} // namespace

TEST_P (StackBlur, MatchesADirectConvolutionWithTheTriangularKernel)
{
    const auto [name, w, h, radius] = GetParam();
    // The seed comes from width and radius, so each case gets its own repeatable noise.
    juce::Random random (4242 + w * 31 + radius);

    juce::Image image (juce::Image::SingleChannel, w, h, true);
    std::vector<int> pixels ((size_t) w * (size_t) h);

    // Noise with a few solid blocks, so that both fine detail and flat areas are covered.
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // Where x / 7 + y / 5 is a multiple of 3 the pixel is 255. For example, x 0 to 6 with
            // y 0 to 4 gives 0, a solid block.
            const auto value = (x / 7 + y / 5) % 3 == 0 ? 255 : random.nextInt (256);
            pixels[indexOf (x, y, w)] = value;
            // The value goes into alpha, the single channel the image holds.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) value));
        }
    }

    stackBlurSingleChannel (image, radius);
    const auto expected = directBlur (pixels, w, h, radius);

    int mismatches = 0;

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (image.getPixelAt (x, y).getAlpha() != expected[indexOf (x, y, w)] && ++mismatches < 5)
                ADD_FAILURE() << name << " at " << x << ", " << y << ": " << (int) image.getPixelAt (x, y).getAlpha()
                              << " instead of " << expected[indexOf (x, y, w)];

    EXPECT_EQ (mismatches, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, StackBlur,
    ::testing::Values (
        BlurCase { "RadiusOne", 23, 17, 1 },
        BlurCase { "RadiusZeroBlursAsOne", 23, 17, 0 },
        BlurCase { "RadiusFiveWide", 64, 9, 5 },
        BlurCase { "RadiusFiveTall", 9, 64, 5 },
        BlurCase { "RadiusLargerThanTheImage", 12, 10, 17 },
        BlurCase { "SinglePixel", 1, 1, 3 },
        BlurCase { "RadiusAboveTheLimitBlursAtTheLimit", 40, 30, 300 }),
    brolk::test::CaseName());
// clang-format on

TEST (StackBlur, RadiiAboveTheLimitBlurExactlyAsTheLimit)
{
    auto make = [] {
        // A white 6 by 4 rectangle on a clear 30 by 20 image. Both radii far exceed the image, so
        // edge replication dominates.
        juce::Image image (juce::Image::SingleChannel, 30, 20, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillRect (10, 5, 6, 4);
        return image;
    };

    auto atLimit = make();
    auto beyond = make();
    stackBlurSingleChannel (atLimit, 254);
    stackBlurSingleChannel (beyond, 300);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (atLimit.getPixelAt (x, y), beyond.getPixelAt (x, y));
}
