#include "VDQFilterGraph.h"

#include <cstdint>

namespace VDQ
{

void VDQBaseFilter::setInputPort (int port, VDQBaseFilter* source, int outputPort)
{
    if (port >= 0 && port < numInputPorts)
        connections[(std::size_t) port] = { outputPort, source };
}

void VDQBaseFilter::setInputPortCount (int count)
{
    numInputPorts = count > 0 ? count : 0;
    connections.resize ((std::size_t) numInputPorts);
    portFlags.resize ((std::size_t) numInputPorts, false);
}

void VDQBaseFilter::reset()
{
    resetImpl();
}

int VDQBaseFilter::scale (int size, int numerator, int denominator) noexcept
{
    if (denominator <= 0 || numerator < 0 || size < 0)
        return 0;

    return (int) ((std::uint64_t) size * (std::uint64_t) numerator / (std::uint64_t) denominator);
}

void VDQBaseFilter::pullInputs (int size)
{
    if (size == 0 || ! processingFlag || outputSamplingRate == 0)
        return;

    // Cleared before the inputs are pulled, so that a loop in the graph ends here instead of
    // pulling round it for ever; a node shared by several others still runs once.
    processingFlag = false;

    const auto inputSize = scale (size, inputSamplingRate, outputSamplingRate);

    for (const auto& connection : connections)
        if (connection.source != nullptr)
            connection.source->pullInputs (inputSize);

    prepareProcess (inputSize);
    prepareOutputs (size);
    processImpl (size);
    lastProcessedSize = size;
}

void VDQBaseFilter::markUpstream()
{
    if (processingFlag)
        return;

    // Set first, so that a loop in the graph is marked once instead of recursing for ever.
    processingFlag = true;

    for (const auto& connection : connections)
        if (connection.source != nullptr)
            connection.source->markUpstream();
}

//==============================================================================
void PipelineGlobalSinkFilter::addNode (VDQBaseFilter* node)
{
    if (node != nullptr)
        nodes.push_back (node);
}

void PipelineGlobalSinkFilter::processImpl (int size)
{
    if (inputSamplingRate == 0)
        return;

    for (auto* node : nodes)
        node->markUpstream();

    for (auto* node : nodes)
        node->pullInputs (scale (size, node->getOutputSamplingRate(), inputSamplingRate));
}

} // namespace VDQ
