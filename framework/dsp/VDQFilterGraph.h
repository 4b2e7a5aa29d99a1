#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace VDQ
{

/**
    A node of the framework's pull-model filter graph. Each numbered input port is connected to
    an output port of another node; a pull asks the connected nodes for the number of samples
    this node needs (the requested size scaled by input rate / output rate) before the node
    prepares and processes. A node that several others read from is processed once per pull:
    marking sets its processing flag, and its first pull clears it.

    Rates start at 1 (a graph that is never given rates runs 1:1), and a pull whose rate
    division would divide by zero does nothing. Single-threaded.
*/
class VDQBaseFilter
{
public:
    struct Connection
    {
        int outputPort = -1;
        VDQBaseFilter* source = nullptr;
    };

    virtual ~VDQBaseFilter() = default;

    /** Connects input port to outputPort of source; ports at or beyond the port count are ignored. */
    virtual void setInputPort (int port, VDQBaseFilter* source, int outputPort);

    /** How many output ports the node offers. */
    virtual void setOutputPortCount (int count) = 0;

    /** Resizes the connections (new ones unconnected) and the port flags (new ones clear). */
    virtual void setInputPortCount (int count);

    // clang-format off
    virtual void setInputSamplingRate (int rate)    { inputSamplingRate = rate; }
    virtual void setOutputSamplingRate (int rate)   { outputSamplingRate = rate; }
    // clang-format on

    /** Calls resetImpl. */
    virtual void reset();

    virtual int getOutputPortCount() const = 0;

    /** Pulls the connected nodes, then prepareProcess, prepareOutputs and processImpl, when the
        node is marked for this pull and size is not 0. */
    void pullInputs (int size);

    /** Marks this node and, first, every node upstream of it (once each). */
    void markUpstream();

    // clang-format off
    int getNumInputPorts() const noexcept               { return numInputPorts; }
    int getInputSamplingRate() const noexcept           { return inputSamplingRate; }
    int getOutputSamplingRate() const noexcept          { return outputSamplingRate; }
    const Connection& getConnection (int port) const    { return connections[(std::size_t) port]; }
    bool getPortFlag (int port) const                   { return portFlags[(std::size_t) port]; }
    bool isMarkedForProcessing() const noexcept         { return processingFlag; }
    int getLastProcessedSize() const noexcept           { return lastProcessedSize; }
    // clang-format on

protected:
    virtual void processImpl (int size) = 0;
    // clang-format off
    virtual void prepareProcess (int inputSize)         { (void) inputSize; }
    virtual void prepareOutputs (int size)              { (void) size; }
    virtual void resetImpl() {}
    // clang-format on

    /** size x numerator / denominator in unsigned 64-bit arithmetic; 0 when the denominator is 0
        (or anything is negative, which no rate or size can be). */
    static int scale (int size, int numerator, int denominator) noexcept;

    int numInputPorts = 0;
    int inputSamplingRate = 1;
    int outputSamplingRate = 1;
    std::vector<Connection> connections;
    std::vector<bool> portFlags;
    bool processingFlag = false;
    int lastProcessedSize = 0;
};

/**
    The sink that drives a graph: process (size) marks the listed nodes and everything upstream
    of them, then pulls each listed node with size x (its output rate) / (the sink's input rate).
*/
class PipelineGlobalSinkFilter : public VDQBaseFilter
{
public:
    /** Adds a node to pull; null is ignored. */
    void addNode (VDQBaseFilter* node);
    const std::vector<VDQBaseFilter*>& getNodes() const noexcept { return nodes; }

    // clang-format off
    void process (int size)                             { processImpl (size); }

    void setInputPort (int, VDQBaseFilter*, int) override {}
    void setOutputPortCount (int) override {}
    int getOutputPortCount() const override             { return 0; }
    // clang-format on

protected:
    void processImpl (int size) override;
    void prepareProcess (int) override {}
    void prepareOutputs (int) override {}

private:
    std::vector<VDQBaseFilter*> nodes;
};

} // namespace VDQ
