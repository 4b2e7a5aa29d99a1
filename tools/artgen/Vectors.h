#pragma once

#include "Fonts.h"

#include <juce_graphics/juce_graphics.h>

/** The drawings, written as SVG text. Text is converted to glyph outlines here, so the files
    need no font when the editor parses them. */
namespace artgen::vectors
{

/** SVG path data for a path: absolute M, L, Q, C and Z commands with at most three decimals. */
juce::String toPathData (const juce::Path& path);

/** The maker's wordmark, 85 x 14. */
juce::String makerWordmark (const Fonts& fonts);

/** The product's wordmark, 177 x 32. */
juce::String productWordmark (const Fonts& fonts);

/** A chevron of 9 x 15 in plain white (#FFFFFF), which the editor's buttons recolour. */
juce::String chevron (bool pointsLeft);

/** A white save (floppy disk) glyph of 15 x 15. */
juce::String saveIcon();

/** The favourites star of 15 x 15: an outline, or filled in the accent colour. */
juce::String star (bool filled);

/** The outline of a five-pointed star inside a 15 x 15 box. */
juce::Path starPath();

} // namespace artgen::vectors
