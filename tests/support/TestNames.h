#pragma once

#include <gtest/gtest.h>

#include <string>

// Names for the rows of parameterised tests. gtest would otherwise number the rows and print
// their bytes, which change between builds; a row's name reads in the test list and in ctest,
// and stays the same from build to build, so a filter or `ctest --rerun-failed` finds it again.
namespace brolk::test
{

/** The text as a test name: letters and digits stay; a space, '-' or '_' starts a new word
    (capitalised); every other character is spelled out ("a/b" -> "ASlashB", "" -> "Empty"). */
std::string spelledOut (const std::string& text);

/** A number as a test name: 37.5 -> "37_5", -12 -> "Minus12", 1e-06 -> "1eMinus06", NaN -> "NaN". */
std::string numberName (double value);

/** The name generator of a table whose rows carry a `name`. */
struct RowName
{
    template <typename Row>
    std::string operator() (const ::testing::TestParamInfo<Row>& row) const
    {
        return std::string (row.param.name);
    }
};

/** The name generator of a table of texts: each row is named after its text, spelled out. */
struct TextName
{
    template <typename Text>
    std::string operator() (const ::testing::TestParamInfo<Text>& row) const
    {
        return spelledOut (std::string (row.param));
    }
};

} // namespace brolk::test
