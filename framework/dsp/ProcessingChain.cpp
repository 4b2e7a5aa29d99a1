/*
 * Calls each block's processBlock over the same buffers in list order, so every block works on
 * what the one before it left in the output. process runs pre, then first, then second, then post;
 * processPre and processPost let a caller run its own work between the two lists.
 */
#include "ProcessingChain.h"

namespace VDQ
{

void ProcessingChain::run (const std::vector<juce::VDQProcessorBase*>& blocks, float** input, float** output,
                           int numSamples, int numInputChannels, int numOutputChannels)
{
    // A block added twice runs twice in each call.
    for (auto* block : blocks)
        block->processBlock (input, output, numSamples, numInputChannels, numOutputChannels);
}

void ProcessingChain::process (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    // While disabled, no block runs and the buffers stay as they are.
    if (! enabled)
        return;

    run (pre, input, output, numSamples, numInputChannels, numOutputChannels);

    // A null slot is skipped, and first always runs before second.
    for (auto* block : { first, second })
        if (block != nullptr)
            block->processBlock (input, output, numSamples, numInputChannels, numOutputChannels);

    run (post, input, output, numSamples, numInputChannels, numOutputChannels);
}

void ProcessingChain::processPre (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    // Obeys the same enabled switch as process, so a caller that splits the chain sees it on or
    // off as a whole.
    if (enabled)
        run (pre, input, output, numSamples, numInputChannels, numOutputChannels);
}

void ProcessingChain::processPost (float** input, float** output, int numSamples, int numInputChannels, int numOutputChannels)
{
    if (enabled)
        run (post, input, output, numSamples, numInputChannels, numOutputChannels);
}

} // namespace VDQ
