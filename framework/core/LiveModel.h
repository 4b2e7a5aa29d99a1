#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

namespace juce
{

/** The framework's live sets: groups of scenes, each naming a preset. Switched off in this
    product except for the restore of a host state. */
class LiveModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sceneSelected (int sceneIndex, int groupIndex) = 0;
        virtual void liveSetChanged() {}
    };

    LiveModel (String defaultPresetPath, String productName, String makerName);

    // clang-format off
    int getSelectedScene() const noexcept   { return selectedScene; }
    int getSelectedGroup() const noexcept   { return selectedGroup; }
    // clang-format on
    File getCurrentFile() const;
    File getDefaultFile() const;

    /** Live sets are switched off in this product: a host restore still hands over the live-set
        file and the scene that the state names, and the model accepts them without acting. */
    void loadFromFile (const File& file);
    void selectScene (int groupIndex, int sceneIndex, bool notify);

    // clang-format off
    void addListener (Listener* listener)   { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }
    bool hasListener (Listener* listener) const { return listeners.contains (listener); }
    // clang-format on

private:
    String defaultPresetPath, productName, makerName;
    File currentFile;
    int selectedScene = -1;
    int selectedGroup = 0;
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiveModel)
};

} // namespace juce
