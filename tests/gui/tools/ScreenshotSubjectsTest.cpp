#include "EditorSamples.h"
#include "ResponseSamples.h"
#include "ScreenshotSubjects.h"
#include "editor/VornalisHalvorandAudioProcessorEditor.h"
#include "support/GuiTestSupport.h"

#include <set>

using namespace brolk::screenshot;

TEST (ScreenshotSubjects, EachDrawsAtEveryStandardScaleAtItsDesignSizeTimesTheScale)
{
    for (const auto& subject : getSubjects())
    {
        if (subject.needsDisplay && ! brolk::test::hasDisplay())
            continue; // the GUI tests run under xvfb-run -a, where these are drawn too

        const auto component = subject.create ({});
        ASSERT_NE (component, nullptr) << subject.name;
        const auto design = component->getLocalBounds();
        ASSERT_FALSE (design.isEmpty()) << subject.name;

        for (const auto scale : getStandardScales())
        {
            const auto image = renderSubject (subject.name, scale);
            ASSERT_TRUE (image.isValid()) << subject.name << " at " << scale;
            EXPECT_NEAR (image.getWidth(), (float) design.getWidth() * scale, 1.0f) << subject.name << " at " << scale;
            EXPECT_NEAR (image.getHeight(), (float) design.getHeight() * scale, 1.0f) << subject.name << " at " << scale;

            // The sheets are opaque dark panels with light text and controls drawn on them (the
            // browser's rows in the palette's grey 0xff777b80, of brightness 0.5).
            EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, 2).getAlpha(), 255) << subject.name;
            EXPECT_GT (brolk::test::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getBrightness() > 0.45f; }), 50)
                << subject.name << " at " << scale;
        }
    }
}

TEST (ScreenshotSubjects, ATwiceAsLargePictureIsDrawnNotEnlarged)
{
    // Drawn at twice the size, a knob's value arc keeps a hard edge: its sharpest step from
    // background to arc is as steep as at the design size, where an enlarged picture would
    // spread it over two pixels.
    auto steepestStep = [] (const juce::Image& image, int row) {
        auto steepest = 0;
        for (int x = 1; x < image.getWidth(); ++x)
            steepest = juce::jmax (steepest, std::abs ((int) image.getPixelAt (x, row).getRed() - (int) image.getPixelAt (x - 1, row).getRed()));
        return steepest;
    };

    const auto one = renderSubject ("faders", 1.0f);
    const auto two = renderSubject ("faders", 2.0f);
    ASSERT_TRUE (one.isValid() && two.isValid());

    // Across the 50 % vertical fader's value line, halfway up it.
    const auto rowAtOne = 48 + 16 + 150, rowAtTwo = 2 * rowAtOne;
    EXPECT_GE (steepestStep (two, rowAtTwo), steepestStep (one, rowAtOne) * 8 / 10);

    // The measure tells the two apart: the design-size picture blown up is softer.
    const auto enlarged = one.rescaled (one.getWidth() * 2, one.getHeight() * 2, juce::Graphics::highResamplingQuality);
    EXPECT_LT (steepestStep (enlarged, rowAtTwo), steepestStep (two, rowAtTwo) * 8 / 10);
}

TEST (ScreenshotSubjects, UnknownSubjectsAndUnusableScalesDrawNothing)
{
    EXPECT_EQ (findSubject ("no-such-subject"), nullptr);
    EXPECT_FALSE (renderSubject ("no-such-subject", 1.0f).isValid());
    EXPECT_FALSE (renderSubject ("knobs", 0.0f).isValid());
    EXPECT_FALSE (renderSubject ("knobs", std::numeric_limits<float>::quiet_NaN()).isValid());
}

TEST (ScreenshotSubjects, TheResponseSheetShowsEachDisplayWithItsNodeSelectedAndTheQKnobsWhereTheyBelong)
{
    ResponseSamples sheet;
    const auto& displays = sheet.getDisplays();
    ASSERT_EQ (displays.size(), 4u);

    // Bell, LP24 (a cut: no knobs), band-pass, three bands with the dip selected.
    const bool knobs[] = { true, false, true, true };
    const int selected[] = { 0, 0, 0, 1 };

    for (size_t i = 0; i < displays.size(); ++i)
    {
        const auto& display = *displays[i];
        EXPECT_EQ (display.getSelectedBand(), selected[i]) << i;
        EXPECT_TRUE (display.isMouseInside()) << i;
        EXPECT_EQ (display.getQKnob (0).isVisible(), knobs[i]) << i;
        EXPECT_EQ (display.getQKnob (1).isVisible(), knobs[i]) << i;

        // The totals are up to date: the product of the bands.
        for (size_t k = 0; k < display.getFrequencyTable().size(); k += 25)
        {
            auto product = 1.0;
            for (int band = 0; band < display.getNumBands(); ++band)
                product *= display.getBand (band).magnitudesA[k];

            EXPECT_NEAR (display.getTotalMagnitudes()[k], product, product * 1.0e-9) << i << " at " << display.getFrequencyTable()[k];
        }
    }

    EXPECT_EQ (displays[3]->getNumBands(), 3);
}

TEST (ScreenshotSubjects, TheEditorIsDrawnAsTheWindowOpensAtAGuiSizeInEitherView)
{
    SubjectOptions mini;
    mini.set ("size", "1");
    const auto expanded = renderSubject ("editor", 1.0f, mini);
    EXPECT_EQ (expanded.getBounds(), juce::Rectangle<int> (0, 0, 720, 601));

    mini.set ("view", "compact");
    const auto compact = renderSubject ("editor", 1.0f, mini);
    EXPECT_EQ (compact.getBounds(), juce::Rectangle<int> (0, 0, 540, 420));

    // The factory 808 in the face's waveform: accent bars in the middle of the window.
    const auto accent = [] (juce::Colour c) { return brolk::test::isNear (c, juce::Colour (0xffff8080), 30); };
    EXPECT_GT (brolk::test::countPixels (compact, { 190, 110, 160, 120 }, accent), 200);
}

TEST (ScreenshotSubjects, TheEditorSetHasBothViewsAtEverySizeEachPageAndEachBrowserMode)
{
    const auto pictures = getEditorPictures();
    std::set<juce::String> files;

    for (const auto& picture : pictures)
    {
        EXPECT_TRUE (files.insert (picture.fileName).second) << picture.fileName;
        EXPECT_NE (findSubject (picture.subject), nullptr) << picture.fileName;
    }

    EXPECT_EQ (pictures.size(), 2u * 5u + (size_t) EditorSample::pageNames.size() + (size_t) EditorSample::browserModeNames.size());
    EXPECT_EQ (files.count ("editor-expanded-size3.png"), 1u);
    EXPECT_EQ (files.count ("editor-page-filter.png"), 1u);
    EXPECT_EQ (files.count ("browser-favorites.png"), 1u);
}

TEST (ScreenshotSubjects, TheBrowserSubjectShowsItsModeWithItsButtonOn)
{
    for (const auto& mode : EditorSample::browserModeNames)
    {
        BrowserSample sample (mode);
        auto& browser = sample.getEditorSample().getEditor().root.presetBrowser;

        EXPECT_EQ (browser.getMode(), EditorSample::browserModeNames.indexOf (mode)) << mode;
        const juce::TextButton* buttons[] = { &browser.allButton, &browser.typeButton, &browser.genreButton, &browser.favoritesButton };
        EXPECT_TRUE (buttons[browser.getMode()]->getToggleState()) << mode;
        EXPECT_EQ (sample.getWidth(), 300) << mode;
        EXPECT_EQ (sample.getHeight(), 700) << mode;
    }

    // Names that are not a mode, a page or a choice of presets draw nothing.
    SubjectOptions wrongMode, wrongPage, wrongPresets;
    wrongMode.set ("mode", "recent");
    wrongPage.set ("page", "lfo");
    wrongPresets.set ("presets", "user");
    EXPECT_FALSE (renderSubject ("browser", 1.0f, wrongMode).isValid());
    EXPECT_FALSE (renderSubject ("editor", 1.0f, wrongPage).isValid());
    EXPECT_FALSE (renderSubject ("editor", 1.0f, wrongPresets).isValid());
    EXPECT_FALSE (renderSubject ("browser", 1.0f, wrongPresets).isValid());
}
