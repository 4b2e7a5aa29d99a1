#include "RemakeSampleSelectorComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFile.h"
#include "engine/sampler/SampleFolders.h"

namespace halvorand::gui
{

namespace
{
const juce::Colour playingNameColour (0xffdbdcde);
const juce::Colour missingNameColour (0xff777b80);

/** The name and the missing mark as the label draws them on its one line: a name too long for
    both is cut short with an ellipsis, so that the mark always shows whole. */
juce::String withMissingMark (const juce::String& name, const juce::Label& label)
{
    const juce::String mark (" (missing)"), ellipsis ("...");
    const auto font = label.getFont();
    const auto width = (float) label.getBorderSize().subtractedFrom (label.getLocalBounds()).getWidth();

    // Before the first layout there is no width to fit: resized shows the name again.
    if (width <= 0.0f || font.getStringWidthFloat (name + mark) < width)
        return name + mark;

    auto shortened = name;

    while (shortened.isNotEmpty() && font.getStringWidthFloat (shortened.trimEnd() + ellipsis + mark) >= width)
        shortened = shortened.dropLastCharacters (1);

    return shortened.trimEnd() + ellipsis + mark;
}
} // namespace

RemakeSampleSelectorComponent::RemakeSampleSelectorComponent (VornalisHalvorandAudioProcessor& processorToUse)
    : processor (processorToUse),
      font (ProductResources::createTextFont (17.08f))
{
    setUpProductLabel (*this, nameLabel, {}, font, 17.08f);
    nameLabel.setFont (nameLabel.getFont().withHeight (14.64f));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.addMouseListener (this, false);
    nameLabel.setInterceptsMouseClicks (true, false);
    nameLabel.setColour (juce::Label::textColourId, playingNameColour);

    const juce::Colour white (0xffffffff);
    setUpSvgButton (previousButton, ProductResources::getText ("preset_previous.svg"), white, white);
    showPictureOnClearBackground (previousButton);
    previousButton.onClick = [this] { selectPreviousSample(); };
    addAndMakeVisible (previousButton);

    setUpSvgButton (nextButton, ProductResources::getText ("preset_next.svg"), white, white);
    showPictureOnClearBackground (nextButton);
    nextButton.onClick = [this] { selectNextSample(); };
    addAndMakeVisible (nextButton);
}

RemakeSampleSelectorComponent::~RemakeSampleSelectorComponent()
{
    nameLabel.removeMouseListener (this);
}

void RemakeSampleSelectorComponent::setSample (juce::String path, bool playing)
{
    if (path == currentPath && playing == currentPlaying)
        return;

    currentPath = path;
    currentPlaying = playing;
    lastTriedPath.clear();
    showName();
    rescanSampleFolder();
}

void RemakeSampleSelectorComponent::showName()
{
    // The name of a sample that does not play is never shown as if it did: the producer would
    // take the sample heard for the project's own.
    const auto name = juce::File::createFileWithoutCheckingPath (currentPath).getFileNameWithoutExtension();
    nameLabel.setText (currentPlaying ? name : withMissingMark (name, nameLabel), juce::dontSendNotification);
    nameLabel.setColour (juce::Label::textColourId, currentPlaying ? playingNameColour : missingNameColour);
}

void RemakeSampleSelectorComponent::setLastTried (juce::String path)
{
    // A file that is refused is not loaded, so the path shown stays the sample before it:
    // stepping from that one would only try the refused file again.
    lastTriedPath = path;
}

juce::Array<juce::File> RemakeSampleSelectorComponent::findSampleFiles (const juce::File& folder)
{
    // The listing's own order depends on the file system: sorted, the arrows step through the
    // folder as a file browser shows it.
    const auto extensions = getSampleFileExtensions();
    juce::Array<juce::File> files;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
        if (file.hasFileExtension (extensions))
            files.add (file);

    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFileName().compareNatural (b.getFileName(), false) < 0;
    });

    return files;
}

void RemakeSampleSelectorComponent::rescanSampleFolder()
{
    const auto& from = lastTriedPath.isNotEmpty() ? lastTriedPath : currentPath;

    if (from.isEmpty() || ! juce::File::isAbsolutePath (from))
        return;

    const juce::File current (from);

    if (! current.existsAsFile())
        return;

    folderFiles = findSampleFiles (current.getParentDirectory());
    currentIndex = -1;

    for (int i = 0; i < folderFiles.size(); ++i)
    {
        if (folderFiles.getReference (i).getFileName() == current.getFileName())
        {
            currentIndex = i;
            break;
        }
    }
}

void RemakeSampleSelectorComponent::selectPreviousSample()
{
    step (-1);
}

void RemakeSampleSelectorComponent::selectNextSample()
{
    step (1);
}

void RemakeSampleSelectorComponent::step (int delta)
{
    rescanSampleFolder();

    if (currentIndex == -1 || folderFiles.isEmpty())
        return;

    currentIndex = (currentIndex + delta + folderFiles.size()) % folderFiles.size();
    chooseSample (folderFiles.getReference (currentIndex).getFullPathName());
}

void RemakeSampleSelectorComponent::chooseSample (const juce::String& path)
{
    if (onSampleChosen != nullptr)
        onSampleChosen (path);
}

VDQ::FileChooserRequest RemakeSampleSelectorComponent::makeSampleChooser()
{
    VDQ::FileChooserRequest request;
    request.title = "Load Sample...";
    request.initialLocation = SampleFolders::getFactory (SampleFolders::getRoot());
    // Native choosers (zenity's among them) may tell the cases of an extension apart.
    juce::StringArray wildcards;

    for (const auto& extension : juce::StringArray::fromTokens (getSampleFileExtensions(), ";", {}))
    {
        wildcards.add ("*." + extension);
        wildcards.addIfNotAlreadyThere ("*." + extension.toUpperCase());
    }

    request.pattern = wildcards.joinIntoString (";");
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    return request;
}

void RemakeSampleSelectorComponent::openChooser()
{
    VDQ::DialogService::getDefault().chooseFiles (*this, makeSampleChooser(), [this] (const juce::Array<juce::File>& files) {
        if (files.isEmpty())
            return;

        const auto& file = files.getReference (0);

        if (file.getFullPathName().isNotEmpty() && file.existsAsFile())
            chooseSample (file.getFullPathName());
    });
}

void RemakeSampleSelectorComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &nameLabel)
        openChooser();
}

void RemakeSampleSelectorComponent::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    setScaledBounds (nameLabel, 12.0f, h * 0.5f - 13.0f, w - 24.0f, 25.0f);
    setScaledBounds (previousButton, 2.0f, h * 0.5f - 11.0f, 12.0f, 22.0f);
    setScaledBounds (nextButton, w - 14.0f, h * 0.5f - 11.0f, 12.0f, 22.0f);

    if (! currentPlaying)
        showName(); // fitted to the label's new width
}

} // namespace halvorand::gui
