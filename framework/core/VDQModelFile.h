#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>

namespace VDQ
{

/**
    Where a model that lives in files of its own (a live set, a MIDI mapping list) is kept: its
    folder in the product's user data folder, the default file there, the file of its kind it
    was last loaded from, and the loading and saving of its XML document. Any thread.
*/
class ModelFile
{
public:
    /** Files with the extension, kept in the folder of that name in the maker's and product's
        user data folder. */
    ModelFile (juce::String extensionOfTheKind, juce::String folderName, juce::String makerName, juce::String productName);

    const juce::String& getExtension() const noexcept { return extension; }
    juce::String getWildcard() const { return "*." + extension; }

    /** <per-user application data>/<maker>/<product>/<folder name>; none without a user
        data folder. */
    juce::File getFolder() const;

    /** "Default.<extension>" in the folder; no file without a folder. */
    juce::File getDefaultFile() const;

    /** The file last loaded, or the default while there is none. */
    juce::File getCurrentFile() const;

    /** Reads an existing regular file of this kind (any case of the extension) with the checks
        every file from outside gets, and hands its document to apply. Only then does it become
        the current file: a file that cannot be read must not be the one that a later save
        overwrites. Returns whether the file was loaded. */
    bool load (const juce::File& file, const std::function<void (const juce::ValueTree&)>& apply);

    /** Writes the document that makeDocument builds to the current file, which becomes the
        default file where none is set; false for a file of another kind or a failed write. */
    bool save (const std::function<juce::ValueTree()>& makeDocument);

    /** Writes the document, creating the file's folder; false where that or the write fails. */
    static bool write (const juce::ValueTree& document, const juce::File& file);

private:
    const juce::String extension, folder, maker, product;
    juce::File currentFile;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE (ModelFile)
};

} // namespace VDQ
