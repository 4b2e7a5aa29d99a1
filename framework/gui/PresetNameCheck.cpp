#include "PresetNameCheck.h"

namespace VDQ
{

juce::String getFileNameProblem (const juce::String& name)
{
    // The characters that juce::File::createLegalFileName removes.
    static const juce::String illegal ("\"#@,;:<>*^|?\\/");

    // Blanks alone make no name: saved, they would be a blank entry of every menu.
    if (name.trim().isEmpty())
        return "Please enter a name.";

    if (name == "." || name == "..")
        return "A name cannot be \".\" or \"..\".";

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return "A name cannot contain control characters.";

    if (name.containsAnyOf (illegal))
        return "A name cannot contain any of these characters: \" # @ , ; : < > * ^ | ? \\ /";

    if (juce::File::isAbsolutePath (name))
        return "A name cannot begin with \"~\".";

    if (juce::File::createLegalFileName (name) != name)
        return "A name can be at most 128 characters long.";

    return {};
}

} // namespace VDQ
