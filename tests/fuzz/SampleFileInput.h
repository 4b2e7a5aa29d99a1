#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

// The sample target's input: a first byte that says how the file is named and played, then the
// file. The byte's value modulo 5 picks the file's extension (the loader picks the reader by it),
// bit 6 plays it at 44.1 kHz (else at 96 kHz) and bit 7 with a loop.
namespace brolk::fuzz
{

inline constexpr const char* sampleFileExtensions[] { ".wav", ".aif", ".aiff", ".flac", ".ogg" };

inline const char* sampleFileExtension (std::uint8_t firstByte)
{
    return sampleFileExtensions[firstByte % std::size (sampleFileExtensions)];
}

inline bool playsAt44100 (std::uint8_t firstByte)
{
    return (firstByte & 0x40) != 0;
}

inline bool playsALoop (std::uint8_t firstByte)
{
    return (firstByte & 0x80) != 0;
}

/** The first byte that names the file with one of sampleFileExtensions and plays it so. */
inline std::uint8_t sampleInputFirstByte (const char* extension, bool at44100, bool loop)
{
    const auto flags = (at44100 ? 0x40 : 0) | (loop ? 0x80 : 0);

    for (auto byte = flags; byte < flags + (int) std::size (sampleFileExtensions); ++byte)
        if (std::strcmp (sampleFileExtension ((std::uint8_t) byte), extension) == 0)
            return (std::uint8_t) byte;

    std::abort(); // not an extension of the list
}

} // namespace brolk::fuzz
