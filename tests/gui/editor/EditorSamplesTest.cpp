#include "EditorFixture.h"

#include "engine/ParameterLayout.h"

#include "support/CodecSampleFiles.h"
#include "support/Deadline.h"
#include "support/RawSampleFiles.h"
#include "support/TestNames.h"
#include "support/TestSignals.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using brolk::test::EditorFixture;

namespace
{
using Editor = VornalisHalvorandAudioProcessorEditor;

size_t bucketsShownOnTheFace (Editor& editor)
{
    return editor.root.mainFace.outputView.channels[0].buckets.size();
}

size_t bucketsShownOnTheSamplePage (Editor& editor)
{
    return editor.root.editPanel.samplePage.waveformView.channels[0].buckets.size();
}

bool waitFor (const std::function<bool()>& condition)
{
    return brolk::test::runMessageLoopUntil (condition, 5000);
}
} // namespace

//==============================================================================
// Choosing a sample: imported into the user folder when it lies elsewhere, then loaded; both
// selectors show it on the next tick.
TEST_F (EditorFixture, BothViewsShowTheLoadedSampleFromTheStart)
{
    auto& editor = open();
    const auto rendered = processor->getRenderedSample();
    ASSERT_GT (rendered.getNumSamples(), 256 * 10) << "the factory 808";

    EXPECT_EQ (bucketsShownOnTheFace (editor), (size_t) (rendered.getNumSamples() / 256));
    EXPECT_EQ (bucketsShownOnTheSamplePage (editor), (size_t) (rendered.getNumSamples() / 256));

    editor.editorTick();
    EXPECT_EQ (editor.root.mainFace.sampleSelector.nameLabel.getText(), "Vornalis - 808 Halves (C)");
    EXPECT_EQ (editor.root.editPanel.samplePage.sampleSelector.nameLabel.getText(), "Vornalis - 808 Halves (C)");
}

TEST_F (EditorFixture, ASampleFromElsewhereIsCopiedIntoTheUserFolderLoadedAndNamedInBothSelectors)
{
    auto& editor = open();
    const auto outside = brolk::test::writeSineWav (data.elsewhere().getChildFile ("Kick 01.wav"), 44100);

    // As the face's selector raises it.
    editor.root.mainFace.sampleSelector.onSampleChosen (outside.getFullPathName());

    const auto copy = data.userSamples().getChildFile ("Kick 01.wav");
    EXPECT_TRUE (copy.existsAsFile());
    EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), copy.getFullPathName());

    editor.editorTick();
    EXPECT_EQ (editor.root.mainFace.sampleSelector.nameLabel.getText(), "Kick 01");
    EXPECT_EQ (editor.root.editPanel.samplePage.sampleSelector.nameLabel.getText(), "Kick 01");
}

TEST_F (EditorFixture, ADifferentFileOfTheSameNameIsImportedUnderAFreeName)
{
    auto& editor = open();
    brolk::test::writeSineWav (data.userSamples().getChildFile ("Kick 01.wav"), 1000);
    const auto outside = brolk::test::writeSineWav (data.elsewhere().getChildFile ("Kick 01.wav"), 44100);

    editor.loadChosenSample (outside.getFullPathName());

    const auto loaded = juce::File (processor->getEngine().getSamplerEngine().getSamplePath());
    EXPECT_EQ (loaded.getParentDirectory(), data.userSamples());
    EXPECT_NE (loaded.getFileName(), "Kick 01.wav");
    EXPECT_TRUE (loaded.hasIdenticalContentTo (outside));
}

TEST_F (EditorFixture, AFileThatCannotBeCopiedKeepsTheSampleThatIsLoaded)
{
    auto& editor = open();
    const auto before = processor->getEngine().getSamplerEngine().getSamplePath();

    editor.loadChosenSample (data.elsewhere().getChildFile ("gone.wav").getFullPathName());

    EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), before);
}

TEST_F (EditorFixture, ASampleDroppedOnEitherViewIsLoaded)
{
    auto& editor = open();
    const auto factoryFolder = data.the808().getParentDirectory();
    const auto first = brolk::test::writeSineWav (factoryFolder.getChildFile ("Sine A.WAV"), 3000);
    const auto second = brolk::test::writeSineWav (factoryFolder.getChildFile ("Sine B.wav"), 5000);

    auto& face = editor.root.mainFace.outputView;
    ASSERT_TRUE (face.isInterestedInFileDrag ({ first.getFullPathName() }));
    face.filesDropped ({ first.getFullPathName() }, 10, 10);
    EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), first.getFullPathName()) << "a factory sample stays where it is";

    auto& page = editor.root.editPanel.samplePage.waveformView;
    page.filesDropped ({ second.getFullPathName() }, 10, 10);
    EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), second.getFullPathName());

    // Loaded on the message thread, the rendering reaches both views at once.
    ASSERT_TRUE (processor->getEngine().getSamplerEngine().waitForPendingRender());
    ASSERT_TRUE (waitFor ([&] { return bucketsShownOnTheFace (editor) == (size_t) processor->getRenderedSample().getNumSamples() / 256; }));
    EXPECT_EQ (bucketsShownOnTheSamplePage (editor), bucketsShownOnTheFace (editor));
}

TEST_F (EditorFixture, TheSelectorsArrowsStepThroughTheSamplesFolder)
{
    auto& editor = open();
    editor.editorTick();

    // The 808's folder holds the 808 alone, and another file now.
    brolk::test::writeSineWav (data.the808().getParentDirectory().getChildFile ("Zz Sine.wav"), 2000);
    editor.root.mainFace.sampleSelector.nextButton.triggerClick();
    ASSERT_TRUE (waitFor ([&] { return processor->getEngine().getSamplerEngine().getSamplePath().endsWith ("Zz Sine.wav"); }));

    editor.editorTick();
    EXPECT_EQ (editor.root.editPanel.samplePage.sampleSelector.nameLabel.getText(), "Zz Sine");
}

//==============================================================================
// A file that cannot be loaded: the sample that plays stays, the editor says why over itself,
// and the arrows go on from the refused file instead of trying it again.

namespace
{
/** The alert that the editor raised last, or null. */
const brolk::test::RecordingDialogService::AlertCall* lastAlert (const brolk::test::RecordingDialogService& dialogs)
{
    return dialogs.openAlerts.empty() ? nullptr : &dialogs.openAlerts.back();
}
} // namespace

TEST_F (EditorFixture, TheArrowsStepPastAFileThatCannotBeLoadedAndSayWhy)
{
    auto& editor = open();
    const auto a = brolk::test::writeSineWav (data.userSamples().getChildFile ("a.wav"), 3000);
    const auto b = brolk::test::ScopedDataRoot::writeText (data.userSamples().getChildFile ("b.wav"), "not audio");
    const auto c = brolk::test::writeSineWav (data.userSamples().getChildFile ("c.wav"), 5000);
    const auto samplePath = [this] { return processor->getEngine().getSamplerEngine().getSamplePath(); };

    ASSERT_TRUE (processor->setSamplePath (a.getFullPathName()));
    editor.editorTick();

    // The face's right arrow tries b.wav: refused, a.wav plays on, and the editor says why.
    editor.root.mainFace.sampleSelector.nextButton.triggerClick();
    ASSERT_TRUE (waitFor ([&] { return ! dialogs.openAlerts.empty(); }));
    EXPECT_EQ (samplePath(), a.getFullPathName());
    EXPECT_EQ (lastAlert (dialogs)->request.message, "The sample cannot be read as audio.");
    EXPECT_EQ (lastAlert (dialogs)->request.title, "Load Sample");
    EXPECT_EQ (lastAlert (dialogs)->request.centreAround.getComponent(), &editor) << "where the user is looking";
    ASSERT_TRUE (dialogs.answerAlert (1));

    editor.editorTick();
    EXPECT_EQ (editor.root.mainFace.sampleSelector.nameLabel.getText(), "a") << "the name shows what plays";

    // The next press, on either selector, goes on to c.wav.
    editor.root.editPanel.samplePage.sampleSelector.nextButton.triggerClick();
    ASSERT_TRUE (waitFor ([&] { return samplePath() == c.getFullPathName(); }));
    EXPECT_TRUE (dialogs.openAlerts.empty());

    editor.editorTick();
    EXPECT_EQ (editor.root.mainFace.sampleSelector.nameLabel.getText(), "c");

    // And back: the left arrow from c.wav tries b.wav, then a.wav.
    editor.root.mainFace.sampleSelector.selectPreviousSample();
    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    ASSERT_TRUE (dialogs.answerAlert (1));
    editor.root.mainFace.sampleSelector.selectPreviousSample();
    EXPECT_EQ (samplePath(), a.getFullPathName());
    EXPECT_TRUE (dialogs.openAlerts.empty());
    EXPECT_TRUE (b.existsAsFile());
}

//==============================================================================
// Every way of choosing a sample shows the refusal: the arrows, a drop and the file chooser, on
// the face and on the sample page.

enum class Route
{
    arrow,
    drop,
    chooser
};

struct RefusalRoute
{
    const char* name;
    Route route;
    bool onTheFace;
};

class EditorSampleRefusalRoutes : public EditorFixture,
                                  public ::testing::WithParamInterface<RefusalRoute>
{};

TEST_P (EditorSampleRefusalRoutes, ShowTheEnginesReasonAndKeepTheSample)
{
    const auto& c = GetParam();
    auto& editor = open();
    const auto a = brolk::test::writeSineWav (data.userSamples().getChildFile ("a.wav"), 3000);
    const auto broken = brolk::test::ScopedDataRoot::writeText (data.userSamples().getChildFile ("b.wav"), "not audio");
    ASSERT_TRUE (processor->setSamplePath (a.getFullPathName()));
    editor.editorTick();

    auto& selector = c.onTheFace ? editor.root.mainFace.sampleSelector : editor.root.editPanel.samplePage.sampleSelector;
    auto& view = c.onTheFace ? editor.root.mainFace.outputView : editor.root.editPanel.samplePage.waveformView;

    switch (c.route)
    {
        case Route::arrow:
            selector.selectNextSample();
            break;
        case Route::drop:
            ASSERT_TRUE (view.isInterestedInFileDrag ({ broken.getFullPathName() }));
            view.filesDropped ({ broken.getFullPathName() }, 10, 10);
            break;
        case Route::chooser:
            selector.openChooser();
            ASSERT_TRUE (dialogs.answerChooser ({ broken }));
            break;
    }

    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    EXPECT_EQ (lastAlert (dialogs)->request.message, "The sample cannot be read as audio.");
    EXPECT_EQ (lastAlert (dialogs)->request.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), a.getFullPathName());
    EXPECT_EQ (processor->getAdditionalProperty ("SAMPLE_PATH_TAG").toString(), a.getFullPathName());

    // Both selectors' arrows now go on from the refused file.
    EXPECT_EQ (editor.root.mainFace.sampleSelector.getLastTried(), broken.getFullPathName());
    EXPECT_EQ (editor.root.editPanel.samplePage.sampleSelector.getLastTried(), broken.getFullPathName());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EditorSampleRefusalRoutes, ::testing::Values (
    RefusalRoute { "ArrowOnTheFace",          Route::arrow,   true },
    RefusalRoute { "ArrowOnTheSamplePage",    Route::arrow,   false },
    RefusalRoute { "DropOnTheFace",           Route::drop,    true },
    RefusalRoute { "DropOnTheSamplePage",     Route::drop,    false },
    RefusalRoute { "ChooserOnTheFace",        Route::chooser, true },
    RefusalRoute { "ChooserOnTheSamplePage",  Route::chooser, false }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// A file whose name holds a backslash, as Linux allows ("AC\\DC.wav", names from archives made
// on Windows), is a sample like any other, however it is chosen: a file from elsewhere is
// copied into the user folder under its own name; it plays, the state names it, and both
// selectors show its name.

namespace
{
struct BackslashRoute
{
    const char* name;
    Route route;
    bool fromElsewhere; // else the file lies in the user folder already
};

void PrintTo (const BackslashRoute& row, std::ostream* out)
{
    *out << row.name;
}

class EditorBackslashSampleNames : public EditorFixture,
                                   public ::testing::WithParamInterface<BackslashRoute>
{};
} // namespace

TEST_P (EditorBackslashSampleNames, AreLoadedPlayedAndShownByTheirOwnName)
{
    const auto& c = GetParam();
    auto& editor = open();
    const auto a = brolk::test::writeSineWav (data.userSamples().getChildFile ("a.wav"), 3000);
    ASSERT_TRUE (processor->setSamplePath (a.getFullPathName()));
    editor.editorTick();

    const auto inTheUserFolder = data.userSamples().getChildFile ("AC\\DC.wav");
    const auto chosen = brolk::test::writeSineWav ((c.fromElsewhere ? data.elsewhere() : data.userSamples()).getChildFile ("AC\\DC.wav"), 5000);
    auto& selector = editor.root.mainFace.sampleSelector;

    switch (c.route)
    {
        case Route::arrow:
            selector.selectNextSample(); // a.wav, then AC\DC.wav
            break;
        case Route::drop:
            editor.root.mainFace.outputView.filesDropped ({ chosen.getFullPathName() }, 10, 10);
            break;
        case Route::chooser:
            selector.openChooser();
            ASSERT_TRUE (dialogs.answerChooser ({ chosen }));
            break;
    }

    const auto& engine = processor->getEngine().getSamplerEngine();
    EXPECT_TRUE (dialogs.openAlerts.empty()) << dialogs.openAlerts.front().request.message;
    EXPECT_TRUE (inTheUserFolder.hasIdenticalContentTo (chosen));
    EXPECT_EQ (engine.getSamplePath(), inTheUserFolder.getFullPathName());
    EXPECT_TRUE (engine.getNamedSample().playing) << "not taken for a missing file";
    EXPECT_EQ (processor->getAdditionalProperty ("SAMPLE_PATH_TAG").toString(), inTheUserFolder.getFullPathName());

    ASSERT_TRUE (processor->getEngine().getSamplerEngine().waitForPendingRender());
    EXPECT_EQ (processor->getRenderedSample().getNumSamples(), 5000) << "the chosen file's sound";

    editor.editorTick();
    EXPECT_EQ (selector.nameLabel.getText(), juce::String ("AC\\DC"));
    EXPECT_EQ (editor.root.editPanel.samplePage.sampleSelector.nameLabel.getText(), juce::String ("AC\\DC"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EditorBackslashSampleNames, ::testing::Values (
    BackslashRoute { "ChosenFromElsewhere",       Route::chooser, true },
    BackslashRoute { "DroppedFromElsewhere",      Route::drop,    true },
    BackslashRoute { "ChosenInTheUserFolder",     Route::chooser, false },
    BackslashRoute { "TheArrowsStepOntoIt",       Route::arrow,   false }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// The reason shown is the one for this file, never an older one.

struct SampleRefusal
{
    const char* name;
    std::function<juce::File (const brolk::test::FactoryDataRoot&)> makeFile;
    double engineRate;
    const char* reasonStart;
};

class EditorSampleRefusals : public EditorFixture,
                             public ::testing::WithParamInterface<SampleRefusal>
{};

TEST_P (EditorSampleRefusals, SayWhyTheFileWasRefused)
{
    const auto& c = GetParam();
    auto& editor = open();
    processor->prepareToPlay (c.engineRate, 512);
    const auto before = processor->getEngine().getSamplerEngine().getSamplePath();

    // A refusal of another kind first, so that a reason left over from it would show.
    editor.loadChosenSample (brolk::test::ScopedDataRoot::writeText (data.userSamples().getChildFile ("words.wav"), "not audio").getFullPathName());
    ASSERT_TRUE (dialogs.answerAlert (1));

    editor.loadChosenSample (c.makeFile (data).getFullPathName());

    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    EXPECT_TRUE (lastAlert (dialogs)->request.message.startsWith (c.reasonStart)) << lastAlert (dialogs)->request.message;
    EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), before);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EditorSampleRefusals, ::testing::Values (
    SampleRefusal { "NotAudio", [] (const brolk::test::FactoryDataRoot& d) {
                        return brolk::test::ScopedDataRoot::writeText (d.userSamples().getChildFile ("notes.wav"), "more words"); },
                    48000.0, "The sample cannot be read as audio." },
    SampleRefusal { "APipeInTheUserFolder", [] (const brolk::test::FactoryDataRoot& d) {
                        const auto pipe = d.userSamples().getChildFile ("pipe.wav");
                        mkfifo (pipe.getFullPathName().toRawUTF8(), 0600);
                        return pipe; },
                    48000.0, "The sample is not a regular file." },
    SampleRefusal { "APipeElsewhere", [] (const brolk::test::FactoryDataRoot& d) {
                        const auto pipe = d.elsewhere().getChildFile ("pipe.wav");
                        mkfifo (pipe.getFullPathName().toRawUTF8(), 0600);
                        return pipe; },
                    48000.0, "The sample cannot be copied into the user samples folder." },
    SampleRefusal { "ALinkOutOfTheUserFolder", [] (const brolk::test::FactoryDataRoot& d) {
                        const auto link = d.userSamples().getChildFile ("link.wav");
                        const auto theirs = brolk::test::writeSineWav (d.elsewhere().getChildFile ("theirs.wav"), 3000);
                        EXPECT_EQ (symlink (theirs.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
                        return link; },
                    48000.0, "The sample leads out of its samples folder through a symbolic link." },
    SampleRefusal { "TooLongForTheRate", [] (const brolk::test::FactoryDataRoot& d) {
                        // 120000 frames at 1 kHz take about 530 MiB at 192 kHz.
                        const auto file = d.userSamples().getChildFile ("one kilohertz.wav");
                        brolk::test::writeWav (file, brolk::test::sine (1, 120000, 50.0, 1000.0, 0.5f), 1000.0, 16);
                        return file; },
                    192000.0, "The sample is too long: at 192000 Hz" }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// A file from elsewhere is copied into the shared User folder before it is loaded; a file that
// the loader then refuses leaves no copy there, whether it was chosen or dropped.

namespace
{
/** The 808's file cut short after 30 bytes, inside its header. */
juce::File writeBrokenWav (const brolk::test::FactoryDataRoot& data, const juce::File& file)
{
    juce::MemoryBlock the808;
    data.the808().loadFileAsData (the808);
    file.replaceWithData (the808.getData(), 30);
    return file;
}

/** Ten minutes of a tone at 1 kHz: 1.2 MB on disk, but more than a sample may take in memory at
    the engine's rate. */
juce::File writeTenMinuteWav (const brolk::test::FactoryDataRoot&, const juce::File& file)
{
    brolk::test::writeWav (file, brolk::test::sine (1, 600000, 55.0, 1000.0, 0.5f), 1000.0, 16);
    return file;
}

struct RefusedImport
{
    const char* name;
    juce::File (*makeFile) (const brolk::test::FactoryDataRoot&, const juce::File&);
    Route route;
    const char* reasonStart;
};

void PrintTo (const RefusedImport& row, std::ostream* out)
{
    *out << row.name;
}

/** Every entry below the folder, hidden ones too, with its size. */
juce::String listing (const juce::File& folder)
{
    juce::StringArray entries;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        entries.add (entry.getFile().getRelativePathFrom (folder) + " (" + juce::String (entry.getFileSize()) + " bytes)");

    entries.sort (false);
    return entries.joinIntoString (", ");
}
} // namespace

class EditorRefusedImports : public EditorFixture,
                             public ::testing::WithParamInterface<RefusedImport>
{};

TEST_P (EditorRefusedImports, LeaveNothingInTheUserFolderAndSayWhy)
{
    const auto& c = GetParam();
    auto& editor = open();
    processor->prepareToPlay (48000.0, 512);
    const auto before = processor->getEngine().getSamplerEngine().getSamplePath();
    const auto userFolder = listing (data.userSamples());
    const auto file = c.makeFile (data, data.elsewhere().getChildFile ("Import.wav"));

    if (c.route == Route::drop)
    {
        auto& view = editor.root.mainFace.outputView;
        ASSERT_TRUE (view.isInterestedInFileDrag ({ file.getFullPathName() }));
        view.filesDropped ({ file.getFullPathName() }, 10, 10);
    }
    else
    {
        editor.root.mainFace.sampleSelector.openChooser();
        ASSERT_TRUE (dialogs.answerChooser ({ file }));
    }

    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    EXPECT_TRUE (lastAlert (dialogs)->request.message.startsWith (c.reasonStart)) << lastAlert (dialogs)->request.message;
    EXPECT_EQ (listing (data.userSamples()), userFolder);
    EXPECT_EQ (processor->getEngine().getSamplerEngine().getSamplePath(), before);
    EXPECT_TRUE (file.existsAsFile()) << "the user's own file stays";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, EditorRefusedImports, ::testing::Values (
    RefusedImport { "BrokenWavChosen",   writeBrokenWav,    Route::chooser, "The sample file is cut short: it ends before its audio." },
    RefusedImport { "BrokenWavDropped",  writeBrokenWav,    Route::drop,    "The sample file is cut short: it ends before its audio." },
    RefusedImport { "TenMinutesChosen",  writeTenMinuteWav, Route::chooser, "The sample is too long: at 48000 Hz" },
    RefusedImport { "TenMinutesDropped", writeTenMinuteWav, Route::drop,    "The sample is too long: at 48000 Hz" }),
    brolk::test::RowName());
// clang-format on

//==============================================================================
// A sample of many channels, chosen in the editor or stepped onto with the arrows in the shared
// user folder. JUCE 7.0.5's WAV and AIFF readers read the data in pieces of 5760 bytes, each a
// whole number of frames: a wider frame fits none, and the load never returned. Such a file is
// refused with its reason before any sample is read; files of one to four channels play.

enum class ChannelCountRoute
{
    chosenFromElsewhere,
    arrowInTheUserFolder
};

struct ChannelCountRow
{
    std::string name;
    brolk::test::ChannelCountCase file;
    ChannelCountRoute route;
};

/** Loads a file that the editor is given, chosen from elsewhere or stepped onto with the
    arrows in the shared user folder, in a process whose address space has 1 GiB more than the
    editor's took (a reader that allocated what a chunk merely claims ends the process there):
    the load returns within a second, and the file plays an octave above the 808 from the user
    folder, or it is refused (refusal not empty) with that reason and the 808 plays on. */
class EditorHostileSampleLoads : public EditorFixture
{
protected:
    using SampleFileWriter = std::function<juce::File (const juce::File& the808, const juce::File& folder)>;

    void expectALoadToPlayOrRefuse (const SampleFileWriter& write, const char* refusal, ChannelCountRoute route)
    {
        constexpr long long oneGibibyte = 1LL << 30;
        auto& editor = open();

        // The 808 plays from the user folder, where the arrows step on from it.
        const auto before = data.userSamples().getChildFile ("0 808.wav");
        ASSERT_TRUE (data.the808().copyFileTo (before));
        ASSERT_TRUE (processor->setSamplePath (before.getFullPathName()));
        editor.editorTick();
        const auto heard = processor->getRenderedSample();

        const auto file = write (data.the808(), route == ChannelCountRoute::arrowInTheUserFolder ? data.userSamples() : data.elsewhere());
        ASSERT_TRUE (file.existsAsFile());

        const auto choose = [&editor, &file, route] {
            if (route == ChannelCountRoute::arrowInTheUserFolder)
                editor.root.mainFace.sampleSelector.selectNextSample();
            else
                editor.loadChosenSample (file.getFullPathName());
        };

        ASSERT_TRUE (brolk::test::finishesWithin (1000, [&] {
            brolk::test::limitAddressSpace (oneGibibyte);
            choose();
        })) << "the load would hang or end this process too";
        choose();

        const juce::File playing (processor->getEngine().getSamplerEngine().getSamplePath());

        if (juce::String (refusal).isEmpty())
        {
            EXPECT_TRUE (dialogs.openAlerts.empty());
            EXPECT_EQ (playing, data.userSamples().getChildFile (file.getFileName())) << "loaded from the user folder";
            EXPECT_NEAR (processor->getRenderedSample().getNumSamples(), heard.getNumSamples() / 2, 1) << "the 808 an octave up, half as long";
        }
        else
        {
            ASSERT_EQ (dialogs.openAlerts.size(), 1u);
            EXPECT_EQ (lastAlert (dialogs)->request.message, refusal);
            EXPECT_EQ (playing, before);
            EXPECT_TRUE (brolk::test::identical (processor->getRenderedSample(), heard)) << "the 808 plays on";
        }
    }
};

class EditorSampleChannels : public EditorHostileSampleLoads,
                             public ::testing::WithParamInterface<ChannelCountRow>
{};

TEST_P (EditorSampleChannels, PlayOrAreRefusedWithTheirReasonWithinASecond)
{
    const auto& c = GetParam();
    expectALoadToPlayOrRefuse ([&c] (const juce::File& the808, const juce::File& folder) { return brolk::test::writeChannelCountFile (c.file, the808, folder); },
                               c.file.refusal, c.route);
}

namespace
{
std::vector<ChannelCountRow> channelCountRows()
{
    std::vector<ChannelCountRow> rows;

    for (const auto& file : brolk::test::channelCountCases())
    {
        rows.push_back ({ std::string (file.name) + "ChosenFromElsewhere", file, ChannelCountRoute::chosenFromElsewhere });
        rows.push_back ({ std::string (file.name) + "ByTheArrowsInTheUserFolder", file, ChannelCountRoute::arrowInTheUserFolder });
    }

    return rows;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Table, EditorSampleChannels, ::testing::ValuesIn (channelCountRows()), brolk::test::RowName());

//==============================================================================
// Renders reach the views on the message thread, whichever thread made them.
TEST_F (EditorFixture, ARenderCausedOnAnotherThreadReachesBothViewsOnTheMessageThread)
{
    auto& editor = open();
    const auto before = bucketsShownOnTheFace (editor);

    // Host automation of the sample's start shortens the rendering; the engine renders on its
    // worker and the editor carries the result over.
    std::thread automation ([this] {
        auto* start = processor->getParameterTree().getParameter (ParameterIDs::sampleStart);
        start->setValueNotifyingHost (start->convertTo0to1 (40.0f));
    });
    automation.join();

    ASSERT_TRUE (processor->getEngine().getSamplerEngine().waitForPendingRender());
    ASSERT_TRUE (waitFor ([&] { return bucketsShownOnTheFace (editor) < before; }));
    EXPECT_EQ (bucketsShownOnTheFace (editor), (size_t) processor->getRenderedSample().getNumSamples() / 256);
    EXPECT_EQ (bucketsShownOnTheSamplePage (editor), bucketsShownOnTheFace (editor));
}

TEST_F (EditorFixture, ManyRendersInARowArriveAsTheNewestOne)
{
    auto& editor = open();
    std::vector<juce::File> files;

    for (int i = 0; i < 6; ++i)
        files.push_back (brolk::test::writeSineWav (data.userSamples().getChildFile ("Sine " + juce::String (i) + ".wav"), 1000 * (i + 2)));

    // Another thread loads samples one after another (as a host's restore does) while the
    // message thread waits.
    std::thread restore ([&] {
        for (const auto& file : files)
            processor->getEngine().setSample (file.getFullPathName());
    });
    restore.join();
    ASSERT_TRUE (processor->getEngine().getSamplerEngine().waitForPendingRender());

    const auto newest = (size_t) processor->getRenderedSample().getNumSamples() / 256;
    ASSERT_TRUE (waitFor ([&] { return bucketsShownOnTheFace (editor) == newest; }));
    brolk::test::runMessageLoopFor (50);
    EXPECT_EQ (bucketsShownOnTheFace (editor), newest) << "no older rendering arrives after the newest";
}

TEST_F (EditorFixture, ClosingEditorsWhileOtherThreadsRenderAndAutomateNeverTouchesAClosedEditor)
{
    std::atomic<bool> running { true };
    auto& tree = processor->getParameterTree();
    const auto files = std::vector<juce::File> { brolk::test::writeSineWav (data.userSamples().getChildFile ("A.wav"), 3000),
                                                 brolk::test::writeSineWav (data.userSamples().getChildFile ("B.wav"), 7000) };

    std::thread automation ([&] {
        juce::Random random (7);
        auto* start = tree.getParameter (ParameterIDs::sampleStart);
        auto* metal = tree.getParameter (ParameterIDs::metal);

        while (running)
        {
            start->setValueNotifyingHost (random.nextFloat() * 0.5f);
            metal->setValueNotifyingHost (random.nextFloat());
            std::this_thread::yield();
        }
    });

    std::thread loads ([&] {
        for (int i = 0; running; ++i)
        {
            processor->getEngine().setSample (files[(size_t) i % files.size()].getFullPathName());
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int cycle = 0; cycle < 25; ++cycle)
    {
        auto& editor = open();
        brolk::test::runMessageLoopFor (cycle % 3 == 0 ? 20 : 1);
        editor.editorTick();
        close();
    }

    running = false;
    automation.join();
    loads.join();

    EXPECT_FALSE (processor->onSampleRendered) << "the last editor took its callback with it";

    // Whatever was posted for the closed editors finds them gone.
    brolk::test::runMessageLoopFor (50);
    EXPECT_EQ (processor->getActiveEditor(), nullptr);
}

//==============================================================================
// The speaker pulses on every note-on and on the preview note.
TEST_F (EditorFixture, AHostNoteOnAnyChannelAndVelocityLightsTheSpeaker)
{
    auto& speaker = open().root.mainFace.speaker;
    speaker.stopTimer();
    EXPECT_EQ (speaker.level.load(), 0.0f);

    // As the processor does in its block, on the audio thread.
    std::thread audio ([this] {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (9, 30, (juce::uint8) 1), 0);
        processor->keyboardState.processNextMidiBuffer (midi, 0, 64, true);
    });
    audio.join();

    EXPECT_TRUE (speaker.noteTriggered.load());
    EXPECT_EQ (speaker.level.load(), 1.0f);
}

TEST_F (EditorFixture, PressingEitherWaveformPlaysMiddleCAndLightsTheSpeakerAndReleasingStopsIt)
{
    auto& editor = open();
    auto& speaker = editor.root.mainFace.speaker;
    speaker.stopTimer();
    auto& engineKeys = processor->getEngine().getSamplerEngine().keyboardState;

    for (auto* view : { &editor.root.mainFace.outputView, &editor.root.editPanel.samplePage.waveformView })
    {
        speaker.level = 0.0f;
        speaker.noteTriggered = false;

        view->mouseDown (brolk::test::mouseEvent (*view, { 50.0f, 50.0f }, brolk::test::leftButton(), { 50.0f, 50.0f }));
        EXPECT_TRUE (engineKeys.isNoteOn (1, 60));
        EXPECT_EQ (speaker.level.load(), 1.0f);
        EXPECT_TRUE (speaker.noteTriggered.load());

        view->mouseUp (brolk::test::mouseEvent (*view, { 50.0f, 50.0f }, {}, { 50.0f, 50.0f }));
        EXPECT_FALSE (engineKeys.isNoteOn (1, 60));
    }
}

TEST_F (EditorFixture, ThePreviewNoteSoundsInTheNextBlock)
{
    auto& editor = open();
    processor->prepareToPlay (44100.0, 512);

    auto& view = editor.root.mainFace.outputView;
    view.mouseDown (brolk::test::mouseEvent (view, { 50.0f, 50.0f }, brolk::test::leftButton(), { 50.0f, 50.0f }));

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    float peak = 0.0f;

    for (int i = 0; i < 8; ++i)
    {
        block.clear();
        processor->processBlock (block, midi);
        peak = juce::jmax (peak, block.getMagnitude (0, 512));
    }

    EXPECT_GT (peak, 0.05f) << "the 808 plays";
    view.mouseUp (brolk::test::mouseEvent (view, { 50.0f, 50.0f }, {}, { 50.0f, 50.0f }));
}

//==============================================================================
// Files whose chunks JUCE 7.0.5's readers parse while they are made, chosen in the editor or
// stepped onto with the arrows: a list of cue labels that runs past the end of the file was
// walked for good, an instrument chunk that claims 4 GB was allocated at that size (the host
// died where it could not have it), an XML description with a self-referencing entity
// overflowed the stack. Each load returns within a second, in an address space of 1 GiB more
// than the editor's process took, and the file plays or is refused with its reason.

namespace
{
struct ChunkRow
{
    std::string name;
    brolk::test::ChunkCase file;
    ChannelCountRoute route;
};
} // namespace

class EditorSampleChunks : public EditorHostileSampleLoads,
                           public ::testing::WithParamInterface<ChunkRow>
{};

TEST_P (EditorSampleChunks, PlayOrAreRefusedWithTheirReasonWithinASecondAndTheirOwnSize)
{
    const auto& c = GetParam();
    expectALoadToPlayOrRefuse ([&c] (const juce::File& the808, const juce::File& folder) { return brolk::test::writeChunkCaseFile (c.file, the808, folder); },
                               c.file.refusal, c.route);
}

namespace
{
std::vector<ChunkRow> chunkRows()
{
    std::vector<ChunkRow> rows;

    for (const auto& file : brolk::test::chunkCases())
    {
        rows.push_back ({ std::string (file.name) + "ChosenFromElsewhere", file, ChannelCountRoute::chosenFromElsewhere });
        rows.push_back ({ std::string (file.name) + "ByTheArrowsInTheUserFolder", file, ChannelCountRoute::arrowInTheUserFolder });
    }

    return rows;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Table, EditorSampleChunks, ::testing::ValuesIn (chunkRows()), brolk::test::RowName());

//==============================================================================
// FLAC and Ogg Vorbis files that JUCE 7.0.5's readers crashed or stalled on (a damaged Ogg setup
// header, a chained Ogg file whose second stream has fewer channels, a megabyte of FLAC holding
// hours of silence past its claim), chosen in the editor, which imports them, or stepped onto
// with the arrows: each load returns within a second, and the file plays or is refused with its
// reason.

namespace
{
class EditorSampleCodecs : public EditorHostileSampleLoads,
                           public ::testing::WithParamInterface<ChunkRow>
{};

std::vector<ChunkRow> codecRows()
{
    std::vector<ChunkRow> rows;

    for (const auto& file : brolk::test::codecCases())
    {
        rows.push_back ({ std::string (file.name) + "ChosenFromElsewhere", file, ChannelCountRoute::chosenFromElsewhere });
        rows.push_back ({ std::string (file.name) + "ByTheArrowsInTheUserFolder", file, ChannelCountRoute::arrowInTheUserFolder });
    }

    return rows;
}
} // namespace

TEST_P (EditorSampleCodecs, PlayOrAreRefusedWithTheirReasonWithinASecond)
{
    const auto& c = GetParam();
    expectALoadToPlayOrRefuse ([&c] (const juce::File& the808, const juce::File& folder) { return brolk::test::writeChunkCaseFile (c.file, the808, folder); },
                               c.file.refusal, c.route);
}

INSTANTIATE_TEST_SUITE_P (Table, EditorSampleCodecs, ::testing::ValuesIn (codecRows()), brolk::test::RowName());
