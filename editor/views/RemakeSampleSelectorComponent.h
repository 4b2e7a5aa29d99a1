#pragma once

#include "framework/gui/VDQButtons.h"
#include "framework/gui/VDQComponentBase.h"
#include "framework/gui/VDQDialogService.h"

#include <functional>

class VornalisHalvorandAudioProcessor;

namespace halvorand::gui
{

/**
    The sample selector: the loaded sample's name between two arrows. Clicking the name opens a
    file chooser in the factory samples folder; the arrows step through the audio files of the
    sample's folder (every format the sample loader reads, any case of extension), in name
    order, wrapping at both ends. They step from the file last tried (setLastTried), loaded or
    not, so that a file that cannot be loaded is stepped past instead of tried again.

    It never changes its own name when a sample is chosen: the editor loads the sample and the
    name follows the processor's path on the next tick, through setSample. A sample named that
    does not play (its file is missing, and another sample plays on) keeps its name, dimmed and
    marked "(missing)"; the mark always shows whole, a long name is cut short before it.

    Message thread only.
*/
class RemakeSampleSelectorComponent : public VDQComponentBase
{
public:
    explicit RemakeSampleSelectorComponent (VornalisHalvorandAudioProcessor& processor);
    ~RemakeSampleSelectorComponent() override;

    /** Shows the sample at a path (its file name without extension; marked as missing when it
        does not play) and lists its folder; the arrows step from it again. A path equal to the
        one shown (exactly), in the same state, does nothing. */
    void setSample (juce::String path, bool playing = true);

    /** A sample file has just been tried (chosen here, in the other selector or dropped on a
        waveform view): the arrows step from it until another sample is shown. */
    void setLastTried (juce::String path);

    /** Lists the folder that the arrows step in (of the file last tried, else of the sample
        shown), when that file exists, and finds the file in it. A missing file leaves the list
        as it was. */
    void rescanSampleFolder();

    /** The previous or next file of the folder, wrapping around; nothing when the sample is not
        among them. */
    void selectPreviousSample();
    void selectNextSample();

    /** Opens the file chooser; a chosen existing file goes to onSampleChosen. */
    void openChooser();

    /** What the chooser asks for: "Load Sample...", the factory samples folder, the files
        that the sample loader reads (getSampleFileExtensions; each extension in lower and in
        upper case as well, for choosers that tell them apart). */
    static VDQ::FileChooserRequest makeSampleChooser();

    /** The audio files of a folder that the sample loader reads, in natural name order (case
        ignored); not recursive. */
    static juce::Array<juce::File> findSampleFiles (const juce::File& folder);

    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    // clang-format off
    const juce::Array<juce::File>& getFolderFiles() const noexcept  { return folderFiles; }
    int getCurrentIndex() const noexcept                           { return currentIndex; }
    const juce::String& getLastTried() const noexcept               { return lastTriedPath; }
    // clang-format on

    std::function<void (juce::String)> onSampleChosen;
    VornalisHalvorandAudioProcessor& processor;
    VDQLabel nameLabel;
    juce::DrawableButton previousButton { "Sample Left", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton nextButton { "Sample Right", juce::DrawableButton::ImageOnButtonBackground };
    juce::Font font;

private:
    void step (int delta);
    void chooseSample (const juce::String& path);
    void showName();

    juce::Array<juce::File> folderFiles;
    int currentIndex = -1;
    juce::String currentPath;
    bool currentPlaying = true;
    juce::String lastTriedPath; // empty: the arrows step from currentPath

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeSampleSelectorComponent)
};

} // namespace halvorand::gui
