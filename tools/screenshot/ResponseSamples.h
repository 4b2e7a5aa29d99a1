#pragma once

#include "LookSamples.h"

#include "framework/gui/VDQEQComponent.h"

#include <memory>
#include <vector>

namespace brolk::screenshot
{

/**
    The framework's response display at the filter page's size (580 x 177) in four states: a
    boosting bell, the voice filter's resonant LP24, a band-pass, and three bands with their
    total. Each has its node selected as if the mouse were over it (the Q knobs beside the
    nodes that have them, the frequency and gain texts), over a grid of frequencies and
    decibels. The curves are computed from the same coefficients the audio uses.
*/
class ResponseSamples : public SampleSheet
{
public:
    ResponseSamples();
    ~ResponseSamples() override;

    void paint (juce::Graphics&) override;

    /** The displays, in the order they are drawn (left to right, top to bottom). */
    const std::vector<std::unique_ptr<VDQEQComponent>>& getDisplays() const noexcept { return displays; }

private:
    VDQEQComponent& addDisplay (juce::Rectangle<int> bounds, const juce::String& text);

    std::vector<std::unique_ptr<VDQEQComponent>> displays;
};

} // namespace brolk::screenshot
