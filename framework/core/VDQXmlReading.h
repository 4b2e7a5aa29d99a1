#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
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

/** Reads and parses a file as above. Only a regular file (a symlink to one counts) of at most
    maximumXmlFileSize bytes is read: a FIFO or a device named in a state would block the
    caller, and no preset, live set or mapping file comes near the limit. */
std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::File& file);

/** True for an existing regular file (symlinks resolved) of at most maximumXmlFileSize bytes. */
bool isReadableRegularFile (const juce::File& file);

constexpr std::uintmax_t maximumXmlFileSize = 16 * 1024 * 1024;

} // namespace VDQ
