// The host's state chunk: whatever a project file holds reaches setStateInformation, then the
// instrument plays. Inputs that start with the chunk's magic are used as they are; any other
// input is taken as the XML text of a chunk, so that the fuzzer explores the XML as well.

#include "FuzzSupport.h"

#include "framework/core/VDQStateChunk.h"

#include <cstring>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    brolk::fuzz::setUpSandbox();
    brolk::fuzz::sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;

    auto& processor = brolk::fuzz::sharedProcessor();
    juce::MemoryBlock chunk;

    if (size >= 4 && std::memcmp (data, "VC2!", 4) == 0)
    {
        chunk.append (data, size);
    }
    else
    {
        const auto magic = juce::ByteOrder::swapIfBigEndian (VDQ::StateChunk::magic);
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) size);
        chunk.append (&magic, 4);
        chunk.append (&length, 4);
        chunk.append (data, size);
        chunk.append ("", 1);
    }

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    brolk::fuzz::playAndCheck (processor);

    // What was restored must save again as a readable chunk.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (VDQ::StateChunk::read (saved.getData(), (int) saved.getSize()) == nullptr)
        std::abort();

    return 0;
}
