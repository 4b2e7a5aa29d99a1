#pragma once

#include <juce_core/juce_core.h>

namespace VDQ
{

/**
    Why a name that a user typed for a preset, a bank or an import target cannot be used as one
    entry of its folder, as a sentence for a warning; empty when it can. A usable name passes
    the preset model's own check (PresetManagerModel::isSafeFileName) and has no control
    characters either. Blanks alone are no name; the dialogs ask about what was typed
    without the blanks around it, which is also the name they use.

    Any thread.
*/
juce::String getFileNameProblem (const juce::String& name);

} // namespace VDQ
