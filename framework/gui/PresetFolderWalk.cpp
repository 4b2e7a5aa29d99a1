/*
 * Walks a preset folder depth first with one Walk object whose count is shared by every level, so
 * both bounds hold for the whole tree and not per folder. listEntries lists a folder, counting
 * each entry against the bound (links included) and dropping links. walk sorts the list, recurses
 * into folders above the depth bound and hands files that the model accepts to visitPreset.
 */
#include "PresetFolderWalk.h"

namespace
{
class Walk
{
public:
    Walk (const juce::PresetManagerModel& modelToAsk, const PresetFolderSteps& stepsToTake) : model (modelToAsk), steps (stepsToTake) {}

    void walk (const juce::File& folder, int depth)
    {
        auto children = listEntries (folder);

        if (steps.sort != nullptr)
            steps.sort (children);

        for (const auto& child : children)
        {
            if (child.isDirectory())
            {
                // The start folder is depth 0, so with maximumDepth 8 folders down to 8 levels
                // below it are entered. Sub-folders of a folder at depth 8 are skipped without
                // being bracketed, while its preset files are still visited.
                if (depth >= PresetFolderWalkLimits::maximumDepth)
                {
                    count.cutShort = true;
                    continue;
                }

                if (steps.enterFolder != nullptr)
                    steps.enterFolder (child);

                walk (child, depth + 1);

                if (steps.leaveFolder != nullptr)
                    steps.leaveFolder (child);
            }
            else if (model.isValidPresetFile (child))
            {
                // Called without a check: it is the one required step.
                steps.visitPreset (child);
            }
        }
    }

    PresetFolderWalkCount count;

private:
    /** The folder's entries that are no links, as far as the bound allows. */
    juce::Array<juce::File> listEntries (const juce::File& folder)
    {
        juce::Array<juce::File> entries;

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            // Because the count is shared, once the bound is reached every later listing also
            // stops at its first entry.
            if (count.entries >= PresetFolderWalkLimits::maximumEntries)
            {
                count.cutShort = true;
                break;
            }

            ++count.entries;
            const auto file = entry.getFile();

            // Links are counted but never listed, so they still use up a share of the bound.
            if (! file.isSymbolicLink())
                entries.add (file);
        }

        return entries;
    }

    const juce::PresetManagerModel& model;
    const PresetFolderSteps& steps;
};
} // namespace

PresetFolderWalkCount walkPresetFolder (const juce::File& folder, const juce::PresetManagerModel& model, const PresetFolderSteps& steps)
{
    Walk walk (model, steps);

    // A start folder that is itself a link to a folder passes this test and is walked; only links
    // below it are dropped.
    if (folder.isDirectory())
        walk.walk (folder, 0);

    return walk.count;
}
