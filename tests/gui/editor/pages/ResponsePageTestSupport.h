#pragma once

#include "framework/gui/VDQEQComponent.h"
#include "support/GuiTestDoubles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Shared by the tests of the filter and noise pages and of their curves.
namespace brolk::test
{

/** Sets a parameter to a real value (in its units) as a host's automation does. */
void setRealValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID, float value);

/** A parameter's real value. */
float realValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID);

/** The voice filter's stages for a filter type (0 LP12 ... 5 BP24), a cutoff and a resonance,
    designed by the stereo filter block itself at the display's rate, from the table of what
    each type is: LP12 one resonant low-pass stage, LP24 two equal ones, HP12 / HP24 the same as
    high-passes, BP12 one band-pass stage, BP24 two. */
std::vector<VDQEQComponent::Coefficients::Ptr> voiceFilterStages (int filterType, float cutoff, float resonance);

/** The summed magnitude of filter sections at a frequency, in dB, worked out in long double
    from their raw values. */
double sectionsDecibels (const std::vector<VDQEQComponent::Coefficients::Ptr>& sections, double frequency,
                         double sampleRate = VDQEQComponent::responseSampleRate);

/** A band's sections: A, and B when it has one. */
std::vector<VDQEQComponent::Coefficients::Ptr> sectionsOf (VDQEQComponent::Coefficients::Ptr sectionA,
                                                           VDQEQComponent::Coefficients::Ptr sectionB);

/** A mouse wheel turn over a component at a position. */
void turnWheel (juce::Component& component, juce::Point<float> position, float deltaY);

} // namespace brolk::test
