/*
 * Tests the pull-based filter graph by logging every call it makes. Each RecordingNode appends its
 * prepare, outputs, process and reset calls to one log that all nodes in a test share, so a test
 * can compare the exact order and sizes of those calls. A PipelineGlobalSinkFilter holds nodes
 * given to addNode, and process(size) pulls them through their input ports. The tests check that a
 * node runs once per pull and before its readers. They also check that sizes scale with sampling
 * rates, that a zero rate or size stops the pull, that a loop ends, and how ports behave at their
 * edges.
 */
#include "framework/dsp/VDQFilterGraph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
/** A node that records, in a log shared by the graph, what it was asked to do. */
class RecordingNode : public VDQ::VDQBaseFilter
{
public:
    // The log is held by reference, so it must outlive the node. Because every node in a test
    // writes into the same vector, the log records a single order for the whole graph.
    RecordingNode (std::string nodeName, std::vector<std::string>& sharedLog, int inputPorts = 1)
        : name (std::move (nodeName)), log (sharedLog)
    {
        // The input port count creates the connection slots. A fresh slot has a null source,
        // output port -1 and a false flag, as the port test checks.
        setInputPortCount (inputPorts);
    }

    // The output side is fixed at one port, and requests to change it are ignored, so only input
    // ports vary in these tests.
    void setOutputPortCount (int) override {}
    int getOutputPortCount() const override { return 1; }

    std::string name;
    std::vector<std::string>& log;

protected:
    // clang-format off
    void prepareProcess (int inputSize) override { log.push_back (name + " prepare " + std::to_string (inputSize)); }
    // This logs its own size because, on a node that changes rate, it differs from the prepare
    // size. The decimator test logs prepare 200 but outputs 100.
    void prepareOutputs (int size) override      { log.push_back (name + " outputs " + std::to_string (size)); }
    void processImpl (int size) override         { log.push_back (name + " process " + std::to_string (size)); }
    void resetImpl() override                    { log.push_back (name + " reset"); }
    // clang-format on
};

using Log = std::vector<std::string>;
} // namespace

// The graph is a diamond: source feeds left and right, and both feed mix. Source is read twice but
// must log its three calls once. Each node logs prepare, outputs and process in that order.
TEST (FilterGraph, ASharedNodeIsProcessedOncePerPullBeforeTheNodesThatReadIt)
{
    Log log;
    RecordingNode source ("source", log), left ("left", log), right ("right", log), mix ("mix", log, 2);
    left.setInputPort (0, &source, 0);
    right.setInputPort (0, &source, 0);
    mix.setInputPort (0, &left, 0);
    mix.setInputPort (1, &right, 0);

    VDQ::PipelineGlobalSinkFilter sink;
    sink.addNode (&mix);
    sink.process (64);

    EXPECT_EQ (log, (Log { "source prepare 64", "source outputs 64", "source process 64",
                           "left prepare 64", "left outputs 64", "left process 64",
                           "right prepare 64", "right outputs 64", "right process 64",
                           "mix prepare 64", "mix outputs 64", "mix process 64" }));
    // A finished pull clears a node's processing mark, so every pull must mark the graph again
    // from the sink.
    EXPECT_FALSE (source.isMarkedForProcessing());

    log.clear();
    // A second pull with a new size still runs the shared node exactly once, and mix records 32 as
    // the size it last processed.
    sink.process (32);
    EXPECT_EQ (std::count (log.begin(), log.end(), "source process 32"), 1);
    EXPECT_EQ (mix.getLastProcessedSize(), 32);
}

TEST (FilterGraph, EachNodeAsksItsInputsForItsSizeScaledByItsRates)
{
    // A 2:1 decimator reads twice as many samples as it gives; the sink runs at 48 kHz and
    // pulls a node that gives 96 kHz with twice its size.
    Log log;
    RecordingNode source ("source", log), decimator ("decimator", log), upsampled ("upsampled", log);
    decimator.setInputPort (0, &source, 0);
    decimator.setInputSamplingRate (96000);
    decimator.setOutputSamplingRate (48000);
    upsampled.setInputSamplingRate (96000);
    upsampled.setOutputSamplingRate (96000);

    VDQ::PipelineGlobalSinkFilter sink;
    sink.setInputSamplingRate (48000);
    sink.addNode (&decimator);
    sink.addNode (&upsampled);

    sink.process (100);

    // Worked numbers: the sink asks for 100 at 48 kHz. The decimator gives 48 kHz, so it outputs
    // 100 and reads 100 × 96000 / 48000 = 200 from source. The upsampled node gives 96 kHz, so it
    // is asked for 200 and, with an equal input rate, reads 200.
    EXPECT_EQ (log, (Log { "source prepare 200", "source outputs 200", "source process 200",
                           "decimator prepare 200", "decimator outputs 100", "decimator process 100",
                           "upsampled prepare 200", "upsampled outputs 200", "upsampled process 200" }));
}

// Both rates default to 1, so a pull between equal rates keeps its size. A zero on either side of
// the scaling must end the pull with nothing logged.
TEST (FilterGraph, RatesStartAtOneAndAZeroRateStopsThePullInsteadOfDividingByIt)
{
    Log log;
    RecordingNode node ("node", log);
    EXPECT_EQ (node.getInputSamplingRate(), 1);
    EXPECT_EQ (node.getOutputSamplingRate(), 1);

    VDQ::PipelineGlobalSinkFilter sink;
    sink.addNode (&node);
    sink.process (16);
    EXPECT_EQ (log.back(), "node process 16");

    log.clear();
    // An output rate of 0 would be a divisor in the size scaling, and the pull logs no call at all
    // instead.
    node.setOutputSamplingRate (0);
    sink.process (16);
    EXPECT_TRUE (log.empty());

    node.setOutputSamplingRate (1);
    sink.setInputSamplingRate (0);
    // The node is marked by hand, so the empty log can come only from the sink's zero input rate
    // and not from a missing mark.
    node.markUpstream();
    sink.process (16);
    EXPECT_TRUE (log.empty());
}

TEST (FilterGraph, APullOfNothingOrOfAnUnmarkedNodeDoesNothing)
{
    Log log;
    RecordingNode source ("source", log), node ("node", log);
    node.setInputPort (0, &source, 0);

    // Nothing has been marked yet, so pulling the inputs reaches no node.
    node.pullInputs (64);
    EXPECT_TRUE (log.empty());

    node.markUpstream();
    EXPECT_TRUE (source.isMarkedForProcessing());
    // A size of 0 logs nothing but leaves the marks in place: the following pull of 8 still
    // produces six entries.
    node.pullInputs (0);
    EXPECT_TRUE (log.empty());

    node.pullInputs (8);
    EXPECT_EQ (log.size(), 6u);
}

TEST (FilterGraph, PortsBeyondTheCountAreIgnoredAndNewPortsStartUnconnected)
{
    Log log;
    RecordingNode source ("source", log), node ("node", log, 2);

    // Indices outside [0, count) are dropped. With two ports, both 2 and -1 leave every slot
    // unconnected.
    node.setInputPort (2, &source, 0);
    node.setInputPort (-1, &source, 0);
    EXPECT_EQ (node.getConnection (0).source, nullptr);
    EXPECT_EQ (node.getConnection (1).source, nullptr);

    // The output port number is stored as given.
    node.setInputPort (1, &source, 3);
    EXPECT_EQ (node.getConnection (1).source, &source);
    EXPECT_EQ (node.getConnection (1).outputPort, 3);

    // Growing the count keeps existing connections and adds unconnected ports.
    node.setInputPortCount (4);
    EXPECT_EQ (node.getNumInputPorts(), 4);
    EXPECT_EQ (node.getConnection (1).source, &source);
    EXPECT_EQ (node.getConnection (3).source, nullptr);
    EXPECT_EQ (node.getConnection (3).outputPort, -1);
    EXPECT_FALSE (node.getPortFlag (3));

    // The only hook reset reaches is resetImpl, logged once.
    node.reset();
    EXPECT_EQ (log, Log { "node reset" });
}

// Here a reads b and b reads a, so a naive pull from a would reach a again through b. The expected
// log has each node processed once, b first.
TEST (FilterGraph, ALoopInTheGraphIsProcessedOnceInsteadOfPulledForEver)
{
    Log log;
    RecordingNode a ("a", log), b ("b", log);
    a.setInputPort (0, &b, 0);
    b.setInputPort (0, &a, 0);

    VDQ::PipelineGlobalSinkFilter sink;
    sink.addNode (&a);
    sink.process (8);

    EXPECT_EQ (log, (Log { "b prepare 8", "b outputs 8", "b process 8", "a prepare 8", "a outputs 8", "a process 8" }));
}

TEST (FilterGraph, TheSinkKeepsNoEmptyEntryAndOffersNoOutput)
{
    VDQ::PipelineGlobalSinkFilter sink;
    // A null node is not stored.
    sink.addNode (nullptr);
    EXPECT_TRUE (sink.getNodes().empty());
    EXPECT_EQ (sink.getOutputPortCount(), 0);

    Log log;
    RecordingNode node ("node", log);
    sink.setInputPortCount (1);
    // The sink accepts no connection: after this call its port still has a null source.
    sink.setInputPort (0, &node, 0);
    EXPECT_EQ (sink.getConnection (0).source, nullptr);
}
