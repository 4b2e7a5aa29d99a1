#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace VDQ
{

/**
    The one way in for XML that a user or a host hands over: host states, preset files, live
    sets and MIDI mappings.

    JUCE's parser trusts its input. It expands entities that a DTD declares without any limit
    (a self-referencing entity recurses until the stack overflows), descends into nested
    elements recursively, and accepts a document that stops inside the root's start tag or its
    closing tag. None of our formats carries a DTD or more than a handful of levels, so the text
    is checked before the parser sees it:

    - at most maximumBytes of UTF-8;
    - no markup declaration: "<!" is allowed only for a comment or a CDATA section, which
      refuses DOCTYPE, ENTITY and their relatives;
    - processing instructions only before the root (JUCE's parser never ends on one that is
      followed by text inside an element);
    - elements nested at most maximumDepth deep;
    - it ends with the root's own closing ("</tag>" or, for a root without children, "/>").

    Anything else gives nullptr.
*/
std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::String& text);

/**
    The same for a file, which is opened only when it is a regular file (symbolic links
    followed) of at most maximumBytes: a FIFO or a device with a preset's name would block the
    reader or never end, and a huge file would be read whole. Any thread.
*/
std::unique_ptr<juce::XmlElement> parseCompleteXml (const juce::File& file);

/** Whether the text passes the checks above that come before the parser. */
bool isAcceptableXmlText (const juce::String& text);

struct XmlLimits
{
    /** Far above any state, preset, live set or mapping file (a few kilobytes each). */
    static constexpr juce::int64 maximumBytes = 4 * 1024 * 1024;

    /** The formats use three or four levels (root, parameters, scenes and their entries). */
    static constexpr int maximumDepth = 32;
};

} // namespace VDQ
