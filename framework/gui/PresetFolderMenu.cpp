#include "PresetFolderMenu.h"

#include "PresetOrdering.h"

void addPresetFolderToMenu (const juce::File& folder, juce::PopupMenu& menu, const juce::PresetManagerModel& model,
                            const std::function<void (juce::Array<juce::File>&)>& sort,
                            const std::function<void (const juce::File&, juce::PopupMenu&)>& addItem)
{
    auto children = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    sort (children);

    const auto current = model.getCurrentPresetFile();

    for (const auto& child : children)
    {
        if (child.isDirectory())
        {
            juce::PopupMenu subMenu;
            addPresetFolderToMenu (child, subMenu, model, sort, addItem);
            menu.addSubMenu (stripOrderPrefix (child.getFileName()), subMenu, true, nullptr, current.isAChildOf (child));
        }
        else if (model.isValidPresetFile (child))
        {
            addItem (child, menu);
        }
    }
}
