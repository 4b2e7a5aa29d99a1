#pragma once

#include "framework/core/PresetManagerModel.h"

#include <functional>

/**
    What a walk of a preset folder does at each step. Only visitPreset is required.

    sort puts each folder's entries in the order in which they are met (the menus' and the
    browser's order); enterFolder and leaveFolder bracket the walk of a sub-folder, which comes
    at its place among the entries (depth first); visitPreset gets every file that the model
    can load as a preset.
*/
struct PresetFolderSteps
{
    std::function<void (juce::Array<juce::File>&)> sort;
    std::function<void (const juce::File& folder)> enterFolder;
    std::function<void (const juce::File& folder)> leaveFolder;
    std::function<void (const juce::File& preset)> visitPreset;
};

/** How much a walk looked at: the entries listed from its folders (files, folders and links
    alike), and whether it stopped at its bound before the end. */
struct PresetFolderWalkCount
{
    int entries = 0;
    bool cutShort = false;
};

/**
    Walks a preset folder once: the walk that the preset menus and the preset browser share.

    The preset folders are shared by every local user, so a folder may hold whatever another
    user put there. The walk follows no symbolic link below the folder it starts from: a link
    that stays inside leads to what the walk meets anyway (each real preset is listed once), a
    link out of it leads where a preset list has no business (a system folder costs seconds),
    and a link back up the tree never ends. It enters folders at most maximumDepth levels
    below the start and lists at most maximumEntries entries in all, so that even a huge tree
    is walked promptly; what lies beyond the bound is left out. The starting folder itself may
    be a link (an installer may put the factory folder on another disk).

    A folder that does not exist gives nothing. Any thread (it reads the file system and the
    preset files).
*/
PresetFolderWalkCount walkPresetFolder (const juce::File& folder, const juce::PresetManagerModel& model, const PresetFolderSteps& steps);

namespace PresetFolderWalkLimits
{
/** Preset trees are a few levels deep; anything deeper is not a preset collection. */
constexpr int maximumDepth = 8;

/** Far more than any menu can show, and little enough to list in a moment. */
constexpr int maximumEntries = 10000;
} // namespace PresetFolderWalkLimits
