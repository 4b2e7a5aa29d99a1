#include "TestNames.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>

namespace brolk::test
{

std::string spelledOut (const std::string& text)
{
    static const std::map<char, const char*> words {
        // clang-format off
        { '.', "Dot" },         { '/', "Slash" },   { '\\', "Backslash" }, { '~', "Tilde" },
        { ':', "Colon" },       { '?', "Question" }, { '*', "Star" },      { '|', "Bar" },
        { '<', "Less" },        { '>', "Greater" }, { '"', "Quote" },      { '\'', "Apostrophe" },
        { '+', "Plus" },        { '%', "Percent" }, { '&', "And" },        { '#', "Hash" },
        // clang-format on
    };

    if (text.empty())
        return "Empty";

    std::string name;
    bool newWord = true;

    for (const auto c : text)
    {
        const auto u = (unsigned char) c;

        if (std::isalnum (u))
        {
            name += newWord ? (char) std::toupper (u) : c;
            newWord = false;
        }
        else if (c == ' ' || c == '-' || c == '_')
        {
            newWord = true;
        }
        else
        {
            const auto word = words.find (c);
            name += word != words.end() ? word->second : "Char" + std::to_string ((int) u);
            newWord = true;
        }
    }

    return name.empty() ? "Blank" : name;
}

std::string numberName (double value)
{
    if (std::isnan (value))
        return "NaN";

    if (std::isinf (value))
        return value < 0.0 ? "MinusInfinity" : "Infinity";

    // Six significant digits, as the rows are written: 0.01f reads "0_01", 1.0e30f "1e30".
    char text[64];
    std::snprintf (text, sizeof (text), "%g", std::abs (value));

    std::string name = value < 0.0 ? "Minus" : "";

    for (const auto* c = text; *c != 0; ++c)
    {
        if (*c == '.')
            name += '_';
        else if (*c == '-')
            name += "Minus";
        else if (*c != '+')
            name += *c;
    }

    return name;
}

} // namespace brolk::test
