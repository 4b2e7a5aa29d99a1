#include "VDQXmlReading.h"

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

std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parseCompleteXml (file.loadFileAsString());
}

} // namespace VDQ
