#pragma once

#include "framework/gui/VDQEQComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Shared by the response display's tests: a display set up as the filter page sets its range,
// band settings, coefficient copies, and a recorder of every edit the display reports.
namespace brolk::test
{

/** The filter page's display: Q 0.707..3.5 in 0.01 steps, +-12 dB, 30 points per octave,
    10 Hz to 30 kHz, laid out at the page's 580 x 177. */
std::unique_ptr<VDQEQComponent> makeFilterDisplay (int width = 580, int height = 177);

/** A band's settings record. */
juce::FilterParameters bandSettings (int type, float frequency, float gain = 1.0f, float q = 0.707f);

/** A coefficient object of its own with the same values (the display keeps what it is given). */
VDQEQComponent::Coefficients::Ptr copyOf (const VDQEQComponent::Coefficients& coefficients);

/** The magnitude in dB of a biquad's (or any order's) coefficients at a frequency, worked out
    here in long double from the raw values, independently of JUCE's response functions. */
double magnitudeDecibels (const VDQEQComponent::Coefficients& coefficients, double frequency, double sampleRate);

/** The y of a path (flattened) where it crosses x; NaN when it does not. */
float pathYAt (const juce::Path& path, float x);

/** The level a y of the display's plot stands for, in dB, without clamping to the plot. */
float decibelsAtY (const VDQEQComponent& display, float y);

/** One reported edit. */
struct Edit
{
    std::string what;
    int band = -1;
    float value = 0.0f;
    bool flag = false;

    bool operator== (const Edit& other) const;
};

std::ostream& operator<< (std::ostream&, const Edit&);

/** Connects to every callback of a display and keeps what they report, in order. */
struct EditRecorder
{
    explicit EditRecorder (VDQEQComponent& display);

    /** The edits of one kind, in order. */
    std::vector<Edit> of (const std::string& what) const;

    /** The names of the reported edits, in order, leaving out hover positions. */
    std::vector<std::string> names() const;

    void clear() { edits.clear(); }

    std::vector<Edit> edits;
};

} // namespace brolk::test
