/*
 * Table tests for the functions that format a value as text and for the mappings between a
 * proportion in 0..1 and a parameter value. Each ValueText row pairs a formatter with a value and
 * its expected text. mappingCase wraps any mapping type's toValue and toProportion in
 * std::function, so mappings of different types share one table that checks both directions, and
 * one more test pins down how the integer mapping rounds.
 */
#include "framework/core/VDQValueMappings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
struct TextCase
{
    const char* name;
    // A plain function pointer, so each row names one of the free formatting functions.
    juce::String (*format) (double);
    double value;
    const char* text;
};

// Lets gtest print a failing row by its name instead of its raw bytes.
std::ostream& operator<< (std::ostream& out, const TextCase& c) { return out << c.name; }

class ValueText : public ::testing::TestWithParam<TextCase>
{};
} // namespace

TEST_P (ValueText, ReadsAsWritten)
{
    // The decimals follow the magnitude before rounding: -9.999 is below ten, so it gets two
    // decimals and reads -10.00. Integers truncate towards zero, so -0.5 reads 0 with no minus
    // sign.
    EXPECT_EQ (GetParam().format (GetParam().value), juce::String (GetParam().text));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, ValueText,
    ::testing::Values (
        TextCase { "DecibelsBelowOneHaveThreeDecimals", VDQ::valueToDecibelText, -0.5, "-0.500 dB" },
        TextCase { "DecibelsBelowTenHaveTwoDecimals", VDQ::valueToDecibelText, 3.14159, "3.14 dB" },
        TextCase { "DecibelsJustBelowTenRoundUpWithTwoDecimals", VDQ::valueToDecibelText, -9.999, "-10.00 dB" },
        TextCase { "DecibelsFromTenHaveOneDecimal", VDQ::valueToDecibelText, 12.34, "12.3 dB" },
        TextCase { "ZeroDecibels", VDQ::valueToDecibelText, 0.0, "0.000 dB" },
        TextCase { "FixedHasThreeDecimals", VDQ::valueToFixedText, 0.70710678, "0.707" },
        TextCase { "FixedOfALargeValue", VDQ::valueToFixedText, 1234.5, "1234.500" },
        TextCase { "HertzAreTruncated", VDQ::valueToHertzText, 440.9, "440 Hz" },
        TextCase { "HertzOfTwentyKilohertz", VDQ::valueToHertzText, 20000.0, "20000 Hz" },
        TextCase { "IntegersAreTruncated", VDQ::valueToIntegerText, 7.99, "7" },
        TextCase { "NegativeIntegersAreTruncatedTowardsZero", VDQ::valueToIntegerText, -2.7, "-2" },
        TextCase { "AFractionBelowZeroReadsZero", VDQ::valueToIntegerText, -0.5, "0" },
        TextCase { "ABeyondTheIntegerRangeIsStillText", VDQ::valueToIntegerText, 1.0e12, "1000000000000" }),
    [] (const ::testing::TestParamInfo<TextCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (ValueTextOfNotANumber, IsTextAndNoCrash)
{
    // NaN and infinity only have to yield some text; its exact form is not fixed here.
    EXPECT_TRUE (VDQ::valueToHertzText (std::numeric_limits<double>::quiet_NaN()).endsWith (" Hz"));
    EXPECT_TRUE (VDQ::valueToIntegerText (std::numeric_limits<double>::infinity()).isNotEmpty());
}

//==============================================================================
namespace
{
struct MappingCase
{
    const char* name;
    std::function<double (double)> toValue;
    std::function<double (double)> toProportion;
    double proportion;
    double value;
};

std::ostream& operator<< (std::ostream& out, const MappingCase& c) { return out << c.name; }

class ValueMapping : public ::testing::TestWithParam<MappingCase>
{};

template <typename Mapping>
MappingCase mappingCase (const char* name, Mapping m, double proportion, double value)
{
    // Each lambda holds its own copy of the mapping, so the row stays usable after the temporary
    // argument is gone.
    return { name, [m] (double p) { return m.toValue (p); }, [m] (double v) { return m.toProportion (v); }, proportion, value };
}
} // namespace

// Worked rows: Log2 with exponents 4 and 14 at 0.5 gives 2^(4 + 0.5 * 10) = 512; Log from 20 to
// 20000 at 0.5 gives the geometric mean, about 632.5; Linear from -60 to 12 at 0.25 gives -60 +
// 0.25 * 72 = -42; Integer from -3 to 5 at 0.5 gives 1.
TEST_P (ValueMapping, MapsBothWays)
{
    const auto& c = GetParam();
    // The value tolerance grows with the value, about 1.6e-8 for 16384, while near zero the
    // absolute 1e-12 remains; proportions stay in 0..1, so an absolute bound suffices.
    EXPECT_NEAR (c.toValue (c.proportion), c.value, std::abs (c.value) * 1.0e-12 + 1.0e-12);
    EXPECT_NEAR (c.toProportion (c.value), c.proportion, 1.0e-12);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, ValueMapping,
    ::testing::Values (
        mappingCase ("Log2Middle", VDQ::Log2ValueMapping { 4.0, 14.0 }, 0.5, 512.0),
        mappingCase ("Log2Bottom", VDQ::Log2ValueMapping { 4.0, 14.0 }, 0.0, 16.0),
        mappingCase ("Log2Top", VDQ::Log2ValueMapping { 4.0, 14.0 }, 1.0, 16384.0),
        mappingCase ("LogGeometricMiddle", VDQ::LogValueMapping { 20.0, 20000.0 }, 0.5, std::sqrt (20.0 * 20000.0)),
        mappingCase ("LogBottom", VDQ::LogValueMapping { 20.0, 20000.0 }, 0.0, 20.0),
        mappingCase ("LogTop", VDQ::LogValueMapping { 20.0, 20000.0 }, 1.0, 20000.0),
        mappingCase ("LinearQuarter", VDQ::LinearValueMapping { -60.0, 12.0 }, 0.25, -42.0),
        mappingCase ("IntegerRoundsDown", VDQ::IntegerValueMapping { 0.0, 10.0 }, 0.4, 4.0),
        mappingCase ("IntegerAtAnInteger", VDQ::IntegerValueMapping { -3.0, 5.0 }, 0.5, 1.0)),
    [] (const ::testing::TestParamInfo<MappingCase>& row) { return std::string (row.param.name); });
// clang-format on

TEST (IntegerValueMapping, RoundsHalvesUpwards)
{
    // Over 0 to 10, 0.44 gives 4.4 and becomes 4, while 0.45 gives 4.5 and becomes 5, so halves
    // round upwards; both ends map exactly.
    const VDQ::IntegerValueMapping mapping { 0.0, 10.0 };
    EXPECT_EQ (mapping.toValue (0.44), 4.0);
    EXPECT_EQ (mapping.toValue (0.45), 5.0);
    EXPECT_EQ (mapping.toValue (0.0), 0.0);
    EXPECT_EQ (mapping.toValue (1.0), 10.0);
}
