#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How far the codec libraries get into a file, as they judge it themselves. libFuzzer cannot see
// inside them (they are Debian's, built without its instrumentation), so this is how a run shows
// whether its inputs reach the decoders or stop at the checks before them: a digest of each page
// or frame that a library took, which a run's log compares with the seeds' (a digest that no
// seed has is a change that reached the decoder).
namespace brolk::fuzz
{

struct CodecReach
{
    std::vector<std::uint32_t> oggPages;   // the pages that libogg accepts (their checksums match)
    int vorbisHeaders = 0;                 // of the first stream, that libvorbis takes (3: all)
    std::uint32_t setupHeader = 0;         // the setup header, when one reached libvorbis
    std::vector<std::uint32_t> flacFrames; // the frames that libFLAC decodes (their samples; not the
                                           // silent ones it writes for frames it lost)
};

/** The reach of a file with the extension given: of an Ogg Vorbis file its pages and headers,
    of a FLAC file its frames; nothing of any other. */
CodecReach codecReach (const char* extension, const std::uint8_t* bytes, std::size_t size);

/** When the environment names a file in BROLK_FUZZ_REACH, appends a line to it for the input:
    its extension, then its Vorbis headers, setup header, pages and frames ("ogg 3 8f0e12aa
    pages:1c2d3e4f,... frames:"); otherwise does nothing. Each line is one write, so that the processes of a
    forked run can share the file and a crash loses none. */
void logCodecReach (const char* extension, const std::uint8_t* bytes, std::size_t size);

} // namespace brolk::fuzz
