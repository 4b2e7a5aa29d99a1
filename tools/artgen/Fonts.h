#pragma once

#include <juce_graphics/juce_graphics.h>

namespace artgen
{

/** The product's two typefaces, read from the project's font folder. */
struct Fonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    /** Empty pointers when a file is missing or is not a font. */
    static Fonts load (const juce::File& folder)
    {
        const auto read = [&] (const char* name) -> juce::Typeface::Ptr {
            juce::MemoryBlock data;

            if (! folder.getChildFile (name).loadFileAsData (data) || data.isEmpty())
                return {};

            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        };

        return { read ("Montserrat-Regular.ttf"), read ("Montserrat-Bold.ttf") };
    }

    bool isValid() const { return regular != nullptr && bold != nullptr; }
};

} // namespace artgen
