#include "PluginSettings.h"

#include "framework/core/VDQDataFolders.h"
#include "framework/core/VDQXmlReading.h"

#include <filesystem>

namespace
{
// A settings file holds two attributes; anything much larger is not one of ours.
constexpr juce::int64 maximumSettingsFileSize = 65536;
constexpr int maximumNestingDepth = 16;

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::path (file.getFullPathName().toStdString()), error);
}

/** The deepest nesting of elements in the text, counted without parsing it, so that a crafted
    file cannot exhaust the stack of JUCE's recursive parser. */
int nestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    auto previous = (juce::juce_wchar) 0;
    bool inTag = false, closingTag = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c == '<')
        {
            const auto next = *(p + 1);
            inTag = next != '?' && next != '!';
            closingTag = next == '/';

            if (inTag && ! closingTag)
                deepest = juce::jmax (deepest, ++depth);
        }
        else if (c == '>' && inTag)
        {
            if (closingTag || previous == '/')
                --depth;

            inTag = false;
        }

        previous = c;
    }

    return deepest;
}

/** A whole number written as plain digits, or -1. */
int parseWholeNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.length() > 6 || ! trimmed.containsOnly ("0123456789"))
        return -1;

    return trimmed.getIntValue();
}
} // namespace

PluginSettings::PluginSettings (const juce::File& fileToUse)
    : settingsFile (fileToUse)
{
    if (const auto onFile = read (settingsFile); onFile.isValid())
        tree = onFile;
}

juce::ValueTree PluginSettings::read (const juce::File& file)
{
    if (file.getFullPathName().isNotEmpty() && file.exists() && ! file.isDirectory())
        if (auto xml = readSettingsXml (file))
            return juce::ValueTree::fromXml (*xml);

    return {};
}

juce::File PluginSettings::getDefaultFile()
{
    return VDQ::DataFolders::getUserFolder (JucePlugin_Manufacturer, JucePlugin_Name).getChildFile ("plugin.settings");
}

std::unique_ptr<juce::XmlElement> PluginSettings::readSettingsXml (const juce::File& file)
{
    if (! isRegularFile (file) || file.getSize() > maximumSettingsFileSize)
        return {};

    const auto text = file.loadFileAsString();

    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY")
        || nestingDepth (text) > maximumNestingDepth)
        return {};

    // A file cut short (a write interrupted by a crash) counts as unreadable, not as the part
    // that JUCE's lenient parser would make of it.
    return VDQ::parseCompleteXml (text);
}

juce::ValueTree PluginSettings::getGuiTree()
{
    return tree.getOrCreateChildWithName (guiKey, nullptr);
}

void PluginSettings::setGuiSize (int id)
{
    getGuiTree().setProperty (sizeKey, id, nullptr);
}

int PluginSettings::getGuiSize()
{
    const auto gui = getGuiTree();

    if (! gui.hasProperty (sizeKey))
        return defaultGuiSize;

    // An id that is not one of the sizes (text, a fraction, out of range, or -1 for an
    // unknown id) would open the editor at a size nobody chose: the default is safer.
    const auto id = parseWholeNumber (gui.getProperty (sizeKey).toString());
    return juce::isPositiveAndNotGreaterThan (id - minimumGuiSize, maximumGuiSize - minimumGuiSize) ? id : defaultGuiSize;
}

void PluginSettings::save()
{
    write (tree);
}

void PluginSettings::saveGuiValue (const juce::Identifier& key)
{
    auto onFile = read (settingsFile);

    if (! onFile.isValid())
    {
        write (tree);
        return;
    }

    onFile.getOrCreateChildWithName (guiKey, nullptr).setProperty (key, getGuiTree().getProperty (key), nullptr);
    write (onFile);
}

void PluginSettings::write (const juce::ValueTree& settings) const
{
    const auto xml = settings.createXml();

    if (xml == nullptr)
        return;

    // JUCE writes into a temporary file beside it and renames that over the file.
    settingsFile.getParentDirectory().createDirectory();
    xml->writeTo (settingsFile);
}
