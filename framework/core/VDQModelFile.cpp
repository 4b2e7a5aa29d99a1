/*
 * Works out a model's folder and default file from the per-user data folder, and remembers under a
 * lock which file was last loaded so that save writes back there. load records the file only after
 * it parsed and was applied; save falls back to the default file and makes it current.
 */
#include "VDQModelFile.h"
#include "VDQDataFolders.h"
#include "VDQXmlReading.h"

namespace VDQ
{

ModelFile::ModelFile (juce::String extensionOfTheKind, juce::String folderName, juce::String makerName, juce::String productName)
    : extension (std::move (extensionOfTheKind)),
      folder (std::move (folderName)),
      maker (std::move (makerName)),
      product (std::move (productName))
{
}

juce::File ModelFile::getFolder() const
{
    const auto userFolder = DataFolders::getUserFolder (maker, product);
    // With no user folder the empty File is passed on, so every path derived from it is empty too.
    return userFolder == juce::File() ? juce::File() : userFolder.getChildFile (folder);
}

juce::File ModelFile::getDefaultFile() const
{
    const auto kindFolder = getFolder();
    return kindFolder == juce::File() ? juce::File() : kindFolder.getChildFile ("Default." + extension);
}

juce::File ModelFile::getCurrentFile() const
{
    const auto defaultFile = getDefaultFile();
    const juce::ScopedLock sl (lock);
    // An empty file name means nothing was loaded yet; the default is worked out before taking the
    // lock.
    return currentFile.getFileName().isNotEmpty() ? currentFile : defaultFile;
}

bool ModelFile::load (const juce::File& file, const std::function<void (const juce::ValueTree&)>& apply)
{
    if (! file.existsAsFile() || ! file.hasFileExtension (extension))
        return false;

    const auto xml = parseCompleteXml (file);

    if (xml == nullptr)
        return false;

    // apply runs outside the lock and before currentFile changes.
    apply (juce::ValueTree::fromXml (*xml));

    const juce::ScopedLock sl (lock);
    currentFile = file;
    return true;
}

bool ModelFile::save (const std::function<juce::ValueTree()>& makeDocument)
{
    const auto defaultFile = getDefaultFile();
    juce::File target;

    {
        const juce::ScopedLock sl (lock);

        // From here on the default is the current file for later saves.
        if (currentFile.getFileName().isEmpty())
            currentFile = defaultFile;

        target = currentFile;
    }

    // With no user folder the default is an empty File without the extension, so save returns
    // false before anything is built.
    return target.hasFileExtension (extension) && write (makeDocument(), target);
}

bool ModelFile::write (const juce::ValueTree& document, const juce::File& file)
{
    if (file.getFileName().isEmpty())
        return false;

    const auto xml = document.createXml();

    // The file's folder is created when it is missing.
    if (xml == nullptr || ! file.getParentDirectory().createDirectory())
        return false;

    return xml->writeTo (file);
}

} // namespace VDQ
