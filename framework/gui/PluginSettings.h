#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The per-user GUI settings of the plug-in (the chosen GUI size and whatever keys a product
    adds to the same "gui" child) in a small XML file shared by every instance for the same
    user.

    The file is read once, by the constructor, and written only by save(): a file that is
    missing or does not parse gives the defaults and stays as it is until an editor saves its
    own settings. Message thread only; two instances may each hold their own copy, and the one
    that saves last decides what the file holds.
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
    juce::File settingsFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSettings)
};
