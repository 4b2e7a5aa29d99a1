#include "RemakeSampleSelectorComponent.h"

#include "editor/look/ProductControls.h"
#include "editor/look/ProductResources.h"
#include "engine/VornalisHalvorandAudioProcessor.h"
#include "engine/sampler/SampleFile.h"
#include "engine/sampler/SampleFolders.h"

namespace halvorand::gui
{

RemakeSampleSelectorComponent::RemakeSampleSelectorComponent (VornalisHalvorandAudioProcessor& processorToUse)
    : processor (processorToUse),
      font (ProductResources::createTextFont (17.08f))
{
    setUpProductLabel (*this, nameLabel, {}, font, 17.08f);
    nameLabel.setFont (nameLabel.getFont().withHeight (14.64f));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.addMouseListener (this, false);
    nameLabel.setInterceptsMouseClicks (true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdbdcde));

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

void RemakeSampleSelectorComponent::setSample (juce::String path)
{
    if (path == currentPath)
        return;

    currentPath = path;
    lastTriedPath.clear();
    nameLabel.setText (juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension(), juce::dontSendNotification);
    rescanSampleFolder();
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
}

} // namespace halvorand::gui
