#pragma once

#include <cstddef>
#include <cstdint>

// The checksums that Ogg pages and FLAC frames carry, set again after the sample fuzzer has
// changed a file, so that libogg and libFLAC accept what was changed and hand it on to the
// decoders instead of dropping it at their checks. They work on any bytes, in place (a FLAC
// repair may lengthen them within the room it is given), and read and write nothing outside
// them. They change no byte but a checksum, but for a FLAC frame's padding bits (which libFLAC
// holds to zero as strictly) and a FLAC frame that a longer one before it overran (see
// repairFlacFrameChecksums).
namespace brolk::fuzz
{

/** Ogg's page checksum: CRC-32, polynomial 0x04c11db7, initial value 0, not reflected, over the
    page (header and body) as given; the caller zeroes the checksum field first. */
std::uint32_t oggChecksum (const std::uint8_t* bytes, std::size_t size);

/** FLAC's frame header checksum: CRC-8, polynomial 0x07, initial value 0. */
std::uint8_t flacHeaderChecksum (const std::uint8_t* bytes, std::size_t size);

/** FLAC's frame checksum: CRC-16, polynomial 0x8005, initial value 0. */
std::uint16_t flacFrameChecksum (const std::uint8_t* bytes, std::size_t size);

/** Sets the checksum of every whole Ogg page in the bytes, found as libogg finds them: by
    "OggS", its segment table and the body that the table claims; a page that runs past the end
    stays as it is, and the search goes on after every page. Returns how many were set. */
int repairOggPageChecksums (std::uint8_t* bytes, std::size_t size);

struct FlacRepair
{
    std::size_t size; // of the bytes after the repair
    int frames;       // that got both checksums
};

/** Sets the checksums of the FLAC frames in the bytes, where libFLAC 1.4.2 reads them: after
    "fLaC" (behind stray bytes or an ID3v2 tag) and the metadata blocks (STREAMINFO gives what a
    frame header leaves to it), each frame is found by its sync code; its header's CRC-8 is set
    after the fields that its codes say follow, its subframes are walked bit by bit as the
    decoder reads them (their lengths depend on every field and residual code in them), its
    padding bits are cleared and its CRC-16 is set after them. A frame that the decoder would
    stop inside (a reserved code, the end of the bytes) keeps its CRC-16, and the search goes on
    two bytes after its sync, as libFLAC's does. A frame that has grown over the start of an
    intact one moves that one on behind its CRC-16, within the capacity of the bytes. The walk
    stops after reading 16 times the bytes' length, so that bytes full of sync codes cost no more
    than that. */
FlacRepair repairFlacFrameChecksums (std::uint8_t* bytes, std::size_t size, std::size_t capacity);

} // namespace brolk::fuzz
