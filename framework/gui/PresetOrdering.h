#pragma once

#include <juce_core/juce_core.h>

/**
    The order in which preset menus and the preset browser list a preset folder, and the names
    under which they show its sub-folders.

    A folder named "_03 Basses" carries the order prefix 3 and is shown as "Basses": an
    underscore, exactly two digits and one blank, found anywhere in the name (whatever comes
    before the underscore is dropped as well).

    Any thread; every comparison asks the file system whether an entry is a folder.
*/

/** The two digits of the order prefix (0..99), or 999 for a name without one. */
int getOrderPrefix (const juce::String& name);

/** The name after the order prefix, or the name unchanged when it has none. */
juce::String stripOrderPrefix (const juce::String& name);

/** The numbered preset order of two full paths (negative: a first): folders before files;
    folders by their order prefix, framework preset files ("vdqpreset") by the "order"
    attribute of their root; ties in natural, case-insensitive order of the paths. */
int comparePresetFiles (const juce::String& a, const juce::String& b);

/** Folders before files when foldersFirst, then natural, case-insensitive order of the
    paths (order prefixes play no part). */
int compareFoldersFirst (const juce::String& a, const juce::String& b, bool foldersFirst);

/** Sort in the numbered preset order. */
void sortPresetPaths (juce::Array<juce::File>& files);

/** Sort in the folder-first natural order. */
void sortPathsFoldersFirst (juce::Array<juce::File>& files, bool foldersFirst);

/** The order key of one entry: a folder's order prefix, a framework preset file's "order"
    attribute (read as C's atoi; 0 when missing or unreadable), 0 for anything else. */
int getPresetOrderKey (const juce::File& entry);
