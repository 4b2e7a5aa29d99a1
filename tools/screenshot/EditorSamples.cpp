#include "EditorSamples.h"

#include "editor/VornalisHalvorandAudioProcessorEditor.h"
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

EditorSample::EditorSample (bool expanded, int sizeId)
{
    useToolDataFolder();

    processor = std::make_unique<VornalisHalvorandAudioProcessor>();
    editor = std::make_unique<VornalisHalvorandAudioProcessorEditor> (*processor, processor->getParameterTree());

    editor->scaleBox.setSelectedId (juce::jlimit (1, 5, sizeId), juce::dontSendNotification);
    editor->setExpanded (expanded);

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

EditorSample::~EditorSample()
{
    editor.reset();
    processor.reset();
}

} // namespace brolk::screenshot
