/*
 * Tests the order in which VDQ::ProcessingChain runs its blocks. Each LoggingBlock appends its own
 * letter to one string shared by the whole Chain, so the string after a run spells out which
 * blocks ran and in what order. Chain adds a and b as pre blocks, c and d as the first and second
 * single blocks, and e as a post block. run clears the log and calls any of the chain's three
 * entry points through a pointer to member.
 */
#include "framework/dsp/ProcessingChain.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
/** Appends its name to a shared log each time it runs. */
class LoggingBlock : public juce::VDQProcessorBase
{
public:
    LoggingBlock (std::string blockName, std::string& sharedLog) : name (std::move (blockName)), log (sharedLog) {}

    // The audio arguments are ignored; only the call itself is recorded.
    void process (float**, float**, int, int, int) override { log += name; }
    using juce::VDQProcessorBase::process;

private:
    std::string name;
    std::string& log;
};

struct Chain
{
    Chain()
    {
        chain.addPre (a);
        chain.addPre (b);
        chain.setFirst (&c);
        chain.setSecond (&d);
        chain.addPost (e);
    }

    // form picks process, processPre or processPost, so one helper can drive all three.
    void run (void (VDQ::ProcessingChain::*form) (float**, float**, int, int, int))
    {
        log.clear();
        auto** data = const_cast<float**> (buffer.getArrayOfWritePointers());
        (chain.*form) (data, data, buffer.getNumSamples(), 2, 2);
    }

    // log is declared before the blocks, so it already exists when each block binds its reference
    // to it.
    std::string log;
    LoggingBlock a { "a", log }, b { "b", log }, c { "c", log }, d { "d", log }, e { "e", log };
    VDQ::ProcessingChain chain;
    juce::AudioBuffer<float> buffer { 2, 16 };
};
} // namespace

TEST (ProcessingChain, RunsPreThenTheSingleBlocksThenPostWhenEnabled)
{
    Chain c;

    c.run (&VDQ::ProcessingChain::process);
    EXPECT_EQ (c.log, "abcde");

    c.run (&VDQ::ProcessingChain::processPre);
    EXPECT_EQ (c.log, "ab");

    c.run (&VDQ::ProcessingChain::processPost);
    EXPECT_EQ (c.log, "e");

    // A null second block is skipped, while the rest still run in order.
    c.chain.setSecond (nullptr);
    c.run (&VDQ::ProcessingChain::process);
    EXPECT_EQ (c.log, "abce");

    c.chain.setEnabled (false);
    // While the chain is disabled, none of the three entry points runs any block.
    for (auto form : { &VDQ::ProcessingChain::process, &VDQ::ProcessingChain::processPre, &VDQ::ProcessingChain::processPost })
    {
        c.run (form);
        EXPECT_TRUE (c.log.empty());
    }
}
