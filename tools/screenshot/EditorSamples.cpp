#include "EditorSamples.h"
#include "PresetSamples.h"

#include "editor/VornalisHalvorandAudioProcessorEditor.h"
#include "engine/ParameterLayout.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "framework/core/VDQDataFolders.h"

#include <cstdlib>

namespace brolk::screenshot
{

namespace
{
/** The tool's data folder when none was set, removed when the process ends. */
struct ToolDataFolder
{
    ToolDataFolder()
    {
        if (std::getenv (VDQ::DataFolders::rootVariable) == nullptr)
        {
            root = juce::File::createTempFile ("brolk-screenshot");
            root.createDirectory();
            setenv (VDQ::DataFolders::rootVariable, root.getFullPathName().toRawUTF8(), 1);
        }
    }

    ~ToolDataFolder()
    {
        if (root != juce::File())
            root.deleteRecursively();
    }

    juce::File root;
};

/** A folder that a ScopedToolDataFolder counts as the tool's own. */
juce::File& adoptedFolder()
{
    static juce::File folder;
    return folder;
}

juce::File dataRootInUse()
{
    const auto* root = std::getenv (VDQ::DataFolders::rootVariable);
    return root != nullptr && *root != 0 ? juce::File (root) : juce::File();
}
} // namespace

bool useToolDataFolder()
{
    static ToolDataFolder folder;

    // Checked on every call: the data folder may have been moved since (the GUI tests do).
    const auto common = VDQ::DataFolders::getCommonFolder ("Vornalis", "Vornalis Brolk");

    if (! common.getChildFile ("Samples").isDirectory())
    {
        common.createDirectory();
        juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (common);
    }

    const auto root = dataRootInUse();
    return root != juce::File() && (root == folder.root || root == adoptedFolder());
}

ScopedToolDataFolder::ScopedToolDataFolder()
    : previous (adoptedFolder())
{
    adoptedFolder() = dataRootInUse();
}

ScopedToolDataFolder::~ScopedToolDataFolder()
{
    adoptedFolder() = previous;
}

const juce::StringArray EditorSample::pageNames { "sample", "envelopes", "width", "noise", "filter" };
const juce::StringArray EditorSample::browserModeNames { "all", "type", "genre", "favorites" };

namespace
{
/** A few user presets of a producer's, with types and genres, for the browser to list. */
void addExampleUserPresets (juce::PresetManagerModel& model)
{
    struct Example
    {
        const char* path;
        const char* type;
        const char* genre;
    };

    const Example examples[] = {
        { "Sub Boom", "Bass", "Trap" },
        { "Knock", "Kick", "Hip Hop, Trap" },
        { "Glide Lead", "Lead, Bass", "Drill" },
        { "Drafts/Long Tail", "", "" },
    };

    const auto user = model.getUserFolder();

    for (const auto& example : examples)
    {
        const auto file = user.getChildFile (juce::String (example.path) + "." + model.getFileExtension());

        if (file.existsAsFile())
            continue;

        std::map<juce::String, juce::String> attributes;

        if (*example.type != 0)
            attributes["tag"] = example.type;

        if (*example.genre != 0)
            attributes["genre"] = example.genre;

        file.getParentDirectory().createDirectory();
        model.savePreset (file, attributes);
    }
}
} // namespace

EditorSample::EditorSample (bool expanded, int sizeId, const juce::String& page, UserPresets userPresets)
{
    const auto ownFolder = useToolDataFolder();

    processor = std::make_unique<VornalisHalvorandAudioProcessor>();

    if (ownFolder && userPresets == UserPresets::examples)
        addExampleUserPresets (processor->getPresetManager());

    editor = std::make_unique<VornalisHalvorandAudioProcessorEditor> (*processor, processor->getParameterTree());

    editor->scaleBox.setSelectedId (juce::jlimit (1, 5, sizeId), juce::dontSendNotification);
    editor->setExpanded (expanded);

    using Panel = halvorand::gui::RemakeEditComponent;
    const auto tab = (Panel::Tab) juce::jmax (0, pageNames.indexOf (page));
    editor->root.editPanel.selectTab (tab);

    if (tab == Panel::widthTab)
        playIntoTheScope();

    // What the first ticks show: the sample's name in the selectors, rings on their way out.
    editor->editorTick();
    auto& speaker = editor->root.mainFace.speaker;
    speaker.stopTimer();

    for (int tick = 0; tick < 36; ++tick)
        speaker.advance();

    addAndMakeVisible (*editor);
    setSize (editor->getWidth(), editor->getHeight());
    setOpaque (true);
}

void EditorSample::playIntoTheScope()
{
    constexpr int blockSize = 512;
    processor->prepareToPlay (44100.0, blockSize);

    auto& tree = processor->getParameterTree();
    tree.getParameter (ParameterIDs::widthWidth)->setValueNotifyingHost (1.0f);
    tree.getParameter (ParameterIDs::drive)->setValueNotifyingHost (0.7f);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;

    // A low note and a fifth over it, a moment after the attack: the scope's 5000 points
    // come from the last ten blocks, one block per tick.
    for (int i = 0; i < 40; ++i)
    {
        midi.clear();

        if (i == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 36, 0.9f), 0);
            midi.addEvent (juce::MidiMessage::noteOn (1, 43, 0.7f), 0);
        }

        block.clear();
        processor->processBlock (block, midi);
        editor->editorTick();
    }

    processor->releaseResources();
}

EditorSample::~EditorSample()
{
    editor.reset();
    processor.reset();
}

bool EditorSample::showBrowserMode (const juce::String& name)
{
    using Browser = halvorand::gui::RemakePresetManagerComponent;
    auto& browser = editor->root.presetBrowser;
    const auto index = browserModeNames.indexOf (name);

    if (index < 0)
        return false;

    if (index == Browser::favoritesMode && browser.getFavorites().isEmpty() && useToolDataFolder())
    {
        // Stars on the first and the third preset listed (in the tool's own folder only: the
        // favourites are written at once).
        browser.showAllPresets();
        auto starred = 0;

        for (int row = 0; row < (int) browser.getRows().size(); ++row)
            if (! browser.getRows()[(size_t) row].isHeader && (starred++ % 2) == 0)
                browser.toggleFavorite (row);
    }

    switch (index)
    {
        case Browser::typeMode:
            browser.showTypeCategories();
            break;
        case Browser::genreMode:
            browser.showGenreCategories();
            break;
        case Browser::favoritesMode:
            browser.showFavorites();
            break;
        default:
            browser.showAllPresets();
            break;
    }

    // As a click on the mode's button and then on the first category would leave it.
    juce::TextButton* const buttons[] = { &browser.allButton, &browser.typeButton, &browser.genreButton, &browser.favoritesButton };
    buttons[index]->setToggleState (true, juce::dontSendNotification);

    if ((index == Browser::typeMode || index == Browser::genreMode) && ! browser.getCategories().empty())
    {
        const auto first = browser.getCategories().front();
        browser.categoryList.selectRow (0);

        if (index == Browser::typeMode)
            browser.showPresetsOfType (first.type);
        else
            browser.showPresetsOfGenre (first.genre);
    }

    return true;
}

bool EditorSample::showPreset (const juce::String& name)
{
    auto& model = processor->getPresetManager();
    const auto file = model.getUserPresetFile ({}, name);

    if (file == juce::File() || ! useToolDataFolder() || ! model.savePreset (file, {}))
        return false;

    model.loadPreset (file, false);
    return true;
}

bool EditorSample::showMissingSample (const juce::String& name)
{
    const auto file = VornalisHalvorandAudioProcessor::getSampleRootFolder().getChildFile ("User").getChildFile (name + ".wav");

    if (name.isEmpty() || file.exists() || ! processor->setSamplePath (file.getFullPathName()))
        return false;

    editor->editorTick();
    return true;
}

juce::Rectangle<int> EditorSample::getBrowserArea() const
{
    const auto& browser = editor->root.presetBrowser;
    return getLocalArea (&browser, browser.getLocalBounds());
}

//==============================================================================
SampleRefusalSample::SampleRefusalSample (int sizeId, bool tooLong)
    : editorSample (true, sizeId)
{
    auto& editor = editorSample.getEditor();

    // In the user samples folder, so that it is not copied there first; under a name of its
    // own, and removed again.
    const auto user = VornalisHalvorandAudioProcessor::getSampleRootFolder().getChildFile ("User");
    user.createDirectory();
    const auto file = user.getNonexistentChildFile (tooLong ? "One Kilohertz" : "Broken", ".wav", false);

    if (tooLong)
    {
        // 120000 frames at 1 kHz would take about 530 MiB at 192 kHz.
        editor.getAudioProcessor()->prepareToPlay (192000.0, 512);
        juce::AudioBuffer<float> silence (1, 120000);
        silence.clear();
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 1000.0, 1, 16, {}, 0));

        if (writer != nullptr)
        {
            stream.release(); // the writer's now
            writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
        }
    }
    else
    {
        file.replaceWithText ("not audio");
    }

    PresetSampleSetting::CapturingDialogs dialogs;
    editor.loadChosenSample (file.getFullPathName());
    file.deleteFile();

    addAndMakeVisible (editorSample);
    setSize (editorSample.getWidth(), editorSample.getHeight());
    setOpaque (true);

    if (dialogs.alerts.empty())
        return;

    // Painted as part of the picture instead of in a window of its own.
    alert = VDQ::createAlertWindow (dialogs.alerts.front());
    alert->removeFromDesktop();
    addAndMakeVisible (*alert);
    alert->setCentrePosition (getLocalBounds().getCentre());
}

SampleRefusalSample::~SampleRefusalSample()
{
    alert.reset();
}

//==============================================================================
BrowserSample::BrowserSample (const juce::String& mode, EditorSample::UserPresets userPresets)
    : editorSample (true, 5, {}, userPresets)
{
    editorSample.showBrowserMode (mode);

    // The editor lies under this component so that only the browser's part of it shows.
    const auto area = editorSample.getBrowserArea();
    addAndMakeVisible (editorSample);
    editorSample.setTopLeftPosition (-area.getPosition());
    setSize (area.getWidth(), area.getHeight());
    setOpaque (true);
}

} // namespace brolk::screenshot
