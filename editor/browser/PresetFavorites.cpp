#include "PresetFavorites.h"

#include "framework/core/VDQFileChecks.h"
#include "framework/core/VDQXmlReading.h"

#include <juce_data_structures/juce_data_structures.h>

#include <filesystem>

namespace halvorand::gui
{

namespace
{
bool existsInAnyForm (const juce::File& file)
{
    // A dangling symbolic link does not "exist" for juce::File, but it is in the way all the
    // same.
    std::error_code error;
    return std::filesystem::symlink_status (file.getFullPathName().toStdString(), error).type() != std::filesystem::file_type::not_found;
}

/** favorites.bak, or favorites (2).bak and so on when that is taken. */
juce::File freeBackupFile (const juce::File& file)
{
    auto backup = file.withFileExtension ("bak");

    for (int n = 2; existsInAnyForm (backup); ++n)
        backup = file.getSiblingFile (file.getFileNameWithoutExtension() + " (" + juce::String (n) + ").bak");

    return backup;
}
} // namespace

PresetFavorites::PresetFavorites (juce::File fileToUse, juce::File readOnlySeed)
    : file (std::move (fileToUse)), seed (std::move (readOnlySeed))
{
    reload();
}

bool PresetFavorites::readFile (const juce::File& fileToRead, juce::StringArray& result)
{
    result.clear();

    if (fileToRead.getFullPathName().isEmpty() || ! existsInAnyForm (fileToRead))
        return true;

    // Only a regular file of a sensible size is read (a FIFO would block the editor), and the
    // text must be whole and free of anything the parser cannot be trusted with.
    if (! VDQ::isRegularFile (fileToRead) || fileToRead.getSize() > maximumFileSize)
        return false;

    const auto xml = VDQ::parseCompleteXml (fileToRead);

    if (xml == nullptr)
        return false;

    // Neither the root's tag nor the children's are looked at.
    const auto tree = juce::ValueTree::fromXml (*xml);

    for (const auto& child : tree)
        result.add (child.getProperty ("path").toString());

    return true;
}

void PresetFavorites::reload()
{
    juce::StringArray fromDisk;
    const auto source = existsInAnyForm (file) || seed == juce::File() ? file : seed;

    // An unreadable file gives an empty list here; it is kept until there is something to
    // write (see save).
    readFile (source, fromDisk);

    for (const auto& change : pending)
        apply (change, fromDisk);

    paths = fromDisk;
}

void PresetFavorites::apply (const Change& change, juce::StringArray& list)
{
    if (change.added)
    {
        if (! list.contains (change.path))
            list.add (change.path);
    }
    else
    {
        list.removeString (change.path);
    }
}

void PresetFavorites::add (const juce::String& path)
{
    const Change change { path, true };
    apply (change, paths);
    pending.push_back (change);
}

void PresetFavorites::remove (const juce::String& path)
{
    const Change change { path, false };
    apply (change, paths);
    pending.push_back (change);
}

PresetFavorites::SaveResult PresetFavorites::save()
{
    SaveResult result;

    if (pending.empty())
        return result;

    result.saved = false;

    if (file.getFullPathName().isEmpty())
    {
        result.problem = "There is no folder to keep them in.";
        return result;
    }

    // What the file holds now (another editor may have written it since), with this editor's
    // changes on top.
    juce::StringArray merged;
    const auto source = existsInAnyForm (file) ? file : seed;
    const auto readable = readFile (source, merged);

    if (! readable && source == file)
    {
        if (file.isDirectory())
        {
            result.problem = file.getFullPathName() + " is a folder.";
            return result;
        }

        const auto backup = freeBackupFile (file);

        if (! file.moveFileTo (backup))
        {
            result.problem = file.getFullPathName() + " could not be read, and could not be moved aside to make room for a new one.";
            return result;
        }

        result.movedAside = backup;
        merged.clear();
    }

    for (const auto& change : pending)
        apply (change, merged);

    juce::XmlElement root ("favorites");

    for (const auto& path : merged)
        root.createNewChildElement ("favorite")->setAttribute ("path", path);

    const auto folder = file.getParentDirectory();

    if (! folder.createDirectory())
    {
        result.problem = "The folder " + folder.getFullPathName() + " could not be created.";
        return result;
    }

    // JUCE writes to a temporary file beside it and moves that over the old one: a reader
    // never sees half a list.
    if (! root.writeTo (file))
    {
        result.problem = file.getFullPathName() + " could not be written.";
        return result;
    }

    paths = merged;
    pending.clear();
    result.saved = true;
    return result;
}

} // namespace halvorand::gui
