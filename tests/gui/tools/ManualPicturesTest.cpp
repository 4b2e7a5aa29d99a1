#include "EditorSamples.h"
#include "ScreenshotSubjects.h"
#include "editor/VornalisHalvorandAudioProcessorEditor.h"
#include "support/FactoryDataRoot.h"
#include "support/GuiTestSupport.h"
#include "support/ScopedDataRoot.h"

#include <algorithm>
#include <optional>
#include <vector>

// The manual's pictures, drawn by the screenshot tool in a data folder of its own, show what a
// fresh installation shows: where a picture shows the preset browser, it lists the presets and
// categories that the installed editor lists, not the tool's example user presets.
using namespace brolk::screenshot;

namespace
{
/** A picture of the manual's source: "![caption](subject --set key=value ... --crop x,y,w,h | options)". */
struct ManualPicture
{
    juce::String line;
    juce::String subject;
    SubjectOptions options;
    float scale = 1.0f;
    std::optional<juce::Rectangle<int>> crop;
};

std::vector<ManualPicture> readManualPictures()
{
    const auto source = juce::File (BROLK_SOURCE_DIR).getChildFile ("tools/manual/manual.md");
    std::vector<ManualPicture> pictures;

    for (const auto& line : juce::StringArray::fromLines (source.loadFileAsString()))
    {
        if (! line.startsWith ("![") || ! line.contains ("]("))
            continue;

        const auto arguments = line.fromFirstOccurrenceOf ("](", false, false).upToLastOccurrenceOf (")", false, false).upToFirstOccurrenceOf ("|", false, false);
        auto words = juce::StringArray::fromTokens (arguments, " ", "\"");
        words.removeEmptyStrings();

        ManualPicture picture;
        picture.line = line;
        picture.subject = words[0];

        for (int i = 1; i + 1 < words.size(); i += 2)
        {
            const auto& value = words[i + 1];

            if (words[i] == "--set")
                picture.options.set (value.upToFirstOccurrenceOf ("=", false, false), value.fromFirstOccurrenceOf ("=", false, false));
            else if (words[i] == "--scale")
                picture.scale = value.getFloatValue();
            else if (words[i] == "--crop")
            {
                const auto c = juce::StringArray::fromTokens (value, ",", "");
                picture.crop = juce::Rectangle<int> (c[0].getIntValue(), c[1].getIntValue(), c[2].getIntValue(), c[3].getIntValue());
            }
        }

        pictures.push_back (picture);
    }

    return pictures;
}

using Browser = halvorand::gui::RemakePresetManagerComponent;

/** The preset browser a drawn subject holds, where it is visible. */
Browser* findVisibleBrowser (juce::Component& drawn)
{
    if (auto* browser = dynamic_cast<Browser*> (&drawn))
        return browser;

    for (auto* child : drawn.getChildren())
        if (child->isVisible())
            if (auto* browser = findVisibleBrowser (*child))
                return browser;

    return nullptr;
}

/** The areas of the visible lists inside a component, in the drawn subject's pixels. */
void addListAreas (juce::Component& drawn, juce::Component& inside, std::vector<juce::Rectangle<int>>& areas)
{
    for (auto* child : inside.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (dynamic_cast<juce::ListBox*> (child) != nullptr)
            areas.push_back (drawn.getLocalArea (child, child->getLocalBounds()));
        else
            addListAreas (drawn, *child, areas);
    }
}

/** What a browser lists: its categories, then its rows. */
juce::String listed (const Browser& browser)
{
    juce::StringArray names;

    for (const auto& category : browser.getCategories())
        names.add ("category " + category.name);

    for (const auto& row : browser.getRows())
        names.add (row.name);

    return names.joinIntoString (", ");
}

/** What the picture's browser lists when its lists show in the picture, drawn in the data
    folder in use. */
std::optional<juce::String> listedInPicture (const ManualPicture& picture)
{
    const auto* subject = findSubject (picture.subject);

    if (subject == nullptr)
        return std::nullopt;

    const auto drawn = subject->create (picture.options);

    if (drawn == nullptr)
        return std::nullopt;

    auto* browser = findVisibleBrowser (*drawn);

    if (browser == nullptr)
        return std::nullopt;

    std::vector<juce::Rectangle<int>> lists;
    addListAreas (*drawn, *browser, lists);

    const auto shown = [&] (juce::Rectangle<int> area) { return ! picture.crop.has_value() || (area.toFloat() * picture.scale).intersects (picture.crop->toFloat()); };

    if (std::none_of (lists.begin(), lists.end(), shown))
        return std::nullopt;

    return listed (*browser);
}
} // namespace

TEST (ManualPictures, ThoseThatShowThePresetBrowserListWhatAFreshInstallationLists)
{
    auto browserPictures = 0;

    for (const auto& picture : readManualPictures())
    {
        if (const auto* subject = findSubject (picture.subject); subject == nullptr || (subject->needsDisplay && ! brolk::test::hasDisplay()))
            continue;

        std::optional<juce::String> drawnByTheTool, installed;

        {
            // As the tool draws it for the manual: in a data folder of its own.
            brolk::test::ScopedDataRoot data;
            ScopedToolDataFolder toolFolder;
            drawnByTheTool = listedInPicture (picture);
        }

        if (! drawnByTheTool.has_value())
            continue;

        {
            // The committed factory content alone, as the install script leaves a machine.
            brolk::test::FactoryDataRoot installation;
            installed = listedInPicture (picture);
        }

        ++browserPictures;
        ASSERT_TRUE (installed.has_value()) << picture.line;
        EXPECT_EQ (*drawnByTheTool, *installed) << picture.line << "\nlists what an installation lacks";
    }

    EXPECT_GT (browserPictures, 0) << "the manual shows the browser (its first picture, the Presets chapter)";
}
