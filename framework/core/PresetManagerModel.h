#pragma once

#include "PreseteableProcessor.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <map>

namespace juce
{

/**
    The framework's model of presets: where the preset files live, which file is the current
    preset and whether it has changed since it was loaded or saved, how a file is validated,
    loaded, saved, overwritten and renamed, and which views hear of a newly loaded preset.

    Preset files are the processor's parameter state as XML (PreseteableProcessor::createPresetXml),
    written with JUCE's default text format.
*/
class PresetManagerModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void currentPresetChanged (String presetPath) = 0;

        /** The preset files changed: one was saved, renamed, deleted or imported. Told on the
            thread that changed them, after the change. */
        virtual void presetListChanged() {}
    };

    PresetManagerModel (PreseteableProcessor& processor, String productName, String makerName);

    //==============================================================================
    /** <common application data>/<maker>/<product>/Presets and its sub-folders; nothing is created. */
    File getPresetsFolder() const;
    File getFactoryPresetsFolder() const;
    File getUserFolder() const;
    String getCollaboratorsFolderName() const { return collaboratorsFolderName; }

    /** Presets/<default name>.<extension>. */
    File getDefaultPresetFile() const;

    /** The banks (folders directly inside the user folder that resolve inside it), sorted by name. */
    StringArray getUserBankNames() const;

    /** The user folder for an empty name, else the bank of that name, created when missing.
        A name that could leave the user folder gives File() and creates nothing; so does a
        bank that is a link leading out of it. */
    File getUserBankFolder (const String& bankName) const;

    /** The file that a preset saved as presetName into a bank gets (see getUserBankFolder);
        File() when either name could leave its folder. */
    File getUserPresetFile (const String& bankName, const String& presetName) const;

    /** True for a name that stays a single entry of its folder: not empty nor only blanks, not
        "." or "..", not absolute, and left unchanged by File::createLegalFileName (so no
        separator). */
    static bool isSafeFileName (const String& name);

    // clang-format off
    //==============================================================================
    void setFileExtension (const String& extension)     { fileExtension = extension; }
    String getFileExtension() const                     { return fileExtension; }
    void setDefaultPresetName (const String& name)      { defaultPresetName = name; }
    String getDefaultPresetName() const                 { return defaultPresetName; }

    /** Any thread: a host may restore its state on one while the GUI reads this on another. */
    File getCurrentPresetFile() const;

    /** Makes file the current preset unless its path is empty; loads nothing, tells no one. */
    void setCurrentPresetFile (const File& file);
    bool isCurrentPreset (const File& file) const;

    /** Written from whichever thread changes a parameter, read by the preset bars' timers. */
    bool isCurrentPresetModified() const noexcept       { return modified.load(); }
    void setCurrentPresetModified (bool isModified) noexcept { modified.store (isModified); }
    // clang-format on

    //==============================================================================
    /** An existing regular file with the model's extension (any case) whose XML root carries
        the processor's preset identifier exactly. */
    bool isValidPresetFile (const File& file) const;

    /** An existing, parsable file with the model's extension whose root's first attribute,
        whatever its name, has the value "factory". */
    bool isFactoryPreset (const File& file) const;

    /** Loads a valid preset unless it is already the current one (force reloads it), then
        tells the listeners and makes it the current preset. */
    void loadPreset (const File& file, bool force);

    /** Writes the processor's preset XML without "type" and with rootAttributes set (in key
        order) to file, which must lie inside the presets folder, also once every symbolic link
        in its path is resolved. Returns whether it was written; a state whose root is not the
        processor's preset identifier is not written. */
    bool savePreset (const File& file, const std::map<String, String>& rootAttributes);

    /** Writes the processor's preset XML over the current preset file when that is a valid
        preset (and, when it is named below the presets folder, still lies there with its links
        resolved). The modified flag is cleared only when the write succeeded. */
    bool overwriteCurrentPreset();

    /** Gives the current preset file a new name in its folder. Refuses unsafe names and a
        target that exists; the live parameters and the modified flag stay as they are. */
    bool renameCurrentPreset (const String& newName);

    /** Tells the listeners that another preset became current without a load (a restored
        host state named it), as a load tells them. They run on the calling thread. */
    void notifyCurrentPresetChanged();

    /** Tells the listeners that the preset files changed. savePreset and renameCurrentPreset
        tell them themselves; whoever deletes, imports or writes preset files by other means
        calls this afterwards. */
    void notifyPresetListChanged();

    //==============================================================================
    /** Any thread: a restore tells the listeners on the host's thread while editors open and
        close on the message thread. */
    void addListener (Listener* listener);

    /** Safe during a running notification, also one on another thread: once it returns, the
        listener is not told again. */
    void removeListener (Listener* listener);

    /** Called with the file at the start of every load of a valid preset. */
    std::function<void (File)> onPresetLoad;

private:
    std::unique_ptr<XmlElement> parseIfPresetFile (const File& file) const;
    std::unique_ptr<XmlElement> createPresetXml() const;
    bool staysInsidePresetsFolder (const File& file) const;
    void replaceCurrentPresetFile (const File& file);
    void notifyListeners (const String& presetPath);
    void callListeners (const std::function<void (Listener&)>& call);

    String productName;
    String makerName;
    String defaultPresetName { "Default" };
    String fileExtension { "vdqpreset" };
    File currentPresetFile;
    mutable SpinLock currentPresetFileLock;
    std::atomic<bool> modified { false };
    ListenerList<Listener> listeners;
    CriticalSection listenersLock; // held while listeners are told, added or removed
    PreseteableProcessor& processor;
    String collaboratorsFolderName { "VDQ Collaborators" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerModel)
};

} // namespace juce
