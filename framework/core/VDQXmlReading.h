#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace VDQ
{

/**
    JUCE's XML parser, minus its leniency at the end of the text: it accepts a document that
    stops inside the root's start tag or its closing tag. A preset or a state cut short there
    must count as unreadable, so the text must also end with the root's own closing
    ("</tag>" or, for a root without children, "/>").
*/
std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::String& text);
std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::File& file);

} // namespace VDQ
