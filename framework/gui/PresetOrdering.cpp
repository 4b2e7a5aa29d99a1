/*
 * Orders the listings of preset folders. A regex finds the "_NN " order prefix in names;
 * getPresetOrderKey turns one entry into a number: a folder's prefix, or the "order" attribute of
 * a framework preset file, read from its XML. The compare functions look at two paths on demand
 * and ask the file system on every call. The sort functions instead take one snapshot of every
 * entry through describe, sort the snapshots with std::sort and write the files back in the new
 * order.
 */
#include "PresetOrdering.h"

#include "framework/core/VDQXmlReading.h"

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

namespace
{
const std::regex& orderPrefixPattern()
{
    // regex_search is used, not regex_match, so the prefix may sit anywhere in the name: "Old_03
    // Basses" gives group 1 "03" and group 2 "Basses".
    static const std::regex pattern ("_(\\d\\d) (.*)", std::regex::ECMAScript);
    return pattern;
}

/** Searches the pattern in the name's UTF-8 bytes. */
bool findOrderPrefix (const juce::String& name, std::smatch& match, std::string& bytes)
{
    // The match holds iterators into bytes, so callers must keep bytes alive while they read the
    // groups.
    bytes = name.toStdString();
    return std::regex_search (bytes, match, orderPrefixPattern());
}

struct SortEntry
{
    juce::File file;
    juce::String path;
    bool isFolder = false;
    int key = 0;
};

/** Each entry is looked at once, so that a folder created or a file rewritten during the
    sort cannot make the order inconsistent while it runs. */
std::vector<SortEntry> describe (const juce::Array<juce::File>& files, bool withKeys)
{
    std::vector<SortEntry> entries;
    entries.reserve ((size_t) files.size());

    for (const auto& file : files)
        entries.push_back ({ file, file.getFullPathName(), file.isDirectory(), withKeys ? getPresetOrderKey (file) : 0 });

    return entries;
}

void writeBack (const std::vector<SortEntry>& entries, juce::Array<juce::File>& files)
{
    // The array is refilled from the same files in sorted order; clearQuick keeps its storage for
    // the refill.
    files.clearQuick();

    for (const auto& entry : entries)
        files.add (entry.file);
}

int compareNatural (const juce::String& a, const juce::String& b)
{
    // The false asks for a case-insensitive comparison, so "bass 2" sorts before "Bass 10".
    return a.compareNatural (b, false);
}
} // namespace

int getOrderPrefix (const juce::String& name)
{
    std::smatch match;
    std::string bytes;

    if (! findOrderPrefix (name, match, bytes))
        return 999;

    // Group 1 is exactly two digits, so the result is 0..99; "_07 Pads" gives 7.
    return std::stoi (match[1].str());
}

juce::String stripOrderPrefix (const juce::String& name)
{
    std::smatch match;
    std::string bytes;

    if (! findOrderPrefix (name, match, bytes))
        return name;

    // The explicit byte length makes the decode cover exactly group 2.
    return juce::String::fromUTF8 (match[2].str().c_str(), (int) match[2].length());
}

int getPresetOrderKey (const juce::File& entry)
{
    // A folder without a prefix gets 999 and so follows every numbered folder.
    if (entry.isDirectory())
        return getOrderPrefix (entry.getFileName());

    // The framework's own preset extension, whatever extension a product's model uses.
    if (! entry.hasFileExtension ("vdqpreset"))
        return 0;

    const auto xml = VDQ::parseCompleteXml (entry);

    if (xml == nullptr)
        return 0;

    // atoi reads the leading number: "12abc" gives 12, and text that is no number gives 0, the
    // same key as a file without the attribute.
    return std::atoi (xml->getStringAttribute ("order").toRawUTF8());
}

int comparePresetFiles (const juce::String& a, const juce::String& b)
{
    const juce::File fileA (a), fileB (b);
    const auto folderA = fileA.isDirectory(), folderB = fileB.isDirectory();

    // Folders come before files whatever their keys are.
    if (folderA != folderB)
        return folderA ? -1 : 1;

    const auto keyA = getPresetOrderKey (fileA), keyB = getPresetOrderKey (fileB);

    if (keyA != keyB)
        return keyA < keyB ? -1 : 1;

    // Equal keys fall back to the whole paths, so files with the same key keep a stable natural
    // order.
    return compareNatural (a, b);
}

int compareFoldersFirst (const juce::String& a, const juce::String& b, bool foldersFirst)
{
    if (foldersFirst)
    {
        const auto folderA = juce::File (a).isDirectory(), folderB = juce::File (b).isDirectory();

        if (folderA != folderB)
            return folderA ? -1 : 1;
    }

    return compareNatural (a, b);
}

void sortPresetPaths (juce::Array<juce::File>& files)
{
    auto entries = describe (files, true);

    // The comparator reads only snapshot values, so every comparison during one sort sees the same
    // folder flags and keys.
    std::sort (entries.begin(), entries.end(), [] (const SortEntry& a, const SortEntry& b) {
        if (a.isFolder != b.isFolder)
            return a.isFolder;

        if (a.key != b.key)
            return a.key < b.key;

        return compareNatural (a.path, b.path) < 0;
    });

    writeBack (entries, files);
}

void sortPathsFoldersFirst (juce::Array<juce::File>& files, bool foldersFirst)
{
    auto entries = describe (files, false);

    std::sort (entries.begin(), entries.end(), [foldersFirst] (const SortEntry& a, const SortEntry& b) {
        if (foldersFirst && a.isFolder != b.isFolder)
            return a.isFolder;

        return compareNatural (a.path, b.path) < 0;
    });

    writeBack (entries, files);
}
