#pragma once

#include "Fonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Pictures for a person to judge the art by, never embedded: a contact sheet of every file and
    mock-ups of the editor window with rough stand-ins for what the editor draws in code (knob
    arcs, labels, the speaker ring, list rows), at the window sizes a user can choose. */
namespace artgen::preview
{

/** Every generated file, at 1x ([0]) and 2x ([1]) where it is a bitmap. */
struct Art
{
    juce::Image mainFace[2], editPanel[2], presetBrowser[2], expandIcon[2], questionIcon[2];
    juce::String makerLogo, productLogo, previous, next, save, starEmpty, starFilled;
};

std::unique_ptr<juce::Drawable> parseSvg (const juce::String& svgText);

/** All files on one sheet: the bitmaps at their own size, the drawings magnified, the 2x
    bitmaps of the icons beside the 1x ones. */
juce::Image contactSheet (const Art& art, const Fonts& fonts);

/** The editor window in the expanded or compact view, drawn at a window scale (0.6 .. 1.0, or 2.0
    for a high-density display, which uses the 2x bitmaps). */
juce::Image mockWindow (const Art& art, const Fonts& fonts, bool expanded, float scale);

} // namespace artgen::preview
