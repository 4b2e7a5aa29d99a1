#include "VDQNumberText.h"

#include <charconv>
#include <cmath>

namespace VDQ
{

std::optional<double> readNumber (const juce::String& text)
{
    const auto utf8 = text.trimStart().toStdString();
    auto* begin = utf8.data();
    auto* const end = begin + utf8.size();

    // from_chars reads a minus sign but not a plus sign.
    if (begin != end && *begin == '+' && begin + 1 != end && *(begin + 1) != '-')
        ++begin;

    double value = 0.0;
    const auto result = std::from_chars (begin, end, value, std::chars_format::general);

    if (result.ec != std::errc() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

} // namespace VDQ
