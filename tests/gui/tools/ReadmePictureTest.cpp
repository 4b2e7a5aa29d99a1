#include "EditorSamples.h"
#include "ScreenshotSubjects.h"
#include "editor/VornalisHalvorandAudioProcessorEditor.h"
#include "support/FactoryDataRoot.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedDataRoot.h"

#include <vector>

// The README's picture of the editor shows the editor of the day: drawn again as the screenshot
// tool draws it, it matches the committed file, within a tolerance that forgives edges placed a
// fraction of a pixel elsewhere (another machine's glyph and curve rasterising) but not a
// control gone missing.
using namespace brolk::screenshot;

namespace
{
/** How far a channel may differ, and a pixel may lie one pixel away: what antialiased edges a
    fraction of a pixel apart leave. */
constexpr int channelTolerance = 48;

/** Square patches of the picture, in pixels... */
constexpr int patchSize = 24;

/** ...of which none may hold more pixels that the other picture does not show. Edges moved
    by a fraction of a pixel leave a few scattered ones; a control with its label, even a knob
    at zero whose ring hardly shows, leaves twice as many in one patch. */
constexpr int unmatchedPerPatch = 16;

struct Comparison
{
    int worstPatch = 0;
    juce::Rectangle<int> worstPatchArea;
    int unmatched = 0;

    bool matches() const noexcept { return worstPatch <= unmatchedPerPatch; }
};

std::ostream& operator<< (std::ostream& out, const Comparison& c)
{
    return out << c.unmatched << " pixels unmatched, " << c.worstPatch << " of them in the patch at " << c.worstPatchArea.toString();
}

bool near (juce::Colour a, juce::Colour b)
{
    const auto close = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int) x - (int) y) <= channelTolerance; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue()) && close (a.getAlpha(), b.getAlpha());
}

/** Marks the pixels of one picture that the other shows nowhere within a pixel of their place. */
void markUnmatched (const juce::Image& picture, const juce::Image& other, std::vector<int>& marks)
{
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData otherPixels (other, juce::Image::BitmapData::readOnly);
    const auto w = picture.getWidth(), h = picture.getHeight();

    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            auto matched = false;

            for (int dy = -1; dy <= 1 && ! matched; ++dy)
                for (int dx = -1; dx <= 1 && ! matched; ++dx)
                    if (juce::isPositiveAndBelow (x + dx, w) && juce::isPositiveAndBelow (y + dy, h))
                        matched = near (colour, otherPixels.getPixelColour (x + dx, y + dy));

            if (! matched)
                marks[(size_t) (y * w + x)] = 1;
        }
    }
}

/** Where two pictures of one size differ: the pixels of either that the other does not show,
    and the patch that holds the most of them. */
Comparison compare (const juce::Image& a, const juce::Image& b)
{
    const auto w = a.getWidth(), h = a.getHeight();
    std::vector<int> marks ((size_t) (w * h), 0);
    markUnmatched (a, b, marks);
    markUnmatched (b, a, marks);

    // Sums over every patch from a table of sums over the rectangles from the origin.
    std::vector<int> sums ((size_t) ((w + 1) * (h + 1)), 0);
    const auto sumAt = [&] (int x, int y) -> int& { return sums[(size_t) (y * (w + 1) + x)]; };

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sumAt (x + 1, y + 1) = marks[(size_t) (y * w + x)] + sumAt (x, y + 1) + sumAt (x + 1, y) - sumAt (x, y);

    Comparison result;
    result.unmatched = sumAt (w, h);

    for (int y = 0; y + patchSize <= h; ++y)
    {
        for (int x = 0; x + patchSize <= w; ++x)
        {
            const auto inPatch = sumAt (x + patchSize, y + patchSize) - sumAt (x, y + patchSize) - sumAt (x + patchSize, y) + sumAt (x, y);

            if (inPatch > result.worstPatch)
            {
                result.worstPatch = inPatch;
                result.worstPatchArea = { x, y, patchSize, patchSize };
            }
        }
    }

    return result;
}

/** The picture as the tool draws it in its own data folder, here in a temporary one. */
struct ReadmePicture : public ::testing::Test
{
    brolk::test::ScopedDataRoot data;
    ScopedToolDataFolder toolFolder;
};
} // namespace

TEST_F (ReadmePicture, TheCommittedPictureIsTheEditorAsItIsDrawnToday)
{
    const auto picture = getReadmePicture();
    const auto file = juce::File (BROLK_SOURCE_DIR).getChildFile (picture.fileName);
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();

    const auto committed = juce::ImageFileFormat::loadFrom (file);
    const auto drawn = renderPicture (picture);
    brolk::test::keepImageIfAsked (drawn, "readme-picture");
    ASSERT_TRUE (drawn.isValid());
    ASSERT_EQ (committed.getBounds(), drawn.getBounds()) << "the window as it opens at \"Medium\"";

    const auto comparison = compare (committed, drawn);
    EXPECT_TRUE (comparison.matches()) << file.getFullPathName() << " shows another editor (" << comparison
                                       << "): draw it again with build/tools/brolk-screenshot --readme-picture --out-dir . "
                                       << "in the source tree, and look at it";
}

TEST (ReadmePictureOfAFreshInstallation, ShowsWhatTheInstalledEditorShows)
{
    // The committed factory content alone, as the install script leaves a machine: in a data
    // folder that is not the tool's own, the editor gets no example presets.
    brolk::test::FactoryDataRoot installation;
    const auto picture = getReadmePicture();

    EditorSample editor (true, picture.options["size"].getIntValue());
    juce::StringArray listed;

    for (const auto& row : editor.getEditor().root.presetBrowser.getRows())
        listed.add (row.name);

    ASSERT_EQ (listed, juce::StringArray ({ "Factory", "808 - Halves", "User" })) << "what an installation has";

    const auto committed = juce::ImageFileFormat::loadFrom (juce::File (BROLK_SOURCE_DIR).getChildFile (picture.fileName));
    const auto installed = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    brolk::test::keepImageIfAsked (installed, "readme-picture-installed");
    ASSERT_EQ (committed.getBounds(), installed.getBounds());

    const auto comparison = compare (committed, installed);
    EXPECT_TRUE (comparison.matches()) << "the README shows what an installation does not (" << comparison << ")";
}

TEST_F (ReadmePicture, TheComparisonForgivesEdgesMovedByAFractionOfAPixelButNotAMissingControl)
{
    const auto drawn = renderPicture (getReadmePicture());
    ASSERT_TRUE (drawn.isValid());
    EXPECT_EQ (compare (drawn, drawn).unmatched, 0);

    // The same view painted at design size and scaled by 0.8 as it is painted: every edge of
    // the text, the knobs and the curves lands a fraction of a pixel elsewhere.
    SubjectOptions factoryPresets;
    factoryPresets.set ("presets", "factory");
    const auto scaled = renderSubject ("editor", 0.8f, factoryPresets);
    ASSERT_TRUE (scaled.isValid());
    const auto common = drawn.getBounds().getIntersection (scaled.getBounds());
    ASSERT_GE (common.getHeight(), 800);
    const auto moved = compare (drawn.getClippedImage (common).createCopy(), scaled.getClippedImage (common).createCopy());
    EXPECT_TRUE (moved.matches()) << moved;
    EXPECT_GT (moved.unmatched, 0) << "the edges did move";

    // The same view without the sample page's Glide knob and its label: the faintest control
    // there is, a knob at zero.
    EditorSample sample (true, 3, {}, EditorSample::UserPresets::none);
    auto& page = sample.getEditor().root.editPanel.samplePage;
    page.glideKnob.setVisible (false);
    page.glideLabel.setVisible (false);
    const auto withoutGlide = sample.createComponentSnapshot (sample.getLocalBounds(), true, 1.0f);
    brolk::test::keepImageIfAsked (withoutGlide, "readme-picture-without-glide");
    const auto missing = compare (drawn, withoutGlide);
    EXPECT_FALSE (missing.matches()) << missing;
    EXPECT_TRUE (missing.worstPatchArea.intersects (sample.getLocalArea (&page.glideKnob, page.glideKnob.getLocalBounds()).expanded (30)))
        << missing;
}
