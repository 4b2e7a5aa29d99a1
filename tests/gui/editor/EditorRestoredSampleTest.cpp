// A project opened without its sample, or with one that cannot be played: the instrument plays
// the sample it had (the 808), the editor shows what plays, never the name of a sample that does
// not play as if it did, and says why the project's sample does not play, once, where the user
// looks: over the open editor, or over the editor when it next opens.

#include "EditorFixture.h"

#include "framework/core/VDQStateChunk.h"
#include "support/TestNames.h"

#include <thread>

using brolk::test::EditorFixture;

namespace
{
using Editor = VornalisHalvorandAudioProcessorEditor;
using Selector = halvorand::gui::RemakeSampleSelectorComponent;

const juce::Colour playingNameColour (0xffdbdcde);

/** The factory preset's state as a host saved it, naming another sample. */
juce::MemoryBlock stateNaming (const brolk::test::FactoryDataRoot& data, const juce::String& samplePath)
{
    auto xml = juce::XmlDocument::parse (data.factoryPreset());
    xml->getChildByAttribute ("id", "additional_data")->setAttribute ("SAMPLE_PATH_TAG", samplePath);
    juce::MemoryBlock chunk;
    VDQ::StateChunk::write (*xml, chunk);
    return chunk;
}

/** The host restores the project on a thread of its own. */
void restoreOnAHostThread (juce::AudioProcessor& processor, const juce::MemoryBlock& state)
{
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
}

/** Puts the editor where the user looks: in a window of its own on the desktop. */
Editor& showInAWindow (Editor& editor)
{
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    return editor;
}

std::vector<Selector*> bothSelectors (Editor& editor)
{
    return { &editor.root.mainFace.sampleSelector, &editor.root.editPanel.samplePage.sampleSelector };
}

size_t bucketsShownOnTheFace (Editor& editor)
{
    return editor.root.mainFace.outputView.channels[0].buckets.size();
}

/** What a label's look draws: its text fitted on one line into the area inside its border,
    never squeezed, cut short with an ellipsis where it is too long. */
juce::String drawnText (const juce::Label& label)
{
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds()).toFloat();
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (label.getFont(), label.getText(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), 1, label.getMinimumHorizontalScale());

    juce::String text;

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
        text << juce::String::charToString (glyphs.getGlyph (i).getCharacter());

    return text;
}
} // namespace

//==============================================================================
enum class NamedFile
{
    missing,
    notAudio
};

struct RestoredSample
{
    const char* name;
    NamedFile file;
    bool editorOpenAtTheRestore;
};

class EditorRestoredSamples : public EditorFixture,
                              public ::testing::WithParamInterface<RestoredSample>
{};

TEST_P (EditorRestoredSamples, ShowWhatPlaysAndSayOnceWhyTheProjectsSampleDoesNot)
{
    BROLK_REQUIRE_DISPLAY();
    const auto& c = GetParam();
    const auto file = data.userSamples().getChildFile ("Kick 01.wav");

    if (c.file == NamedFile::notAudio)
        brolk::test::ScopedDataRoot::writeText (file, "not audio");

    const auto the808 = processor->getRenderedSample();
    const auto state = stateNaming (data, file.getFullPathName());

    if (c.editorOpenAtTheRestore)
    {
        showInAWindow (open()).editorTick();
        ASSERT_TRUE (dialogs.openAlerts.empty());
        restoreOnAHostThread (*processor, state);
    }
    else
    {
        restoreOnAHostThread (*processor, state);
        showInAWindow (open());
    }

    // The editor's own tick finds it.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return ! dialogs.openAlerts.empty(); }, 2000)) << "no word of the sample";
    auto& editor = *current;
    editor.editorTick();

    // The 808 plays on, and both waveforms show it.
    EXPECT_EQ (processor->getRenderedSample().getNumSamples(), the808.getNumSamples());
    EXPECT_EQ (bucketsShownOnTheFace (editor), (size_t) (the808.getNumSamples() / 256));

    for (auto* selector : bothSelectors (editor))
    {
        const auto& name = selector->nameLabel;

        if (c.file == NamedFile::missing)
        {
            // The project's sample keeps its name, marked as not playing.
            EXPECT_EQ (name.getText(), "Kick 01 (missing)");
            EXPECT_LT (name.findColour (juce::Label::textColourId).getPerceivedBrightness(), playingNameColour.getPerceivedBrightness())
                << "dimmed";
        }
        else
        {
            EXPECT_EQ (name.getText(), "Vornalis - 808 Halves (C)") << "the sample that plays";
            EXPECT_EQ (name.findColour (juce::Label::textColourId), playingNameColour);
        }
    }

    // The message of a refused file, with the engine's reason.
    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    const auto& alert = dialogs.openAlerts.front().request;
    EXPECT_EQ (alert.title, "Load Sample");
    EXPECT_EQ (alert.message, c.file == NamedFile::missing ? "The sample file does not exist." : "The sample cannot be read as audio.");
    EXPECT_EQ (alert.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (alert.centreAround.getComponent(), &editor) << "where the user is looking";

    // Once: neither this editor nor the next says it again for the same restore.
    ASSERT_TRUE (dialogs.answerAlert (1));
    brolk::test::runMessageLoopFor (100);
    close();
    showInAWindow (open()).editorTick();
    brolk::test::runMessageLoopFor (100);
    EXPECT_TRUE (dialogs.openAlerts.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EditorRestoredSamples, ::testing::Values (
    RestoredSample { "MissingWithTheEditorOpen",     NamedFile::missing,  true },
    RestoredSample { "MissingBeforeTheEditorOpens",  NamedFile::missing,  false },
    RestoredSample { "NotAudioWithTheEditorOpen",    NamedFile::notAudio, true },
    RestoredSample { "NotAudioBeforeTheEditorOpens", NamedFile::notAudio, false }),
    brolk::test::RowName());
// clang-format on

TEST_F (EditorFixture, TheProjectsSampleIsToldOfOnlyOnceTheEditorLiesInAWindow)
{
    BROLK_REQUIRE_DISPLAY();
    restoreOnAHostThread (*processor, stateNaming (data, data.userSamples().getChildFile ("Kick 01.wav").getFullPathName()));

    // A host may build the editor some time before it puts it into its window.
    auto& editor = open();
    editor.editorTick();
    EXPECT_TRUE (dialogs.openAlerts.empty()) << "no message where nobody looks";

    showInAWindow (editor).editorTick();
    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    EXPECT_EQ (dialogs.openAlerts.front().request.message, "The sample file does not exist.");
}

//==============================================================================
// However long its name, the name area says that the sample is missing: the name gives way.

struct MissingName
{
    const char* name;
    const char* fileName;
};

class EditorMissingSampleNames : public EditorFixture,
                                 public ::testing::WithParamInterface<MissingName>
{};

TEST_P (EditorMissingSampleNames, ReadAsMissingInBothSelectors)
{
    const auto& c = GetParam();
    const juce::String fileName (c.fileName);
    const auto state = stateNaming (data, data.userSamples().getChildFile (fileName + ".wav").getFullPathName());
    processor->setStateInformation (state.getData(), (int) state.getSize());

    auto& editor = open();
    editor.editorTick();

    for (auto* selector : bothSelectors (editor))
    {
        const auto drawn = drawnText (selector->nameLabel);
        EXPECT_TRUE (drawn.endsWith ("(missing)")) << drawn;
        EXPECT_TRUE (drawn.startsWith (fileName.substring (0, 4))) << drawn;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EditorMissingSampleNames, ::testing::Values (
    MissingName { "Short",               "Kick" },
    MissingName { "AsLongAsThe808s",     "Vornalis - 808 Halves (D)" },
    MissingName { "LongerThanTheArea",   "Vornalis - 808 Halves (C) Long Tail, Take 12 (Final Mix)" }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// The missing file that appears plays from the next prepare, and is then named as any other.
TEST_F (EditorFixture, AMissingSampleWhoseFileAppearsPlaysFromTheNextPrepareAndIsNamedAsPlaying)
{
    processor->prepareToPlay (48000.0, 512);
    const auto later = data.userSamples().getChildFile ("Kick 01.wav");
    restoreOnAHostThread (*processor, stateNaming (data, later.getFullPathName()));

    auto& editor = open();
    editor.editorTick();
    EXPECT_EQ (editor.root.mainFace.sampleSelector.nameLabel.getText(), "Kick 01 (missing)");

    // Half a second at 44.1 kHz.
    brolk::test::writeSineWav (later, 22050);
    processor->prepareToPlay (48000.0, 512);
    ASSERT_TRUE (processor->getEngine().getSamplerEngine().waitForPendingRender());
    EXPECT_EQ (processor->getRenderedSample().getNumSamples(), 24000) << "the new file at the engine's rate";

    editor.editorTick();

    for (auto* selector : bothSelectors (editor))
    {
        EXPECT_EQ (selector->nameLabel.getText(), "Kick 01");
        EXPECT_EQ (selector->nameLabel.findColour (juce::Label::textColourId), playingNameColour);
    }
}
