#include "EditorSamples.h"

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
} // namespace

void useToolDataFolder()
{
    static ToolDataFolder folder;

    // Checked on every call: the data folder may have been moved since (the GUI tests do).
    const auto common = VDQ::DataFolders::getCommonFolder ("Vornalis", "Vornalis Brolk");

    if (! common.getChildFile ("Samples").isDirectory())
    {
        common.createDirectory();
        juce::File (BROLK_FACTORY_CONTENT).copyDirectoryTo (common);
    }
}

EditorSample::EditorSample (bool expanded, int sizeId, const juce::String& page)
{
    useToolDataFolder();

    processor = std::make_unique<VornalisHalvorandAudioProcessor>();
    editor = std::make_unique<VornalisHalvorandAudioProcessorEditor> (*processor, processor->getParameterTree());

    editor->scaleBox.setSelectedId (juce::jlimit (1, 5, sizeId), juce::dontSendNotification);
    editor->setExpanded (expanded);

    using Panel = halvorand::gui::RemakeEditComponent;
    const juce::StringArray pages { "sample", "envelopes", "width", "noise", "filter" };
    const auto tab = (Panel::Tab) juce::jmax (0, pages.indexOf (page));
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

} // namespace brolk::screenshot
