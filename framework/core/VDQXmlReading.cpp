#include "VDQXmlReading.h"

#include <filesystem>

namespace VDQ
{
namespace
{
bool endsWithRootClosing (const juce::String& text, const juce::XmlElement& root)
{
    const auto trimmed = text.trimEnd();

    if (root.getNumChildElements() == 0 && root.getAllSubText().isEmpty() && trimmed.endsWith ("/>"))
        return true;

    if (! trimmed.endsWithChar ('>'))
        return false;

    const auto closing = trimmed.fromLastOccurrenceOf ("</", false, false).dropLastCharacters (1).trimEnd();
    return closing == root.getTagName();
}
}

std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::String& text)
{
    auto xml = juce::parseXML (text);

    if (xml == nullptr || ! endsWithRootClosing (text, *xml))
        return {};

    return xml;
}

bool isReadableRegularFile (const juce::File& file)
{
    // existsAsFile is also true for a FIFO or a device, whose reading blocks or never ends.
    // is_regular_file follows symlinks, so a link to a regular file still counts.
    std::error_code error;
    const std::filesystem::path path (file.getFullPathName().toStdString());

    if (! std::filesystem::is_regular_file (path, error) || error)
        return false;

    const auto size = std::filesystem::file_size (path, error);
    return ! error && size <= maximumXmlFileSize;
}

std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! isReadableRegularFile (file))
        return {};

    return parseCompleteXml (file.loadFileAsString());
}

} // namespace VDQ
