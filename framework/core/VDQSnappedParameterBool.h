#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace VDQ
{

/**
    JUCE's switch parameter, reporting its value as one of its two legal steps.

    juce::AudioParameterBool keeps whatever raw value a host sends (0.47 means Off, but reads
    back as 0.47), and the parameter tree skips a restore whose meaning does not change, so a
    host that compares values after restoring a state sees something other than it saved.
    Here getValue() gives 0 or 1, as get() decides; everything else is JUCE's.
*/
class SnappedParameterBool : public juce::AudioParameterBool
{
public:
    using juce::AudioParameterBool::AudioParameterBool;

    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

} // namespace VDQ
