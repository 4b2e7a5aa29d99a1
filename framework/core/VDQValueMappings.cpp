/*
 * Implements the proportion-to-value mappings and the value-to-text formatting declared in the
 * header. Each toProportion solves its toValue formula for the proportion, and all text goes
 * through fixed, so the digits never depend on the user's locale.
 */
#include "VDQValueMappings.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace VDQ
{
namespace
{
double log15 (double x) noexcept
{
    // Change of base: ln x / ln 1.5.
    return std::log (x) / std::log (1.5);
}

juce::String fixed (double value, int decimals)
{
    std::ostringstream stream;
    // The classic locale keeps '.' as the decimal separator and adds no digit grouping, whatever
    // the global locale is.
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (decimals) << value;
    return stream.str();
}

/** A double's integer part as text. Truncating through a cast would be undefined for NaN,
        infinities and values beyond the integer range; -0 reads as 0. */
juce::String truncated (double value)
{
    // -0.7 truncates to -0.0; adding 0.0 gives +0.0, which prints "0".
    return fixed (std::trunc (value) + 0.0, 0);
}
}

double Log2ValueMapping::toValue (double p) const noexcept { return std::pow (2.0, (hi - lo) * p + lo); }
double Log2ValueMapping::toProportion (double v) const noexcept { return (std::log (v) / std::log (2.0) - lo) / (hi - lo); }

double LogValueMapping::toValue (double p) const noexcept
{
    return std::pow (1.5, (log15 (maximum) - log15 (minimum)) * p + log15 (minimum));
}

double LogValueMapping::toProportion (double v) const noexcept
{
    return (log15 (v) - log15 (minimum)) / (log15 (maximum) - log15 (minimum));
}

// clang-format off
double LinearValueMapping::toValue (double p) const noexcept       { return (maximum - minimum) * p + minimum; }
double LinearValueMapping::toProportion (double v) const noexcept  { return (v - minimum) / (maximum - minimum); }

// Adding 0.5 before floor rounds halves upwards: 2.5 gives 3, -2.5 gives -2.
double IntegerValueMapping::toValue (double p) const noexcept      { return std::floor ((maximum - minimum) * p + minimum + 0.5); }
// The inverse is the plain linear one, so it gives the proportion of the rounded integer, not the
// proportion that produced it.
double IntegerValueMapping::toProportion (double v) const noexcept { return (v - minimum) / (maximum - minimum); }
// clang-format on

juce::String valueToDecibelText (double value)
{
    const auto magnitude = std::abs (value);
    // The choice goes by magnitude: -0.5 gets 3 decimals, 12.34 gets 1.
    return fixed (value, magnitude < 1.0 ? 3 : magnitude < 10.0 ? 2
                                                                : 1)
           + " dB";
}

// clang-format off
juce::String valueToFixedText (double value)    { return fixed (value, 3); }
juce::String valueToHertzText (double value)    { return truncated (value) + " Hz"; }
juce::String valueToIntegerText (double value)  { return truncated (value); }
// clang-format on

} // namespace VDQ
