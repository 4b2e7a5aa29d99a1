#pragma once

#include "framework/core/VDQProcessorBase.h"

#include <vector>

namespace VDQ
{

/**
    Runs processing blocks in a fixed order over the same buffers: the "pre" blocks, then up to
    two single blocks, then the "post" blocks. The chain owns none of them.
*/
class ProcessingChain
{
public:
    // clang-format off
    void setEnabled (bool shouldBeEnabled) noexcept          { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept                          { return enabled; }

    void addPre (juce::VDQProcessorBase& block)              { pre.push_back (&block); }
    void addPost (juce::VDQProcessorBase& block)             { post.push_back (&block); }
    void setFirst (juce::VDQProcessorBase* block) noexcept   { first = block; }
    void setSecond (juce::VDQProcessorBase* block) noexcept  { second = block; }
    // clang-format on

    /** Everything, in order, when enabled. */
    void process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels);
    /** Only the pre blocks, when enabled. */
    void processPre (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels);
    /** Only the post blocks, when enabled. */
    void processPost (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels);

private:
    static void run (const std::vector<juce::VDQProcessorBase*>& blocks, float** input, float** output,
                     int numSamples, int numInputChannels, int numOutputChannels);

    bool enabled = true;
    std::vector<juce::VDQProcessorBase*> pre;
    juce::VDQProcessorBase* first = nullptr;
    juce::VDQProcessorBase* second = nullptr;
    std::vector<juce::VDQProcessorBase*> post;
};

} // namespace VDQ
