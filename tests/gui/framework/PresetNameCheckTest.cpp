/*
 * Tests VDQ::getFileNameProblem, the check a typed preset name goes through, against a table of
 * names and against PresetManagerModel::isSafeFileName. Each NameCase expects either no problem,
 * in which case the model must accept the name too, or a fragment that the returned message must
 * contain. A second test requires that every short awkward name the model refuses is refused here
 * as well, so on those names this check is never looser than the model.
 */
#include "framework/core/PresetManagerModel.h"
#include "framework/gui/PresetNameCheck.h"
#include "support/GuiTestSupport.h"

namespace
{
struct NameCase
{
    // Label used for the case's gtest name and printout; typed is the text under test.
    std::string name;
    juce::String typed;
    juce::String problem; // a part of the reason; empty for a usable name
};

// Prints only the label, so a failing case is reported by name and not by its raw, possibly
// unprintable, typed text.
std::ostream& operator<< (std::ostream& out, const NameCase& c) { return out << c.name; }

class TypedName : public ::testing::TestWithParam<NameCase>
{};
} // namespace

TEST_P (TypedName, IsRefusedWithItsReasonOrAcceptedAsTheModelAcceptsIt)
{
    const auto& c = GetParam();
    const auto problem = VDQ::getFileNameProblem (c.typed);

    if (c.problem.isEmpty())
    {
        EXPECT_TRUE (problem.isEmpty()) << problem;
        EXPECT_TRUE (juce::PresetManagerModel::isSafeFileName (c.typed)) << "usable here, usable for the model";
    }
    else
    {
        // Matching a fragment pins the key part of the message while leaving the rest of its
        // wording free.
        EXPECT_TRUE (problem.contains (c.problem)) << problem;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Names, TypedName,
    ::testing::Values (NameCase { "Plain", "Sub Boom", {} },
                       NameCase { "WithDashAndDigits", "808 - Halves", {} },
                       NameCase { "NonAscii", juce::String::fromUTF8 ("B\xc3\xa4sse"), {} },
                       NameCase { "InnerDots", "v1.2 final", {} },
                       NameCase { "Empty", "", "enter a name" },
                       NameCase { "OnlyBlanks", "   ", "enter a name" },
                       NameCase { "OnlyBlanksAndATab", " \t ", "enter a name" },
                       NameCase { "Dot", ".", "\".\"" },
                       NameCase { "DotDot", "..", "\"..\"" },
                       NameCase { "Slash", "User/Bank", "cannot contain" },
                       NameCase { "LeadingSlash", "/etc", "cannot contain" },
                       NameCase { "Backslash", "a\\b", "cannot contain" },
                       NameCase { "Question", "why?", "cannot contain" },
                       NameCase { "Hash", "#1", "cannot contain" },
                       NameCase { "Newline", "two\nlines", "control characters" },
                       NameCase { "Delete", juce::String::charToString (0x7f), "control characters" },
                       NameCase { "Tilde", "~home", "\"~\"" },
                       NameCase { "LongestAllowed", juce::String::repeatedString ("a", 128), {} },
                       NameCase { "TooLong", juce::String::repeatedString ("a", 129), "128" }),
    brolk::test::CaseName());
// clang-format on

TEST (FileNameCheck, EveryNameTheModelRefusesIsRefusedHereToo)
{
    // All one- and two-character names of a set of awkward characters.
    const juce::String characters ("a ./\\:~#@,;<>*^|?\"\t\x7f");
    // The 20 characters give 20 one-character and 400 two-character names, 420 in all, including
    // pairs of the same character twice.
    juce::StringArray names;

    for (auto first : characters)
    {
        names.add (juce::String::charToString (first));

        for (auto second : characters)
            names.add (juce::String::charToString (first) + juce::String::charToString (second));
    }

    for (const auto& name : names)
    {
        // Only one direction is checked: a name the model accepts may still be refused here.
        if (! juce::PresetManagerModel::isSafeFileName (name))
        {
            EXPECT_TRUE (VDQ::getFileNameProblem (name).isNotEmpty()) << name;
        }
    }
}
