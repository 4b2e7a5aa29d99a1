/*
 * Tests the framework's look-and-feel and image loader. A parameterised table checks how a slider
 * proportion, frame count, inversion, offset and rounding choose a filmstrip frame. Filmstrip
 * tests load a four-frame strip of solid colours, registered with the singleton loader under one
 * name shared by several tests. They then check frame cutting, knob drawing by frame, disabled
 * styles and the fallback to JUCE's own drawing. Further tests check linear track and thumb
 * images, the value bubble, popup and layout queries, and where the loader finds images.
 */
#include "framework/gui/VDQImageLoader.h"
#include "framework/gui/VDQLookAndFeel.h"
#include "framework/gui/VDQSliderDrawingOptions.h"
#include "support/GuiTestSupport.h"

#include <sys/stat.h>

namespace
{
// One row of the frame table: the arguments passed to getFrameIndex, then the frame expected back.
struct FrameCase
{
    const char* name;
    float proportion;
    int numFrames;
    bool invert;
    int offset;
    bool round;
    int expected;
};

// Prints only the name, so failures identify the row.
std::ostream& operator<< (std::ostream& out, const FrameCase& c) { return out << c.name; }

class FilmstripFrame : public ::testing::TestWithParam<FrameCase>
{};
} // namespace

TEST_P (FilmstripFrame, PicksTheFrameOfTheSliderPosition)
{
    const auto& c = GetParam();
    // Going by the table, the position is proportion × (numFrames − 1). With 64 frames, 0.5 gives
    // 31.5, which truncates to 31. With rounding on, 0.51 (32.13) goes up to 33 and 0.49 (30.87)
    // goes down to 30. An offset of 3 moves 31 to 34, 2 − 5 clamps to 0, and 60 + 10 clamps to 63.
    EXPECT_EQ (VDQLookAndFeel::getFrameIndex (c.proportion, c.numFrames, c.invert, c.offset, c.round), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, FilmstripFrame,
    ::testing::Values (
        FrameCase { "HalfTruncates", 0.5f, 64, false, 0, false, 31 },           // 31.5
        FrameCase { "HalfRoundsDownWhenRounding", 0.5f, 64, false, 0, true, 31 },
        FrameCase { "AboveHalfRoundsUp", 0.51f, 64, false, 0, true, 33 },       // ceil (32.13)
        FrameCase { "BelowHalfRoundsDown", 0.49f, 64, false, 0, true, 30 },     // floor (30.87)
        FrameCase { "FullIsTheLastFrame", 1.0f, 64, false, 0, false, 63 },
        FrameCase { "FullInvertedIsTheFirst", 1.0f, 64, true, 0, false, 0 },
        FrameCase { "ZeroInvertedIsTheLast", 0.0f, 60, true, 0, false, 59 },
        FrameCase { "OffsetClampsAtTheFirstFrame", 2.0f / 63.0f, 64, false, -5, false, 0 },
        FrameCase { "OffsetClampsAtTheLastFrame", 60.0f / 63.0f, 64, false, 10, false, 63 },
        FrameCase { "OffsetMovesWithinTheStrip", 0.5f, 64, false, 3, false, 34 },
        FrameCase { "NotANumberIsTheFirstFrame", std::numeric_limits<float>::quiet_NaN(), 8, false, 0, false, 0 },
        FrameCase { "EmptyStripIsFrameZero", 0.7f, 0, false, 0, false, 0 }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
namespace
{
/** A vertical filmstrip whose frames are solid colours: red, green, blue, white. */
juce::Image makeStrip (int frameSize)
{
    // Frame i is a full-width square starting at y = i·frameSize, so the strip is frameSize wide
    // and 4·frameSize tall.
    const juce::Colour colours[] = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff), juce::Colour (0xffffffff) };
    // Cleared on creation, so any pixel not filled stays transparent.
    juce::Image strip (juce::Image::ARGB, frameSize, frameSize * 4, true);
    juce::Graphics g (strip);

    for (int i = 0; i < 4; ++i)
    {
        g.setColour (colours[i]);
        g.fillRect (0, i * frameSize, frameSize, frameSize);
    }

    return strip;
}

/** Registers the strip with the image loader once, under a name. */
const juce::String& registeredStripName()
{
    static const juce::String name = "test_strip.png";
    // Static, so the PNG is encoded only on the first call and its bytes outlive the function.
    static const auto png = brolk::test::encodePng (makeStrip (10));
    VDQImageLoader::getInstance()->addImage (name, png.getData(), png.getSize());
    return name;
}

/** A slider that tells the look-and-feel how to draw it, as the framework's slider does. */
struct OptionsSlider : public juce::Slider, public VDQ::SliderDrawingOptions
{
    // clang-format off
    int getPopupPlacement() const override { return placement; }
    int getThumbWidth() const override     { return thumbWidth; }
    int getThumbHeight() const override    { return thumbHeight; }
    bool isDrawnDisabled() const override  { return drawnDisabled; }
    // clang-format on

    int placement = 2;
    // Plain fields that tests set directly to change what the look-and-feel reads through the
    // overrides.
    int thumbWidth = -1, thumbHeight = -1;
    bool drawnDisabled = false;
};

juce::Colour drawKnobAt (VDQLookAndFeel& look, juce::Slider& slider, float proportion)
{
    brolk::test::Canvas canvas (20, 20);
    // The centre pixel of a 20×20 draw is sampled, so the result does not depend on how the
    // frame's edges are scaled.
    look.drawRotarySlider (*canvas.graphics, 0, 0, 20, 20, proportion, 0.0f, 5.0f, slider);
    return canvas.at (10, 10);
}
} // namespace

TEST (Filmstrip, LoadsRegisteredImagesAndCutsStackedFrames)
{
    VDQLookAndFeel::Filmstrip strip;
    // Four frames cut from the registered 10×40 image give 10×10 frames stacked vertically.
    strip.load (registeredStripName(), "no_such_alternate.png", 4, {});

    EXPECT_EQ (strip.numFrames, 4);
    EXPECT_EQ (strip.frameWidth, 10);
    EXPECT_EQ (strip.frameHeight, 10);
    EXPECT_FALSE (strip.horizontal);
    // Equal pixel data means both members share one image.
    EXPECT_EQ (strip.hoverImage.getPixelData(), strip.image.getPixelData()) << "a missing alternate falls back to the main image";

    const auto third = strip.getFrame (2, false);
    EXPECT_EQ (third.getBounds(), juce::Rectangle<int> (0, 0, 10, 10));
    // Index 2 is the third frame, which is blue.
    EXPECT_EQ (third.getPixelAt (5, 5), juce::Colour (0xff0000ff));

    strip.clear();
    EXPECT_EQ (strip.numFrames, 0);
    EXPECT_FALSE (strip.image.isValid());
}

TEST (Filmstrip, AnImageThatIsNotFoundOrNoFramesLeaveTheStripAsItWas)
{
    VDQLookAndFeel::Filmstrip strip;
    // An unregistered name with 60 frames leaves the strip empty.
    strip.load ("nothing_registered.png", {}, 60, {});
    EXPECT_EQ (strip.numFrames, 0);

    strip.load (registeredStripName(), {}, 0, {});
    EXPECT_EQ (strip.numFrames, 0) << "zero frames would divide by zero";
}

TEST (VDQLookAndFeel, DrawsTheFrameOfTheKnobsPosition)
{
    // With 4 frames, 0.0 picks frame 0 (red), 0.5 gives 1.5 and so frame 1 (green), and 1.0 picks
    // frame 3 (white). Inverting turns 1.0 into frame 0.
    VDQLookAndFeel look (registeredStripName(), 4);
    juce::Slider slider;

    EXPECT_EQ (drawKnobAt (look, slider, 0.0f), juce::Colour (0xffff0000));
    EXPECT_EQ (drawKnobAt (look, slider, 0.5f), juce::Colour (0xff00ff00));
    EXPECT_EQ (drawKnobAt (look, slider, 1.0f), juce::Colour (0xffffffff));

    look.invertFrames = true;
    EXPECT_EQ (drawKnobAt (look, slider, 1.0f), juce::Colour (0xffff0000));
}

TEST (VDQLookAndFeel, AKnobDrawnDisabledIsDesaturatedAndTheStripKeepsItsColours)
{
    VDQLookAndFeel look (registeredStripName(), 4);
    OptionsSlider slider;
    slider.drawnDisabled = true;

    // Style 0, the one in use before disabledStyle is set, gives equal channels at full opacity.
    const auto grey = drawKnobAt (look, slider, 0.0f);
    EXPECT_EQ (grey.getRed(), grey.getGreen());
    EXPECT_EQ (grey.getGreen(), grey.getBlue());
    EXPECT_EQ (grey.getAlpha(), 255);

    look.disabledStyle = 1;
    const auto faint = drawKnobAt (look, slider, 0.0f);
    // Style 1 draws the frame at about 30% alpha, allowing 2 steps of rounding.
    EXPECT_NEAR (faint.getAlpha(), 0.3 * 255, 2.0);

    look.disabledStyle = 7;
    EXPECT_EQ (drawKnobAt (look, slider, 0.0f), juce::Colour (0xffff0000)) << "other styles draw the frame unchanged";

    slider.drawnDisabled = false;
    look.disabledStyle = 0;
    // Drawing the knob normally after the disabled draws must still give pure red from the strip.
    EXPECT_EQ (drawKnobAt (look, slider, 0.0f), juce::Colour (0xffff0000)) << "the cached strip was not changed";
}

TEST (VDQLookAndFeel, WithoutAFilmstripKnobsAreDrawnByJuce)
{
    // An unregistered name leaves no frames, so the rotary draw falls back to JUCE's default. That
    // fallback must paint more than 100 of the 1600 pixels.
    VDQLookAndFeel look ("not_registered.png", 60);
    EXPECT_EQ (look.filmstrip.numFrames, 0);

    juce::Slider slider;
    brolk::test::Canvas canvas (40, 40);
    look.drawRotarySlider (*canvas.graphics, 0, 0, 40, 40, 0.5f, 2.5f, 8.5f, slider);
    EXPECT_GT (brolk::test::countPixels (canvas.image, canvas.image.getBounds(), brolk::test::isPainted), 100);
}

TEST (VDQLookAndFeel, ALinearSliderWithoutImagesDrawsNothing)
{
    VDQLookAndFeel look ({}, 60);
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 100, 20);

    brolk::test::Canvas canvas (100, 20);
    look.drawLinearSliderBackground (*canvas.graphics, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    look.drawLinearSliderThumb (*canvas.graphics, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    EXPECT_EQ (brolk::test::countPixels (canvas.image, canvas.image.getBounds(), brolk::test::isPainted), 0);
}

TEST (VDQLookAndFeel, TheTrackImageIsFilledUpToTheThumbAndTheThumbIsCentredOnIt)
{
    VDQLookAndFeel look ({}, 60);
    // A green 50×10 track, a blue 10×10 thumb and a margin of 5 px at each end.
    look.trackImage = juce::Image (juce::Image::ARGB, 50, 10, true);
    look.trackImage.clear (look.trackImage.getBounds(), juce::Colour (0xff00ff00));
    look.thumbImage = juce::Image (juce::Image::ARGB, 10, 10, true);
    look.thumbImage.clear (look.thumbImage.getBounds(), juce::Colour (0xff0000ff));
    look.trackMargin = 5;

    OptionsSlider slider;
    slider.setSliderStyle (juce::Slider::LinearHorizontal);

    // Half a thumb (5) plus the margin (5) from both ends: the track runs from 10 to 90, so
    // the middle of the slider (50) maps to 50 and its start (0) to 10.
    EXPECT_FLOAT_EQ (VDQLookAndFeel::getTrackPosition (50.0f, 0, 100, 10, 5), 50.0f);
    EXPECT_FLOAT_EQ (VDQLookAndFeel::getTrackPosition (0.0f, 0, 100, 10, 5), 10.0f);
    EXPECT_FLOAT_EQ (VDQLookAndFeel::getTrackPosition (100.0f, 0, 100, 10, 5), 90.0f);

    brolk::test::Canvas canvas (100, 10);
    // Value 25 of 0..100 maps to 0.8·25 + 10 = 30, so the green fill reaches x = 28 but not x =
    // 32.
    look.drawLinearSliderBackground (*canvas.graphics, 0, 0, 100, 10, 25.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    EXPECT_EQ (canvas.at (28, 5), juce::Colour (0xff00ff00));
    EXPECT_FALSE (brolk::test::isPainted (canvas.at (32, 5))); // 0.8 x 25 + 10 = 30

    // The 10 px thumb is centred on 30, covering 25..35, so 26 and 34 are blue and 36 is empty.
    look.drawLinearSliderThumb (*canvas.graphics, 0, 0, 100, 10, 25.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    EXPECT_EQ (canvas.at (26, 5), juce::Colour (0xff0000ff));
    EXPECT_EQ (canvas.at (34, 5), juce::Colour (0xff0000ff));
    EXPECT_FALSE (brolk::test::isPainted (canvas.at (36, 5)));

    // The framework slider's own thumb width moves the track's ends with it.
    slider.thumbWidth = 30;
    // Half of the 30 px thumb (15) plus the margin (5) moves the track's start to 20.
    EXPECT_FLOAT_EQ (VDQLookAndFeel::getTrackPosition (0.0f, 0, 100, slider.thumbWidth, 5), 20.0f);
}

TEST (VDQLookAndFeel, TheValueBubbleIsAPlainRectangleWithAYellowOutlineUnlessRounded)
{
    VDQLookAndFeel look ({}, 60);
    // drawBubble is called through the BubbleComponent interface of the look-and-feel.
    juce::BubbleComponent::LookAndFeelMethods& methods = look;
    juce::Slider owner;
    struct Bubble : public juce::BubbleComponent
    {
        // Content of a fixed 10×10 size, with no painting, is all drawBubble needs.
        void getContentSize (int& w, int& h) override { w = h = 10; }
        void paintContent (juce::Graphics&, int, int) override {}
    } bubble;

    // A white ground makes half-opacity black read as mid grey.
    brolk::test::Canvas square (40, 30, 1.0f, juce::Colour (0xffffffff));
    methods.drawBubble (*square.graphics, bubble, {}, { 0.0f, 0.0f, 40.0f, 30.0f });
    EXPECT_EQ (square.at (0, 0), juce::Colour (0xffffff00)) << "square corner, yellow outline";
    EXPECT_TRUE (brolk::test::isNear (square.at (20, 15), juce::Colour (0xff808080), 2)) << "black at half opacity on white";

    // A 10 px radius leaves pixel (0, 0) outside the rounded shape.
    look.bubbleCornerRadius = 10;
    brolk::test::Canvas rounded (40, 30, 1.0f, juce::Colour (0xffffffff));
    methods.drawBubble (*rounded.graphics, bubble, {}, { 0.0f, 0.0f, 40.0f, 30.0f });
    EXPECT_EQ (rounded.at (0, 0), juce::Colour (0xffffffff)) << "the rounded corner leaves the ground";
}

TEST (VDQLookAndFeel, PopupFontPlacementAndLayoutFollowTheSlider)
{
    VDQLookAndFeel look ({}, 60);
    juce::Slider plain;
    OptionsSlider framework;

    // A plain slider gets above, while the framework slider's own placement (2) is used as is.
    EXPECT_EQ (look.getSliderPopupPlacement (plain), juce::BubbleComponent::above);
    EXPECT_EQ (look.getSliderPopupPlacement (framework), 2);
    EXPECT_FLOAT_EQ (look.getSliderPopupFont (plain).getHeight(), 15.0f);
    EXPECT_EQ (look.getSliderThumbRadius (plain), 0);
    EXPECT_EQ (look.findColour (juce::TooltipWindow::textColourId), juce::Colour (0xffffffff));

    // No thumb indent: a slider without text box uses its whole area.
    juce::Slider linear (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    linear.setBounds (0, 0, 120, 30);
    EXPECT_EQ (look.getSliderLayout (linear).sliderBounds, juce::Rectangle<int> (0, 0, 120, 30));

    // A text box beside the slider leaves it at least 30 pixels.
    juce::Slider withBox (juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft);
    withBox.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 100, 20);
    withBox.setBounds (0, 0, 110, 30);
    // Of 110 px, a 100 px text box would leave 10, but the slider keeps 30.
    EXPECT_EQ (look.getSliderLayout (withBox).sliderBounds.getWidth(), 30);
}

//==============================================================================
TEST (VDQImageLoader, FindsRegisteredImagesThenFilesInTheFolderGiven)
{
    auto* loader = VDQImageLoader::getInstance();
    ASSERT_NE (loader, nullptr);
    // getInstance returns the same object on every call.
    EXPECT_EQ (VDQImageLoader::getInstance(), loader);

    EXPECT_TRUE (loader->getImage (registeredStripName(), {}).isValid());
    EXPECT_FALSE (loader->getImage ("not_there.png", {}).isValid());

    // createTempFile gives an unused path, which createDirectory then turns into a folder.
    const auto folder = juce::File::createTempFile ("images");
    folder.createDirectory();
    const auto png = brolk::test::encodePng (makeStrip (3));
    folder.getChildFile ("strip.png").replaceWithData (png.getData(), png.getSize());

    // A strip of 3 px frames is 3×12, so a height of 12 shows the file itself was decoded.
    EXPECT_EQ (loader->getImage ("strip.png", folder.getFullPathName()).getHeight(), 12);
    EXPECT_FALSE (loader->getImage ("strip.png", {}).isValid()) << "no folder, no file";
    EXPECT_FALSE (loader->getImage ("missing.png", folder.getFullPathName()).isValid());

    // Garbage bytes and a pipe both give no image, and the pipe is never opened.
    folder.getChildFile ("broken.png").replaceWithText ("not a picture");
    EXPECT_FALSE (loader->getImage ("broken.png", folder.getFullPathName()).isValid());
    // A named pipe with no writer would block a reader that opened it, so this check also shows
    // the loader never opens it.
    ASSERT_EQ (mkfifo (folder.getChildFile ("pipe.png").getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (loader->getImage ("pipe.png", folder.getFullPathName()).isValid());

    static const char garbage[] = "GIF89a but not really";
    // Bytes registered under a name that do not decode give no image, even with a folder given.
    loader->addImage ("garbage.gif", garbage, sizeof (garbage));
    EXPECT_FALSE (loader->getImage ("garbage.gif", folder.getFullPathName()).isValid());

    // Removes the folder together with the files and the pipe made in it.
    folder.deleteRecursively();
}
