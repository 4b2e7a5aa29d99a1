#pragma once

#include "framework/core/PresetManagerModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Fills a preset menu with a folder, walked once by walkPresetFolder (no link followed, the
    walk bounded): each sub-folder becomes a sub-menu named without its order prefix (ticked
    where it holds the current preset), and each preset file the model can load goes through
    addItem, in the order sort leaves the folder's entries in.
*/
void addPresetFolderToMenu (const juce::File& folder, juce::PopupMenu& menu, const juce::PresetManagerModel& model,
                            const std::function<void (juce::Array<juce::File>&)>& sort,
                            const std::function<void (const juce::File&, juce::PopupMenu&)>& addItem);
