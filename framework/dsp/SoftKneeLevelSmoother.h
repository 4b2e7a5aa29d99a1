#pragma once

#include <vector>

namespace VDQ
{

/**
    One-pole smoothing of a level (in dB) with coefficients looked up by level, different for
    rising and falling levels, and a soft floor: below the floor the result bends towards
    floor - 24 dB instead of following the level down.
*/
class SoftKneeLevelSmoother
{
public:
    /** Smooths level towards the previous result and applies the soft floor. */
    double process (double level, double floor) noexcept;

    // clang-format off
    void setPrevious (double value) noexcept                      { previous = value; }

    /** Table index per dB of level. */
    void setIndexScale (int scale) noexcept                       { indexScale = scale; }

    /** Coefficients by level index: 0 follows the level at once, towards 1 smooths more. */
    void setAttackTable (std::vector<double> coefficients)        { attackTable = std::move (coefficients); }
    void setReleaseTable (std::vector<double> coefficients)       { releaseTable = std::move (coefficients); }
    // clang-format on

private:
    static double lookUp (const std::vector<double>& table, int index) noexcept;

    double previous = 0.0;
    int indexScale = 1;
    std::vector<double> attackTable, releaseTable;
};

} // namespace VDQ
