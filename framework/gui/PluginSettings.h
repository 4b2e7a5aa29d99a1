#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The per-user GUI settings of the plug-in (the chosen GUI size and whatever keys a product
    adds to the same "gui" child) in a small XML file shared by every instance for the same
    user.

    The file is read once, by the constructor; a file that is missing or does not parse gives the
    defaults and stays as it is until a setting is written. Each editor holds its own copy, read
    as it opens; a setting the user changes is written at once, key by key, into what the file
    holds then (saveGuiValue), so that the next editor of any instance opens with it and an
    editor opened earlier, which keeps its own copy, writes over no other key. Every write
    replaces the file whole, through a temporary file renamed over it, so that no reader meets
    half a file. Message thread only.
*/
class PluginSettings
{
public:
    explicit PluginSettings (const juce::File& fileToUse);

    /** <per-user data folder>/<maker>/<product>/plugin.settings, with the maker and product names
        configured at build time. The data-folder override of the tests moves it. */
    static juce::File getDefaultFile();

    /** Stores the id of the chosen GUI size in memory. */
    void setGuiSize (int id);

    /** The id of the chosen GUI size: a whole number from minimumGuiSize to maximumGuiSize, or
        defaultGuiSize when the stored value is missing or anything else. Appends an empty "gui"
        child in memory when there is none. */
    int getGuiSize();

    /** The "gui" child of the settings, appended in memory when missing. Products keep their own
        GUI keys in it. */
    juce::ValueTree getGuiTree();

    /** Writes the whole tree to the file, creating its folder. A failed write is ignored: the
        editor goes on with the settings in memory. */
    void save();

    /** Writes one key of the "gui" child, as it is in memory, to the file at once: the file is
        read again and only this key changes in it, so that what other editors wrote meanwhile
        stays. A file that is missing or does not parse is replaced by the whole tree in memory.
        Written and failing as save() does. */
    void saveGuiValue (const juce::Identifier& key);

    const juce::File& getFile() const noexcept { return settingsFile; }

    static constexpr int defaultGuiSize = 3;
    static constexpr int minimumGuiSize = 1;
    static constexpr int maximumGuiSize = 5;

    /** Reads a settings file as an XML element, refusing what could hurt the parser or hang the
        reader: anything but a regular file, more than a few kilobytes, a document type or an
        entity declaration, deep nesting, or a document cut short. */
    static std::unique_ptr<juce::XmlElement> readSettingsXml (const juce::File& file);

    /** The settings as read; replaced by the file's content, whatever its root's name. */
    juce::ValueTree tree { "settings" };
    const juce::String guiKey { "gui" };
    const juce::String sizeKey { "size" };

private:
    /** The file's settings, or an invalid tree when it is missing or does not parse. */
    static juce::ValueTree read (const juce::File& file);

    void write (const juce::ValueTree& settings) const;

    juce::File settingsFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettings)
};
