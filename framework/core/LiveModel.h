#pragma once

#include "VDQModelFile.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>

namespace juce
{

/** One scene of a live set: the preset it switches to (a full path, or empty for none). */
class LiveScene
{
public:
    explicit LiveScene (int sceneId, String preset = {}) : presetPath (std::move (preset)), id (sceneId) {}

    String presetPath;
    int id;
};

/** One group of a live set: six scenes and a description. */
class LiveGroup
{
public:
    LiveGroup (int groupId, const String& defaultPresetPath);

    OwnedArray<LiveScene> scenes;
    int id;
    String description { "Untitled group" };
};

/**
    The framework's live sets: ten groups of six scenes, each scene naming a preset, so that
    a performer can switch presets by scene. The model keeps which group is shown and which
    scene is selected, reads and writes live-set files and tells its listeners when a scene is
    selected.

    Threads: the groups and the current file belong to the message thread and to the thread
    that restores the host state (a lock keeps those two apart; the audio thread never takes
    it). The shown and selected group and scene are atomics, because the live commands of the
    MIDI mappings move the shown group on the audio thread.
*/
class LiveModel
{
public:
    static constexpr int numGroups = 10;
    static constexpr int numScenesPerGroup = 6;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sceneSelected (int sceneIndex, int groupIndex) = 0;
        virtual void liveSetChanged() {}
    };

    LiveModel (String defaultPresetPath, String productName, String makerName);

    //==============================================================================
    /** <per-user application data>/<maker>/<product>/Live, Default.<extension> in it, "*.<extension>". */
    // clang-format off
    File getLiveSetsFolder() const                  { return modelFile.getFolder(); }
    File getDefaultFile() const                     { return modelFile.getDefaultFile(); }
    String getFileWildcard() const                  { return modelFile.getWildcard(); }
    String getFileExtension() const                 { return modelFile.getExtension(); }
    // clang-format on

    /** The live-set file last loaded, or the default file when none was. */
    File getCurrentFile() const { return modelFile.getCurrentFile(); }

    //==============================================================================
    /** The whole live set: root "live" (with "product"), "groups", ten "group" elements
        ("id", "description") of six "scene" elements ("id", "preset"). */
    ValueTree toValueTree() const;

    /** Takes the groups and scenes that the tree names with an index in range; everything
        else keeps its value. Nothing is selected and no listener is told. */
    void fromValueTree (const ValueTree& live);

    /** Loads an existing regular file with the live-set extension (any case) that parses. Only
        then does it become the current file: a file that cannot be read must not be the one
        that a later save overwrites. Returns whether the file was loaded. */
    bool loadFromFile (const File& file);

    /** Saves to the current file (the default file when there is none). */
    bool save();

    /** Writes the live set to file, creating its folder; the current file stays as it is. */
    bool saveToFile (const File& file) const;

    //==============================================================================
    /** Selects and shows a scene whose preset file exists; notify tells the listeners (in the
        order they were added). Indices out of range, a scene without an existing preset file
        and the scene already selected change nothing. */
    void selectScene (int groupIndex, int sceneIndex, bool notify);

    /** The scene's preset path; empty for indices out of range. */
    String getScenePresetPath (int groupIndex, int sceneIndex) const;
    void setScenePresetPath (int groupIndex, int sceneIndex, const String& presetPath);

    String getGroupDescription (int groupIndex) const;
    void setGroupDescription (int groupIndex, const String& description);

    /** Every scene of every group loses its preset; nothing is saved or told. */
    void clearAllScenes();

    // clang-format off
    int getSelectedScene() const noexcept           { return selectedScene.load(); }
    int getSelectedGroup() const noexcept           { return selectedGroup.load(); }

    static bool isValidGroup (int groupIndex) noexcept  { return groupIndex >= 0 && groupIndex < numGroups; }
    static bool isValidScene (int sceneIndex) noexcept  { return sceneIndex >= 0 && sceneIndex < numScenesPerGroup; }

    //==============================================================================
    void addListener (Listener* listener)           { listeners.add (listener); }
    void removeListener (Listener* listener)        { listeners.remove (listener); }
    bool hasListener (Listener* listener) const     { return listeners.contains (listener); }
    // clang-format on

    //==============================================================================
    /** The group that the live view shows, and the selected scene when that group holds it (else -1). */
    std::atomic<int> shownGroup { 0 };
    std::atomic<int> shownScene { -1 };

    /** The selected scene (-1 for none) and its group. */
    std::atomic<int> selectedGroup { 0 };
    std::atomic<int> selectedScene { -1 };

private:
    String productName, makerName;
    VDQ::ModelFile modelFile;
    ListenerList<Listener> listeners;
    OwnedArray<LiveGroup> groups;
    CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveModel)
};

} // namespace juce
