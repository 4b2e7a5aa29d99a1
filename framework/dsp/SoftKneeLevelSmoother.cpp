#include "SoftKneeLevelSmoother.h"

#include <algorithm>

namespace VDQ
{

double SoftKneeLevelSmoother::lookUp (const std::vector<double>& table, int index) noexcept
{
    return index >= 0 && index < (int) table.size() ? table[(size_t) index] : 0.0;
}

double SoftKneeLevelSmoother::process (double level, double floor) noexcept
{
    const auto longest = (int) std::max (attackTable.size(), releaseTable.size());
    // Clamped before the conversion, so any level (or NaN, which gives 0) names a table entry.
    const auto scaled = (double) indexScale * level;
    const auto index = scaled > 0.0 ? (int) std::min (scaled, (double) std::max (0, longest - 1)) : 0;
    const auto coefficient = level > previous ? lookUp (attackTable, index) : lookUp (releaseTable, index);

    previous = (1.0 - coefficient) * level + coefficient * previous;

    if (previous >= floor)
        return previous;

    // Approaches floor - 24 as the level keeps falling.
    return floor - (24.0 - 24.0 / ((floor - previous) / 24.0 + 1.0));
}

} // namespace VDQ
