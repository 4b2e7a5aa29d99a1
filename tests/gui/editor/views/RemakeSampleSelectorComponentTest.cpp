/*
 * Tests for the sample selector, a name label between previous and next arrows that shows the
 * loaded sample and lists the audio files in that sample's folder. When an arrow or the file
 * chooser picks a file, the selector raises onSampleChosen with its path. Each test builds files
 * in a scratch "Kicks" folder and records every raised path in chosen, so the assertions read what
 * the selector asked for rather than what it shows. The selector never changes its own sample:
 * only setSample moves its name and its place in the list.
 */
#include "editor/views/RemakeSampleSelectorComponent.h"
#include "../EditorFixture.h"

using halvorand::gui::RemakeSampleSelectorComponent;

namespace
{
// Members are constructed in declaration order, so the data root, the recording dialog service and
// the processor all exist before the selector that takes the processor is built.
struct Selector : public ::testing::Test
{
    Selector()
    {
        folder = data.elsewhere().getChildFile ("Kicks");
        folder.createDirectory();
        // Every path the selector raises is appended here, and the tests check this list instead
        // of any loading.
        selector.onSampleChosen = [this] (juce::String path) { chosen.add (path); };
    }

    // Creates or overwrites a file of the given name in the scratch folder. Its text is never read
    // as audio, since only names and extensions matter to the listing.
    juce::File touch (const juce::String& name) const
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText ("not read here");
        return file;
    }

    brolk::test::FactoryDataRoot data;
    brolk::test::RecordingDialogService dialogs;
    VornalisHalvorandAudioProcessor processor;
    RemakeSampleSelectorComponent selector { processor };
    juce::File folder;
    juce::StringArray chosen;
};
} // namespace

TEST_F (Selector, NamesTheSampleAfterItsFileWithoutTheExtension)
{
    selector.setSample ("/samples/Kick 01.wav");
    // Only the last extension is dropped: "Bass.v2.flac" gives "Bass.v2", and a name with no dot
    // stays whole.
    EXPECT_EQ (selector.nameLabel.getText(), "Kick 01");

    selector.setSample ("/samples/noext");
    EXPECT_EQ (selector.nameLabel.getText(), "noext");

    selector.setSample ("/samples/Bass.v2.flac");
    EXPECT_EQ (selector.nameLabel.getText(), "Bass.v2");
    EXPECT_TRUE (chosen.isEmpty()) << "showing a sample chooses nothing";
}

TEST_F (Selector, StepsThroughTheFoldersAudioFilesInNameOrderAndWraps)
{
    // Created before a and b so that creation order differs from name order; the listing must
    // still run a, b, c.
    touch ("c.wav");
    const auto a = touch ("a.wav");
    const auto b = touch ("b.wav");
    const auto c = folder.getChildFile ("c.wav");

    selector.setSample (b.getFullPathName());
    selector.selectNextSample();
    EXPECT_EQ (chosen, juce::StringArray (c.getFullPathName()));

    // The selector does not move by itself: the name and the place follow the loaded sample.
    EXPECT_EQ (selector.nameLabel.getText(), "b");
    // setSample was never called with c, so the selector still stands at b and raises c a second
    // time.
    selector.selectNextSample();
    EXPECT_EQ (chosen[1], c.getFullPathName()) << "still from b";

    selector.setSample (c.getFullPathName());
    // c is last in the list, so next wraps around to the first file, a.
    selector.selectNextSample();
    EXPECT_EQ (chosen[2], a.getFullPathName()) << "around to a";

    chosen.clear();
    selector.setSample (a.getFullPathName());
    // Stepping back from the first file wraps to the last, so a gives c.
    selector.selectPreviousSample();
    EXPECT_EQ (chosen, juce::StringArray (c.getFullPathName()));
}

TEST_F (Selector, StepsThroughEveryFormatTheLoaderReadsInAnyCaseAndNothingElse)
{
    // The extensions mix letter case. WAV, aiff, Flac and ogg are kept; txt, mp3 and a directory
    // whose name ends in .wav are left out.
    touch ("1 Kick.WAV");
    touch ("2 Kick.aiff");
    touch ("3 Kick.Flac");
    touch ("4 Kick.ogg");
    touch ("5 Notes.txt");
    touch ("6 Kick.mp3");
    folder.getChildFile ("7 Folder.wav").createDirectory();

    const auto files = RemakeSampleSelectorComponent::findSampleFiles (folder);
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getFileName());

    EXPECT_EQ (names, juce::StringArray ({ "1 Kick.WAV", "2 Kick.aiff", "3 Kick.Flac", "4 Kick.ogg" }));
}

TEST_F (Selector, OrdersNamesAsPeopleCount)
{
    // Numbers are compared by value and letter case is ignored, giving 1, 2, 10. Plain character
    // order would put "Kick 10" before "Kick 1" and "kick 2" last.
    touch ("Kick 10.wav");
    touch ("kick 2.wav");
    touch ("Kick 1.wav");

    const auto files = RemakeSampleSelectorComponent::findSampleFiles (folder);
    ASSERT_EQ (files.size(), 3);
    EXPECT_EQ (files[0].getFileName(), "Kick 1.wav");
    EXPECT_EQ (files[1].getFileName(), "kick 2.wav");
    EXPECT_EQ (files[2].getFileName(), "Kick 10.wav");
}

TEST_F (Selector, ASampleThatIsNotInItsFolderOrIsGoneLeavesTheArrowsIdle)
{
    touch ("a.wav");
    touch ("b.wav");

    // Another case of the name is another file here.
    selector.setSample (folder.getChildFile ("A.wav").getFullPathName());
    selector.selectNextSample();
    EXPECT_TRUE (chosen.isEmpty());
    // A path missing from the listing gives index -1, and both arrows then raise nothing.
    EXPECT_EQ (selector.getCurrentIndex(), -1);

    // Known, then deleted: the arrows keep the list they had.
    selector.setSample (folder.getChildFile ("a.wav").getFullPathName());
    EXPECT_EQ (selector.getFolderFiles().size(), 2);
    folder.getChildFile ("a.wav").deleteFile();
    // The listing was taken when a was set, and the deleted a is still its first entry. Next from
    // there gives b without reading the folder again.
    selector.selectNextSample();
    EXPECT_EQ (chosen, juce::StringArray (folder.getChildFile ("b.wav").getFullPathName()));
}

TEST_F (Selector, TheSamePathAgainCostsNothing)
{
    const auto a = touch ("a.wav");
    selector.setSample (a.getFullPathName());
    const auto listed = selector.getFolderFiles();

    touch ("b.wav");
    selector.setSample (a.getFullPathName());
    // b was added after the first listing, so an unchanged list shows the folder was not read
    // again for the same path.
    EXPECT_EQ (selector.getFolderFiles(), listed) << "not listed again";
}

TEST_F (Selector, ClickingTheNameOpensTheChooserInTheFactorySamplesAndAChosenFileIsRaised)
{
    selector.mouseDown (brolk::test::mouseEvent (selector.nameLabel, {}, brolk::test::leftButton(), {}));
    ASSERT_EQ (dialogs.openChoosers.size(), 1u);

    const auto& request = dialogs.openChoosers.front().request;
    EXPECT_EQ (request.title, "Load Sample...");
    EXPECT_EQ (request.initialLocation, data.factorySamples());
    EXPECT_TRUE (request.pattern.contains ("*.wav"));
    EXPECT_EQ (request.flags, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);

    const auto kick = touch ("kick.wav");
    ASSERT_TRUE (dialogs.answerChooser ({ kick }));
    // The answered file exists, so its full path is raised once.
    EXPECT_EQ (chosen, juce::StringArray (kick.getFullPathName()));

    // Cancelled, or a file that is not there: nothing.
    selector.openChooser();
    ASSERT_TRUE (dialogs.answerChooser ({}));
    selector.openChooser();
    ASSERT_TRUE (dialogs.answerChooser ({ folder.getChildFile ("gone.wav") }));
    // Neither the cancelled chooser nor the missing file adds a path, so chosen keeps its single
    // entry from the first answer.
    EXPECT_EQ (chosen.size(), 1);

    // A press anywhere else on the selector opens nothing.
    selector.mouseDown (brolk::test::mouseEvent (selector, {}, brolk::test::leftButton(), {}));
    // Both earlier requests were answered, so an empty list here means this press on the
    // selector's own area opened none.
    EXPECT_TRUE (dialogs.openChoosers.empty());
}

TEST_F (Selector, LaysTheNameOutBetweenTheArrows)
{
    selector.setBounds (0, 0, 180, 30);
    // At 180 by 30, the arrows are 12 wide at x 2 and x 166 (180 − 2 − 12), 4 from the top and 22
    // tall. The label starts at 12 and spans 156, ending at 168, so it overlaps each arrow by 2
    // pixels.
    EXPECT_EQ (selector.nameLabel.getBounds(), juce::Rectangle<int> (12, 2, 156, 25));
    EXPECT_EQ (selector.previousButton.getBounds(), juce::Rectangle<int> (2, 4, 12, 22));
    EXPECT_EQ (selector.nextButton.getBounds(), juce::Rectangle<int> (166, 4, 12, 22));
    EXPECT_EQ (selector.nameLabel.getJustificationType(), juce::Justification::centredLeft);
    EXPECT_NE (selector.previousButton.getNormalImage(), nullptr);
}
