#pragma once

// What the response display's sources and its Q knob share. Only those sources include this.

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace VDQ::EQDisplay
{

inline const juce::Colour disabledColour { 0xff808080 };

inline float decibelsOf (float gain)
{
    // Gains at or below -100 dB count as -100 dB; the upper limit only keeps an infinite
    // magnitude (a broken design) off the path, which must stay finite to be drawn.
    const auto db = gain > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (gain)) : -100.0f;
    return std::min (db, 200.0f);
}

} // namespace VDQ::EQDisplay
