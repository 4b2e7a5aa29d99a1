#include "WidthProcessor_V2.h"

namespace halvorand
{

WidthProcessor_V2::WidthProcessor_V2() = default;

WidthProcessor_V2::~WidthProcessor_V2() = default;

void WidthProcessor_V2::prepare (const juce::dsp::ProcessSpec& spec)
{
    juce::VDQProcessorBase::prepare (spec);
    stereoizer.prepare (spec);
}

void WidthProcessor_V2::reset()
{
    juce::VDQProcessorBase::reset();
    stereoizer.reset();
}

void WidthProcessor_V2::process (float**, float**, int, int, int)
{
    // Blocks run in place: leaving the output untouched passes the signal through.
}

} // namespace halvorand
