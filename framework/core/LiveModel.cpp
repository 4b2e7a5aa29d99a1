/*
 * Holds ten groups of six scenes, each scene naming a preset path, and turns them to and from a
 * ValueTree for live-set files through VDQ::ModelFile. Every read or write of groups and scenes
 * takes the lock; the selected and shown indices are atomics set outside it. selectScene reads a
 * scene's path, updates the four indices and then tells listeners without holding the lock.
 * fromValueTree only overwrites existing entries, so the fixed counts of groups and scenes never
 * change.
 */
#include "LiveModel.h"

namespace juce
{
namespace
{
const Identifier liveTag { "live" };
const Identifier groupsTag { "groups" };
const Identifier groupTag { "group" };
const Identifier sceneTag { "scene" };
const Identifier productAttribute { "product" };
const Identifier idAttribute { "id" };
const Identifier descriptionAttribute { "description" };
const Identifier presetAttribute { "preset" };

/** A file names its presets by full path; anything else (a relative path, which JUCE would
        resolve against whatever the working folder happens to be) names none. */
String presetPathFrom (const String& text)
{
    return File::isAbsolutePath (text) ? File (text).getFullPathName() : String();
}
}

LiveGroup::LiveGroup (int groupId, const String& defaultPresetPath)
    : id (groupId)
{
    // Scene ids are their positions, which toValueTree writes and fromValueTree uses as indices.
    for (int i = 0; i < LiveModel::numScenesPerGroup; ++i)
        scenes.add (new LiveScene (i, defaultPresetPath));
}

//==============================================================================
LiveModel::LiveModel (String defaultPresetPath, String product, String maker)
    : productName (std::move (product)),
      makerName (std::move (maker)),
      modelFile ("vdqliveset", "Live", makerName, productName)
{
    // Every scene starts with defaultPresetPath; the processor passes an empty string, so all
    // scenes start with no preset.
    for (int i = 0; i < numGroups; ++i)
        groups.add (new LiveGroup (i, defaultPresetPath));
}

//==============================================================================
ValueTree LiveModel::toValueTree() const
{
    // Held for the whole build, so a concurrent fromValueTree cannot leave the written tree half
    // old and half new.
    const ScopedLock sl (lock);

    ValueTree live (liveTag);
    live.setProperty (productAttribute, productName, nullptr);

    ValueTree groupsTree (groupsTag);

    // Groups and scenes are written in array order, so each "id" equals its element's position,
    // e.g. the third scene of group 4 has id 2.
    for (auto* group : groups)
    {
        ValueTree groupTree (groupTag);
        groupTree.setProperty (idAttribute, group->id, nullptr);
        groupTree.setProperty (descriptionAttribute, group->description, nullptr);

        for (auto* scene : group->scenes)
        {
            ValueTree sceneTree (sceneTag);
            sceneTree.setProperty (idAttribute, scene->id, nullptr);
            sceneTree.setProperty (presetAttribute, scene->presetPath, nullptr);
            groupTree.appendChild (sceneTree, nullptr);
        }

        groupsTree.appendChild (groupTree, nullptr);
    }

    live.appendChild (groupsTree, nullptr);
    return live;
}

void LiveModel::fromValueTree (const ValueTree& live)
{
    const auto groupsTree = live.getChildWithName (groupsTag);

    // A tree without "groups" changes nothing, not even descriptions.
    if (! groupsTree.isValid())
        return;

    const ScopedLock sl (lock);

    // Tags are not looked at, only the indices: a group or scene out of range is skipped.
    for (const auto& groupTree : groupsTree)
    {
        // A "group" element without "id" reads as a void var, which converts to 0, so it lands on
        // group 0.
        const auto groupIndex = (int) groupTree.getProperty (idAttribute);

        if (! isValidGroup (groupIndex))
            continue;

        auto* group = groups[groupIndex];
        group->description = groupTree.getProperty (descriptionAttribute).toString();

        for (const auto& sceneTree : groupTree)
        {
            const auto sceneIndex = (int) sceneTree.getProperty (idAttribute);

            if (! isValidScene (sceneIndex))
                continue;

            auto* scene = group->scenes[sceneIndex];
            // A relative or empty path clears the scene's preset rather than keeping the old one.
            scene->presetPath = presetPathFrom (sceneTree.getProperty (presetAttribute).toString());
            // Kept equal to the index so a later toValueTree writes the same id back.
            scene->id = sceneIndex;
        }
    }
}

bool LiveModel::loadFromFile (const File& fileToLoad)
{
    // Only the parsed tree reaches fromValueTree; selection and listeners stay untouched.
    return modelFile.load (fileToLoad, [this] (const ValueTree& live) { fromValueTree (live); });
}

bool LiveModel::save()
{
    // The lambda lets ModelFile build the tree only when it writes.
    return modelFile.save ([this] { return toValueTree(); });
}

bool LiveModel::saveToFile (const File& target) const
{
    // Static write: the current file that save uses is not changed.
    return VDQ::ModelFile::write (toValueTree(), target);
}

//==============================================================================
void LiveModel::selectScene (int groupIndex, int sceneIndex, bool notify)
{
    if (! isValidGroup (groupIndex) || ! isValidScene (sceneIndex))
        return;

    const auto presetPath = getScenePresetPath (groupIndex, sceneIndex);

    // Checked before the "already selected" test, so a scene whose file has since gone cannot be
    // reselected.
    if (presetPath.isEmpty() || ! File (presetPath).existsAsFile())
        return;

    if (selectedGroup.load() == groupIndex && selectedScene.load() == sceneIndex)
        return;

    // Selecting also shows the scene's group, moving the live view to it.
    selectedGroup = groupIndex;
    shownGroup = groupIndex;
    selectedScene = sceneIndex;
    shownScene = sceneIndex;

    // With notify false the indices still move; callers restoring state use this to avoid
    // reloading presets.
    if (! notify)
        return;

    // In the order the listeners were added (JUCE's own call runs backwards). A listener may
    // remove itself or another one while being told: only those still registered are called.
    const auto snapshot = listeners.getListeners();

    for (auto* listener : snapshot)
        if (listeners.contains (listener))
            listener->sceneSelected (sceneIndex, groupIndex);
}

String LiveModel::getScenePresetPath (int groupIndex, int sceneIndex) const
{
    // The index checks use no shared state, so they run before the lock is taken.
    if (! isValidGroup (groupIndex) || ! isValidScene (sceneIndex))
        return {};

    const ScopedLock sl (lock);
    return groups[groupIndex]->scenes[sceneIndex]->presetPath;
}

void LiveModel::setScenePresetPath (int groupIndex, int sceneIndex, const String& presetPath)
{
    if (! isValidGroup (groupIndex) || ! isValidScene (sceneIndex))
        return;

    const ScopedLock sl (lock);
    groups[groupIndex]->scenes[sceneIndex]->presetPath = presetPath;
}

String LiveModel::getGroupDescription (int groupIndex) const
{
    if (! isValidGroup (groupIndex))
        return {};

    const ScopedLock sl (lock);
    return groups[groupIndex]->description;
}

void LiveModel::setGroupDescription (int groupIndex, const String& description)
{
    if (! isValidGroup (groupIndex))
        return;

    const ScopedLock sl (lock);
    groups[groupIndex]->description = description;
}

void LiveModel::clearAllScenes()
{
    const ScopedLock sl (lock);

    // The selected and shown indices are left as they are, so a selected scene may now name no
    // preset.
    for (auto* group : groups)
        for (auto* scene : group->scenes)
            scene->presetPath = {};
}

} // namespace juce
