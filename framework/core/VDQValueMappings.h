#pragma once

#include <juce_core/juce_core.h>

namespace VDQ
{

/**
    Mappings between a normalised proportion (0..1) and a parameter value, in double. Values
    outside a mapping's domain (0 or less for the logarithmic ones) give what the formula gives:
    infinities or NaN.
*/

/** 2^((hi - lo) p + lo): the bounds are base-2 exponents. */
struct Log2ValueMapping
{
    double lo, hi;

    double toValue (double proportion) const noexcept;
    double toProportion (double value) const noexcept;
};

/** Logarithmic between minimum and maximum (to base 1.5, which gives the same curve as any base). */
struct LogValueMapping
{
    double minimum, maximum;

    double toValue (double proportion) const noexcept;
    double toProportion (double value) const noexcept;
};

struct LinearValueMapping
{
    double minimum, maximum;

    double toValue (double proportion) const noexcept;
    double toProportion (double value) const noexcept;
};

/** Linear, rounded to the nearest integer (halves upwards). */
struct IntegerValueMapping
{
    double minimum, maximum;

    double toValue (double proportion) const noexcept;
    double toProportion (double value) const noexcept;
};

/** 3 decimals below 1 in magnitude, 2 below 10, else 1; then " dB" ("-0.500 dB", "12.3 dB"). */
juce::String valueToDecibelText (double value);

/** 3 decimals. */
juce::String valueToFixedText (double value);

/** Truncated towards zero, then " Hz" ("440 Hz" for 440.9). */
juce::String valueToHertzText (double value);

/** Truncated towards zero. */
juce::String valueToIntegerText (double value);

} // namespace VDQ
