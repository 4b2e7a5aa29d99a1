#pragma once

#include "PreseteableProcessor.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace juce
{

/** The framework's model of presets: folders, the current preset file and its modified flag. */
class PresetManagerModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void currentPresetChanged (String presetPath) = 0;
    };

    PresetManagerModel (PreseteableProcessor& processor, String productName, String makerName);

    File getPresetsFolder() const;
    File getFactoryPresetsFolder() const;
    File getUserFolder() const;
    File getDefaultPresetFile() const;

    void setFileExtension (const String& extension)     { fileExtension = extension; }
    String getFileExtension() const                     { return fileExtension; }
    void setDefaultPresetName (const String& name)      { defaultPresetName = name; }
    String getDefaultPresetName() const                 { return defaultPresetName; }

    File getCurrentPresetFile() const                   { return currentPresetFile; }
    void setCurrentPresetFile (const File& file);
    bool isCurrentPreset (const File& file) const;

    bool isCurrentPresetModified() const noexcept       { return modified.load(); }
    void setCurrentPresetModified (bool isModified) noexcept { modified.store (isModified); }

    bool isValidPresetFile (const File& file) const;
    void loadPreset (const File& file, bool force);

    void addListener (Listener* listener)               { listeners.add (listener); }
    void removeListener (Listener* listener)            { listeners.remove (listener); }

    std::function<void (File)> onPresetLoad;

private:
    String productName;
    String makerName;
    String defaultPresetName { "Default" };
    String fileExtension { "vdqpreset" };
    File currentPresetFile;
    std::atomic<bool> modified { false };
    ListenerList<Listener> listeners;
    PreseteableProcessor& processor;
    String collaboratorsFolderName { "VDQ Collaborators" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerModel)
};

} // namespace juce
