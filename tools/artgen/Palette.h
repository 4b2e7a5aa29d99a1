#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product's colours, as the editor's looks use them. */
namespace artgen::palette
{
// clang-format off
inline const juce::Colour background0 { 0xff232429 };   // darkest panel
inline const juce::Colour background1 { 0xff2b2d34 };
inline const juce::Colour background2 { 0xff32343b };   // arc tracks, scroll tracks
inline const juce::Colour outline { 0xff484a54 };
inline const juce::Colour grey { 0xff6a6d78 };          // knob labels
inline const juce::Colour greyLight { 0xff777b80 };     // list text
inline const juce::Colour lightText { 0xffdbdcde };
inline const juce::Colour accent { 0xffff8080 };
inline const juce::Colour glowRed { 0xffff0000 };
inline const juce::Colour chassis { 0xff000000 };       // what the editor's root paints between the panels
} // namespace artgen::palette
// clang-format on
