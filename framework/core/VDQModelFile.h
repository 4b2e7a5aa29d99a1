#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace VDQ
{

/**
    Where a model that lives in files of its own (a live set, a MIDI mapping list) is kept:
    the file of its kind it was last loaded from, the default file until then, and the reading
    and writing of its XML document. Any thread.
*/
class ModelFile
{
public:
    explicit ModelFile (juce::String extensionOfTheKind);

    const juce::String& getExtension() const noexcept { return extension; }
    juce::String getWildcard() const { return "*." + extension; }

    /** "Default.<extension>" in the folder; no file without a folder. */
    juce::File getDefaultFileIn (const juce::File& folder) const;

    /** The file last loaded, or the default while there is none. */
    juce::File getCurrentFileOr (const juce::File& defaultFile) const;

    /** The file a save writes: the current one, which becomes the default where none is set. */
    juce::File takeCurrentFileOr (const juce::File& defaultFile);

    void setCurrentFile (const juce::File& file);

    /** The document in a file of this kind, read with the checks every file from outside gets;
        nullptr for a missing file, another extension or text that is not a complete document. */
    std::unique_ptr<juce::XmlElement> read (const juce::File& file) const;

    /** Writes the document, creating the file's folder; false where that or the write fails. */
    static bool write (const juce::ValueTree& document, const juce::File& file);

private:
    const juce::String extension;
    juce::File currentFile;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (ModelFile)
};

} // namespace VDQ
