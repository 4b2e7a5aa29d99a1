#include "VDQModelFile.h"
#include "VDQXmlReading.h"

namespace VDQ
{

ModelFile::ModelFile (juce::String extensionOfTheKind)
    : extension (std::move (extensionOfTheKind))
{
}

juce::File ModelFile::getDefaultFileIn (const juce::File& folder) const
{
    return folder == juce::File() ? juce::File() : folder.getChildFile ("Default." + extension);
}

juce::File ModelFile::getCurrentFileOr (const juce::File& defaultFile) const
{
    const juce::ScopedLock sl (lock);
    return currentFile.getFileName().isNotEmpty() ? currentFile : defaultFile;
}

juce::File ModelFile::takeCurrentFileOr (const juce::File& defaultFile)
{
    const juce::ScopedLock sl (lock);

    if (currentFile.getFileName().isEmpty())
        currentFile = defaultFile;

    return currentFile;
}

void ModelFile::setCurrentFile (const juce::File& file)
{
    const juce::ScopedLock sl (lock);
    currentFile = file;
}

std::unique_ptr<juce::XmlElement> ModelFile::read (const juce::File& file) const
{
    if (! file.existsAsFile() || ! file.hasFileExtension (extension))
        return nullptr;

    return parseCompleteXml (file);
}

bool ModelFile::write (const juce::ValueTree& document, const juce::File& file)
{
    if (file.getFileName().isEmpty())
        return false;

    const auto xml = document.createXml();

    if (xml == nullptr || ! file.getParentDirectory().createDirectory())
        return false;

    return xml->writeTo (file);
}

} // namespace VDQ
