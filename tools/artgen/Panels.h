#pragma once

#include <juce_graphics/juce_graphics.h>

/** The three panel backgrounds. Each is drawn in design pixels at any scale (1 for the normal
    picture, 2 for the sharp one of high-density displays), so both come from the same drawing. */
namespace artgen::panels
{

/** The main face, 905 x 700. The editor places it at x -5 in the compact view and over the right
    edge of the preset browser in the expanded view, so its left 5 columns are left transparent;
    its bottom 5 rows cover the top of the edit panel. */
juce::Image drawMainFace (float scale);

/** The edit panel, 1200 x 300 with alpha. Its top 5 rows lie under the main face and the browser. */
juce::Image drawEditPanel (float scale);

/** The preset browser, 300 x 700. Its right 5 columns lie under the main face's transparent edge. */
juce::Image drawPresetBrowser (float scale);

} // namespace artgen::panels
