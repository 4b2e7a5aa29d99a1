/*
 * Builds nested popup menus from one depth-first walk. A stack of sub-menus mirrors the folders
 * being walked, and each preset goes into the innermost open one. Each finished sub-menu is moved
 * into its parent, so a folder joins the menu only once its contents are complete.
 */
#include "PresetFolderMenu.h"

#include "PresetFolderWalk.h"
#include "PresetOrdering.h"

#include <vector>

void addPresetFolderToMenu (const juce::File& folder, juce::PopupMenu& menu, const juce::PresetManagerModel& model,
                            const std::function<void (juce::Array<juce::File>&)>& sort,
                            const std::function<void (const juce::File&, juce::PopupMenu&)>& addItem)
{
    const auto current = model.getCurrentPresetFile();

    // The sub-menus being filled, innermost last; each joins its parent once its folder is done.
    std::vector<juce::PopupMenu> open;
    const auto innermost = [&]() -> juce::PopupMenu& { return open.empty() ? menu : open.back(); };

    PresetFolderSteps steps;
    steps.sort = sort;
    steps.enterFolder = [&] (const juce::File&) { open.emplace_back(); };
    steps.leaveFolder = [&] (const juce::File& child) {
        auto subMenu = std::move (open.back());
        open.pop_back();
        // Ticked when the current preset lies anywhere below this folder, however deep.
        innermost().addSubMenu (stripOrderPrefix (child.getFileName()), subMenu, true, nullptr, current.isAChildOf (child));
    };
    steps.visitPreset = [&] (const juce::File& file) { addItem (file, innermost()); };

    walkPresetFolder (folder, model, steps);
}
