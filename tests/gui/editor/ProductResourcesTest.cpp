/*
 * Checks the images and fonts compiled into the program, reached through ProductResources and the
 * generated BinaryData table. Both font files must be TrueType and yield typefaces that really
 * draw. Every embedded PNG and SVG must decode, and unknown names must give empty results.
 * Pictures must be picked and drawn for the graphics context's scale. The drawing tests paint into
 * a test canvas built with a scale, then compare its pixels with the picture getImageForScale
 * returns for that scale, allowing a few levels of difference per channel.
 */
#include "editor/look/ProductResources.h"
#include "framework/gui/VDQLookAndFeel.h"
#include "support/GuiTestSupport.h"

#include "BinaryData.h"

using namespace halvorand::gui;

TEST (ProductResources, HoldBothCutsOfTheProductFont)
{
    for (const auto* file : { ProductResources::textFontFile, ProductResources::boldFontFile })
    {
        // get returns a view of the embedded bytes. ASSERT_TRUE returns from the whole test on
        // failure, so the header comparison never reads from a resource that was not found.
        const auto data = ProductResources::get (file);
        ASSERT_TRUE (data.isValid()) << file;
        // Compares the first four bytes with the version tag a TrueType file begins with. The file
        // name is streamed into the message, so a failure says which of the two fonts it was.
        EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (data.data), 4), juce::String::fromUTF8 ("\0\1\0\0", 4)) << file << " is a TrueType font";
    }

    // Each typeface is built from one of the two embedded files; the family name and style checks
    // prove each file holds the cut it is named for.
    const auto regular = ProductResources::createTextTypeface();
    const auto bold = ProductResources::createBoldTypeface();
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (regular->getName(), "Montserrat");
    EXPECT_EQ (regular->getStyle(), "Regular");
    EXPECT_EQ (bold->getStyle(), "Bold");

    // The font really draws: glyphs have outlines.
    const auto font = ProductResources::createTextFont (20.0f);
    // At height 20 the five letters must span more than 30 units together, which needs real
    // advance widths from the embedded typeface.
    EXPECT_GT (font.getStringWidthFloat ("Brolk"), 30.0f);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "B", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);
    EXPECT_FALSE (outline.isEmpty());
}

TEST (ProductResources, AreNamedTheJuceWayAfterTheirFiles)
{
    // getNamedResource writes the byte count into size. A resource's name is its file name with
    // the dash dropped and the dot made an underscore, as the bold font's two names below show.
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("MontserratRegular_ttf", size), BinaryData::MontserratRegular_ttf);
    EXPECT_EQ (size, BinaryData::MontserratRegular_ttfSize);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("MontserratBold_ttf"), "Montserrat-Bold.ttf");
}

TEST (ProductResources, EveryEmbeddedPictureDecodes)
{
    // Whatever pictures are compiled in: each PNG decodes, each SVG becomes a drawing.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // originalFilenames is indexed in step with the named resource list, so every compiled-in
        // file is visited. Files that are neither PNG nor SVG, such as the fonts, are skipped.
        const juce::String file = BinaryData::originalFilenames[i];

        if (file.endsWithIgnoreCase (".png"))
        {
            EXPECT_TRUE (ProductResources::getImage (file).isValid()) << file;
        }
        else if (file.endsWithIgnoreCase (".svg"))
        {
            EXPECT_NE (ProductResources::getDrawable (file), nullptr) << file;
        }
    }
}

TEST (ProductResources, APictureThatIsNotCompiledInIsAbsentNotAFailure)
{
    // Each lookup by an unknown name is expected to return an empty value rather than fail:
    // invalid data, an invalid image, empty text and a null drawable. A font asked for as a
    // drawable is null too.
    EXPECT_FALSE (ProductResources::get ("no_such_picture.png").isValid());
    EXPECT_FALSE (ProductResources::getImage ("no_such_picture.png").isValid());
    EXPECT_TRUE (ProductResources::getText ("no_such_drawing.svg").isEmpty());
    EXPECT_EQ (ProductResources::getDrawable ("no_such_drawing.svg"), nullptr);
    EXPECT_EQ (ProductResources::getDrawable (ProductResources::textFontFile), nullptr) << "a font is no drawing";
}

TEST (ProductResources, GiveTheSharpPictureWhereDesignPixelsCoverMoreThanOneDevicePixel)
{
    // bg_main.png has a plain cut 905 wide and a double cut 1810 wide. The double cut is only
    // chosen for scales above 1, so 1.0 and 0.6 give 905, while 1.6 and 2.0 give the double cut,
    // 1400 high.
    EXPECT_EQ (ProductResources::getImageForScale ("bg_main.png", 1.0f).getWidth(), 905);
    EXPECT_EQ (ProductResources::getImageForScale ("bg_main.png", 0.6f).getWidth(), 905) << "the plain picture resamples better downwards";
    EXPECT_EQ (ProductResources::getImageForScale ("bg_main.png", 1.6f).getWidth(), 1810);
    EXPECT_EQ (ProductResources::getImageForScale ("bg_main.png", 2.0f).getHeight(), 1400);
    EXPECT_FALSE (ProductResources::getImageForScale ("no_such_picture.png", 2.0f).isValid());
}

TEST (ProductResources, DrawThePictureForTheContextsScalePixelForPixel)
{
    // At 1x and at 2x every device pixel is the picture's own pixel: nothing is resampled.
    for (const auto scale : { 1.0f, 2.0f })
    {
        // The canvas is 26 design units square, so its image is 26 pixels wide at 1x and 52 at 2x.
        // The picture for that scale must have the same width before pixels can be paired one to
        // one.
        brolk::test::Canvas canvas (26, 26, scale);
        ProductResources::drawImage (*canvas.graphics, "question_icon.png", { 0.0f, 0.0f, 26.0f, 26.0f });

        const auto picture = ProductResources::getImageForScale ("question_icon.png", scale);
        ASSERT_EQ (picture.getWidth(), canvas.image.getWidth());

        auto largestDifference = 0;

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                largestDifference = juce::jmax (largestDifference, std::abs ((int) canvas.at (x, y).getAlpha() - (int) picture.getPixelAt (x, y).getAlpha()));

        // Only alpha is compared; a difference of up to 2 levels per pixel is allowed for rounding
        // in the blend.
        EXPECT_LE (largestDifference, 2) << "at " << scale;
    }
}

TEST (ProductResources, APanelAtAGuiSizeIsTheSameAsThePictureResampledWhereItIsDrawnTheSecondTimeToo)
{
    // The panel at "Medium" (0.8): resampled once and kept, it must look as the picture
    // resampled in the drawing itself does, on the first paint and on the next one.
    constexpr float scale = 0.8f;
    // Both canvases hold the 905 by 700 background at scale 0.8, where the plain cut is used and
    // must be shrunk. The direct canvas resamples it while drawing and is the reference that
    // drawImage's kept copy must match.
    const juce::Rectangle<float> area { 0.0f, 0.0f, 905.0f, 700.0f };
    brolk::test::Canvas direct (905, 700, scale);
    VDQ::drawImageWithin (*direct.graphics, ProductResources::getImageForScale ("bg_main.png", scale), area);

    // Painting twice checks that the second paint, which may reuse what drawImage kept from the
    // first, still matches the reference.
    for (int paint = 0; paint < 2; ++paint)
    {
        brolk::test::Canvas kept (905, 700, scale);
        ProductResources::drawImage (*kept.graphics, "bg_main.png", area);
        ASSERT_EQ (kept.image.getBounds(), direct.image.getBounds());

        auto largestDifference = 0;

        // Every third pixel in each direction is sampled, and red, green, blue and alpha are each
        // compared through member-function pointers, within 3 levels.
        for (int y = 0; y < kept.image.getHeight(); y += 3)
            for (int x = 0; x < kept.image.getWidth(); x += 3)
                for (const auto channel : { &juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue, &juce::Colour::getAlpha })
                    largestDifference = juce::jmax (largestDifference, std::abs ((int) (kept.at (x, y).*channel)() - (int) (direct.at (x, y).*channel)()));

        EXPECT_LE (largestDifference, 3) << "paint " << paint;
    }
}
