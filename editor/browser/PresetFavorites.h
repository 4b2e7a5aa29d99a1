#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace halvorand::gui
{

/**
    The preset browser's favourites: full paths of preset files, kept in a small XML file

        <favorites>
          <favorite path="/opt/Vornalis/Vornalis Brolk/Presets/Factory/808 - Halves.vornalis"/>
        </favorites>

    written by JUCE's XML writer (declaration, lines wrapped at 60, "\r\n"). Reading takes the
    "path" of every child in document order, whatever the tags are called (a child without one
    gives an empty path); duplicates are kept.

    Several editors (one per plug-in instance, in one host or several) may keep the same file.
    Each remembers the stars it changed since it last wrote, and writes only after a change:
    it reads the file again just before writing, applies its own changes to what it finds and
    writes the result, so that a star set or cleared in another editor meanwhile survives.

    A file that cannot be read (it does not parse, is not a regular file or is far too large)
    is left as it is until this store has something to write; it is then moved aside to
    "favorites.bak" (or "favorites (2).bak" and so on beside it) and the new list written, and
    the result says so. A list is never written over a file that could not be moved aside.
    Paths are compared exactly: on Linux "Bass.vornalis" and "bass.vornalis" are two presets.

    The file of this product is per user (see RemakePresetManagerComponent::getFavoritesFile);
    when it does not exist yet, a "favorites" file in the shared presets folder, if there is
    one, gives the list to start from. That file is only read.

    Message thread only.
*/
class PresetFavorites
{
public:
    /** The store of a file, read at once; readOnlySeed is read instead while the file does not
        exist. */
    explicit PresetFavorites (juce::File file, juce::File readOnlySeed = {});

    const juce::StringArray& getPaths() const noexcept { return paths; }
    bool contains (const juce::String& path) const { return paths.contains (path); }

    /** Appends a path that is not in the list yet. */
    void add (const juce::String& path);

    /** Removes every entry equal to the path. */
    void remove (const juce::String& path);

    /** Changes made since the file was last written. */
    bool hasUnsavedChanges() const noexcept { return ! pending.empty(); }

    /** Reads the file again and applies the changes not yet written on top of it (what another
        editor wrote shows here). */
    void reload();

    struct SaveResult
    {
        /** Nothing needed writing, or the file was written. */
        bool saved = true;

        /** Why it was not written (empty when it was). */
        juce::String problem;

        /** Where an unreadable file was moved before the list was written over it. */
        juce::File movedAside;
    };

    /** Writes the list when something changed (see the class comment). After a failure the
        changes stay pending and the next save tries again. */
    SaveResult save();

    const juce::File& getFile() const noexcept { return file; }

    /** Reads a favourites file: the paths, or false when the file exists but cannot be read. A
        missing file reads as an empty list. */
    static bool readFile (const juce::File& file, juce::StringArray& paths);

    /** The largest file read. A favourite takes a line of some hundred bytes. */
    static constexpr juce::int64 maximumFileSize = 4 * 1024 * 1024;

private:
    struct Change
    {
        juce::String path;
        bool added = false;
    };

    static void apply (const Change& change, juce::StringArray& list);

    juce::File file, seed;
    juce::StringArray paths;
    std::vector<Change> pending;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetFavorites)
};

} // namespace halvorand::gui
