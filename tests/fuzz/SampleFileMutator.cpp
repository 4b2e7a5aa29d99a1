// The sample target's mutations: libFuzzer's own, then the checksums of the codecs set again.
//
// libogg drops an Ogg page, and libFLAC a FLAC frame, whose checksum does not match, and almost
// every change that libFuzzer makes to such a file breaks one: the decoders never saw what was
// changed (a Vorbis setup header, a frame's residual), only the loss of a page or a frame. Nor can
// coverage lead the fuzzer past the checks: libogg, libvorbis and libFLAC are the system's
// libraries, built without libFuzzer's instrumentation, so to the fuzzer a change that a check
// dropped looks the same as one that a decoder took. So after each mutation the checksums of an
// Ogg or FLAC file (as its extension names it) are set again, and the change reaches the decoder.
// One mutation in eight is left as it is, so that the checks' refusals and the decoders' recovery
// from them are still tried. libFuzzer's cross-over of two inputs is one of its own mutations, so
// its splices are repaired too; whole pages or frames spliced from two files would add little,
// as libvorbisfile skips the pages of a serial number it does not follow.
//
// Every choice here comes from the seed that libFuzzer passes (and LLVMFuzzerMutate draws from
// libFuzzer's own generator), so a run with the same -seed makes the same mutations.

#include "CodecChecksums.h"
#include "SampleFileInput.h"

#include <cstring>
#include <random>

// libFuzzer's own mutations, and the hook by which it asks for this target's.
extern "C" std::size_t LLVMFuzzerMutate (std::uint8_t* data, std::size_t size, std::size_t maxSize);
extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed);

extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate (data, size, maxSize);
    std::minstd_rand random (seed);

    if (size < 2 || random() % 8 == 0)
        return size;

    const auto* extension = brolk::fuzz::sampleFileExtension (data[0]);

    if (std::strcmp (extension, ".ogg") == 0)
        brolk::fuzz::repairOggPageChecksums (data + 1, size - 1);
    else if (std::strcmp (extension, ".flac") == 0)
        size = 1 + brolk::fuzz::repairFlacFrameChecksums (data + 1, size - 1, maxSize - 1).size;

    return size;
}
