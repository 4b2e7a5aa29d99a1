/*
 * Table-driven checks of VDQ::readNumber, which takes the first finite number in a string after
 * leading spaces and one optional sign, ignores whatever follows, and returns nullopt when there
 * are no digits, the sign is doubled, or the value is NaN, infinite or beyond a double's range. An
 * exponent marker with no digits is dropped, so "3e" reads 3, while exponents too large for an int
 * in either direction are refused.
 */
#include "framework/core/VDQNumberText.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

namespace
{
struct NumberTextCase
{
    const char* name;
    const char* text;
    // nullopt where the text must be refused.
    std::optional<double> number;
};

class NumberText : public ::testing::TestWithParam<NumberTextCase>
{};
} // namespace

TEST_P (NumberText, ReadsTheLeadingFiniteNumber)
{
    // The text is printed on failure, since the row name alone does not show it.
    EXPECT_EQ (VDQ::readNumber (GetParam().text), GetParam().number) << GetParam().text;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, NumberText,
    ::testing::Values (
        NumberTextCase { "Integer", "440", 440.0 },
        NumberTextCase { "Negative", "-6", -6.0 },
        NumberTextCase { "WithAPlusSign", "+0.25", 0.25 },
        NumberTextCase { "WithoutALeadingDigit", ".5", 0.5 },
        NumberTextCase { "WithAnExponent", "2.5e3", 2500.0 },
        NumberTextCase { "WithSpacesAndAUnit", "  -12.5 dB", -12.5 },
        NumberTextCase { "AsJuceWritesIt", "0.7070000171661377", 0.7070000171661377 },
        NumberTextCase { "EndingInAnEmptyExponent", "3e", 3.0 },
        NumberTextCase { "TwoSigns", "+-1", std::nullopt },
        NumberTextCase { "NoDigits", "dB", std::nullopt },
        NumberTextCase { "Empty", "", std::nullopt },
        NumberTextCase { "NotANumber", "nan", std::nullopt },
        NumberTextCase { "Infinite", "-inf", std::nullopt },
        NumberTextCase { "BeyondADouble", "1e400", std::nullopt },
        NumberTextCase { "ExponentBeyondAnInt", "1e39000000000", std::nullopt },
        NumberTextCase { "NegativeExponentBeyondAnInt", "5e-39000000000", std::nullopt }),
    brolk::test::RowName());
// clang-format on
