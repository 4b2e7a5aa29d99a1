#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace juce
{

/** What the preset manager needs of a processor: its state as XML, a state from a file,
    and the tag that a preset file's root element must carry. */
class PreseteableProcessor
{
public:
    virtual ~PreseteableProcessor() = default;

    /** Applies a preset file (or, with keepParameters, only records it as the loaded preset).
        Returns false, changing nothing, when the file does not hold a preset of this processor. */
    virtual bool loadPresetFromFile (File file, bool keepParameters) = 0;
    virtual std::unique_ptr<XmlElement> createPresetXml() = 0;
    virtual String getPresetIdentifier() = 0;
};

} // namespace juce
