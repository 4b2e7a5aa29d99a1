#pragma once

#include "engine/VornalisHalvorandAudioProcessor.h"

#include <cstddef>
#include <cstdint>

// What the fuzz targets share: a sandbox with the factory content installed (HOME and the
// plug-in's data folders point into it), JUCE's message manager, and the checks that turn a
// wrong result into a crash that libFuzzer reports.
namespace brolk::fuzz
{

/** Called once per process before any input: JUCE, the sandbox and its factory content. */
void setUpSandbox();

/** The sandbox's common data folder (<root>/common/Vornalis/Vornalis Brolk). */
juce::File commonFolder();

/** A prepared instrument shared by all inputs of one process. */
VornalisHalvorandAudioProcessor& sharedProcessor();

/** Plays a few blocks with a note and stops the process when anything that comes out is not
    finite. */
void playAndCheck (VornalisHalvorandAudioProcessor& processor);

/** Stops the process (a crash libFuzzer reports) when the buffer holds a value that is not
    finite or louder than limit. */
void checkAudio (const juce::AudioBuffer<float>& buffer, float limit, const char* what);

} // namespace brolk::fuzz

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
