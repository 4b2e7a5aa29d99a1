#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace VDQ
{

/**
    The finite number that leads a text, read as JUCE's String::getDoubleValue reads it (white
    space first, an optional sign, digits with a decimal point, an exponent; anything after the
    number is ignored), or nothing when the text does not start with a number, the number is
    not finite, or a double cannot hold it (1e400, 1e-400).

    JUCE's own reader gathers an exponent's digits in an int without a limit, so that a crafted
    "1e39000000000" in a host state or a preset overflows it. Numbers in text that a user, a
    host or a file hands over are read here instead. Any thread; allocates.
*/
std::optional<double> readNumber (const juce::String& text);

} // namespace VDQ
