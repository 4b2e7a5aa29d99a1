#include "CodecChecksums.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace brolk::fuzz
{
namespace
{
/** A cyclic redundancy check of `width` bits, most significant bit first, initial value 0, as
    Ogg and FLAC compute theirs. */
template <int width, std::uint32_t polynomial>
struct Crc
{
    static constexpr std::uint32_t top = std::uint32_t (1) << (width - 1);
    static constexpr std::uint32_t mask = top | (top - 1);

    static constexpr std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries {};

        for (std::uint32_t byte = 0; byte < 256; ++byte)
        {
            auto crc = byte << (width - 8);

            for (int bit = 0; bit < 8; ++bit)
                crc = ((crc & top) != 0 ? (crc << 1) ^ polynomial : crc << 1) & mask;

            entries[byte] = crc;
        }

        return entries;
    }();

    static std::uint32_t of (const std::uint8_t* bytes, std::size_t size)
    {
        std::uint32_t crc = 0;

        for (std::size_t i = 0; i < size; ++i)
            crc = ((crc << 8) ^ table[((crc >> (width - 8)) ^ bytes[i]) & 0xff]) & mask;

        return crc;
    }
};

//==============================================================================
// FLAC, as libFLAC 1.4.2's stream decoder reads it.

/** The bits of a frame, read from the most significant bit of each byte down, never past the
    end of the bytes. */
class BitReader
{
public:
    BitReader (const std::uint8_t* data, std::size_t size, std::size_t start)
        : bytes (data), end ((std::uint64_t) size * 8), position ((std::uint64_t) start * 8)
    {
    }

    /** Reads up to 64 bits as an unsigned number; false (and nothing read) past the end. */
    bool read (unsigned int bits, std::uint64_t& value)
    {
        if (! has (bits))
            return false;

        value = 0;

        for (unsigned int i = 0; i < bits; ++i, ++position)
            value = (value << 1) | ((bytes[position / 8] >> (7 - position % 8)) & 1u);

        return true;
    }

    bool skip (std::uint64_t bits)
    {
        if (! has (bits))
            return false;

        position += bits;
        return true;
    }

    /** Counts the zero bits before the next one bit and steps over them both. */
    bool readUnary (std::uint64_t& zeros)
    {
        zeros = 0;

        while (position < end)
        {
            if (position % 8 == 0 && bytes[position / 8] == 0 && end - position >= 8)
            {
                position += 8;
                zeros += 8;
                continue;
            }

            const auto bit = (bytes[position / 8] >> (7 - position % 8)) & 1u;
            ++position;

            if (bit != 0)
                return true;

            ++zeros;
        }

        return false;
    }

    std::uint64_t bitPosition() const { return position; }

private:
    bool has (std::uint64_t bits) const { return bits <= end - position; }

    const std::uint8_t* bytes;
    std::uint64_t end, position;
};

bool isSyncCode (const std::uint8_t* at)
{
    return at[0] == 0xff && (at[1] & 0xfe) == 0xf8;
}

struct StreamInfo
{
    bool present = false;
    std::uint32_t minimumBlockSize = 0, maximumBlockSize = 0, bitsPerSample = 0;
};

/** Where libFLAC starts to look for frames: after the metadata blocks that follow "fLaC" (ID3v2
    tags and stray bytes before it are stepped over), or at a frame's sync code met before any
    "fLaC". The size of the bytes when the stream ends before its frames. */
std::size_t findFrames (const std::uint8_t* bytes, std::size_t size, StreamInfo& info)
{
    std::size_t position = 0;

    while (size - position >= 4)
    {
        const auto* at = bytes + position;

        if (std::memcmp (at, "ID3", 3) == 0)
        {
            // Version and flags, then the size in four bytes of seven bits. libFLAC gives up
            // unless "fLaC" follows the tag at once (a footer, say, ends the stream there).
            if (size - position < 10)
                return size;

            std::size_t tagSize = 0;

            for (int i = 6; i < 10; ++i)
                tagSize = (tagSize << 7) | (at[i] & 0x7fu);

            position += std::min (size - position, 10 + tagSize);

            if (size - position < 4 || std::memcmp (bytes + position, "fLaC", 4) != 0)
                return size;

            continue;
        }

        if (isSyncCode (at))
            return position;

        if (std::memcmp (at, "fLaC", 4) != 0)
        {
            ++position;
            continue;
        }

        position += 4;

        while (size - position >= 4)
        {
            const auto* header = bytes + position;
            const auto last = (header[0] & 0x80) != 0;
            const auto type = header[0] & 0x7f;
            const std::size_t length = ((std::size_t) header[1] << 16) | ((std::size_t) header[2] << 8) | header[3];
            position += 4;

            if (length > size - position)
                return size;

            if (type == 0)
            {
                // libFLAC reads STREAMINFO's 34 bytes of fields whatever the block's length,
                // and stops when the block is shorter.
                if (length < 34)
                    return size;

                const auto* body = bytes + position;
                info.present = true;
                info.minimumBlockSize = ((std::uint32_t) body[0] << 8) | body[1];
                info.maximumBlockSize = ((std::uint32_t) body[2] << 8) | body[3];
                info.bitsPerSample = ((((std::uint32_t) body[12] & 1u) << 4) | (body[13] >> 4u)) + 1;
            }

            position += length;

            if (last)
                return position;
        }

        return size;
    }

    return size;
}

struct FrameHeader
{
    std::size_t size = 0; // with its CRC-8
    bool parseable = true;
    std::uint32_t blockSize = 0, channels = 0, bitsPerSample = 0;
    std::uint32_t sideChannel = noSideChannel; // the channel that carries a difference, one bit wider

    static constexpr std::uint32_t noSideChannel = 8;
};

/** The header of the frame whose sync code is at `start`, as far as libFLAC reads it; nothing
    when the decoder gives it up before its CRC-8 (a sync code inside it, a reserved rate code,
    a frame number that is not UTF-8 as libFLAC reads it, the end of the bytes). */
std::optional<FrameHeader> readFrameHeader (const std::uint8_t* bytes, std::size_t size, std::size_t start, const StreamInfo& info)
{
    // The shortest header: sync code, two bytes of codes, a one-byte number, the CRC-8.
    if (size - start < 6 || bytes[start + 2] == 0xff || bytes[start + 3] == 0xff)
        return std::nullopt;

    const auto* at = bytes + start;
    FrameHeader header;
    std::size_t length = 4;

    const auto blockSizeCode = (std::uint32_t) at[2] >> 4;
    const auto rateCode = (std::uint32_t) at[2] & 0x0f;
    const auto channelCode = (std::uint32_t) at[3] >> 4;
    const auto sampleSizeCode = ((std::uint32_t) at[3] >> 1) & 7;

    if (rateCode == 15)
        return std::nullopt;

    header.parseable = (at[1] & 0x02) == 0 && (at[3] & 0x01) == 0 && blockSizeCode != 0 && sampleSizeCode != 3
                       && (info.present || (rateCode != 0 && sampleSizeCode != 0))
                       && channelCode <= 10;

    if (blockSizeCode == 1)
        header.blockSize = 192;
    else if (blockSizeCode >= 2 && blockSizeCode <= 5)
        header.blockSize = 576u << (blockSizeCode - 2);
    else if (blockSizeCode >= 8)
        header.blockSize = 256u << (blockSizeCode - 8);

    header.channels = channelCode >= 8 ? 2u : channelCode + 1;
    header.sideChannel = channelCode == 9 ? 0 : (channelCode == 8 || channelCode == 10 ? 1 : FrameHeader::noSideChannel);

    static constexpr std::uint32_t sampleSizes[] { 0, 8, 12, 0, 16, 20, 24, 32 };
    header.bitsPerSample = sampleSizeCode == 0 ? info.bitsPerSample : sampleSizes[sampleSizeCode];

    // The frame or sample number: libFLAC counts the bytes that follow the first from its
    // first zero bit below the top one, and takes seven bytes only for a sample number.
    const auto first = at[4];
    const auto variable = (at[1] & 0x01) != 0 || (info.present && info.minimumBlockSize != info.maximumBlockSize);
    int following = -1;

    if ((first & 0x80) == 0)
        following = 0;
    else
        for (int bit = 5, count = 1; bit >= (variable ? 0 : 1); --bit, ++count)
            if ((first & (1u << bit)) == 0)
            {
                following = count;
                break;
            }

    if (following < 0 || size - start < length + 1 + (std::size_t) following)
        return std::nullopt;

    for (int i = 1; i <= following; ++i)
        if ((at[length + (std::size_t) i] & 0xc0) != 0x80)
            return std::nullopt;

    length += 1 + (std::size_t) following;

    const std::size_t blockSizeBytes = blockSizeCode == 6 ? 1 : (blockSizeCode == 7 ? 2 : 0);
    const std::size_t rateBytes = rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14 ? 2 : 0);

    if (size - start < length + blockSizeBytes + rateBytes + 1)
        return std::nullopt;

    if (blockSizeBytes == 1)
        header.blockSize = at[length] + 1u;
    else if (blockSizeBytes == 2)
        header.blockSize = (((std::uint32_t) at[length] << 8) | at[length + 1]) + 1u;

    header.size = length + blockSizeBytes + rateBytes + 1;
    return header;
}

/** Steps over a residual as libFLAC reads it; false where the decoder would stop. */
bool walkResidual (BitReader& bits, std::uint32_t blockSize, std::uint32_t order)
{
    std::uint64_t method = 0, partitionOrder = 0;

    if (! bits.read (2, method) || method > 1 || ! bits.read (4, partitionOrder))
        return false;

    if ((blockSize >> partitionOrder) < order || blockSize % (1u << partitionOrder) != 0)
        return false;

    const auto parameterBits = method == 0 ? 4u : 5u;
    const auto escape = method == 0 ? 15u : 31u;
    const auto partitionSamples = blockSize >> partitionOrder;

    for (std::uint32_t partition = 0; partition < (1u << partitionOrder); ++partition)
    {
        const auto samples = partition == 0 ? partitionSamples - order : partitionSamples;
        std::uint64_t parameter = 0;

        if (! bits.read (parameterBits, parameter))
            return false;

        if (parameter == escape)
        {
            std::uint64_t rawBits = 0;

            if (! bits.read (5, rawBits) || ! bits.skip (samples * rawBits))
                return false;

            continue;
        }

        // A Rice code: a unary quotient, then the parameter's bits. libFLAC refuses a quotient
        // that would not fit 32 bits with them.
        for (std::uint32_t i = 0; i < samples; ++i)
        {
            std::uint64_t quotient = 0;

            if (! bits.readUnary (quotient) || (parameter > 0 && quotient > (0xffffffffu >> parameter)) || ! bits.skip (parameter))
                return false;
        }
    }

    return true;
}

/** Steps over one subframe as libFLAC reads it; false where the decoder would stop. */
bool walkSubframe (BitReader& bits, std::uint32_t blockSize, std::uint32_t bitsPerSample)
{
    std::uint64_t type = 0;

    if (! bits.read (8, type))
        return false;

    if ((type & 1) != 0)
    {
        std::uint64_t wasted = 0;

        if (! bits.readUnary (wasted) || wasted + 1 >= bitsPerSample)
            return false;

        bitsPerSample -= (std::uint32_t) wasted + 1;
    }

    type &= 0xfe;

    if (type == 0) // constant
        return bits.skip (bitsPerSample);

    if (type == 2) // verbatim
        return bits.skip ((std::uint64_t) blockSize * bitsPerSample);

    if (type >= 16 && type <= 24) // fixed predictor
    {
        const auto order = (std::uint32_t) (type >> 1) & 7u;
        return blockSize > order && bits.skip ((std::uint64_t) order * bitsPerSample) && walkResidual (bits, blockSize, order);
    }

    if (type >= 64 && type < 128) // linear predictor
    {
        const auto order = ((std::uint32_t) (type >> 1) & 31u) + 1;
        std::uint64_t precision = 0, shift = 0;

        if (blockSize <= order || ! bits.skip ((std::uint64_t) order * bitsPerSample) || ! bits.read (4, precision) || precision == 15)
            return false;

        // The shift is signed; libFLAC stops at a negative one.
        return bits.read (5, shift) && (shift & 0x10) == 0 && bits.skip (order * (precision + 1)) && walkResidual (bits, blockSize, order);
    }

    return false; // reserved, or not a subframe header (its top bit set)
}
/** The walk of a stream's frames, within a budget of bits read. */
struct FrameWalk
{
    const std::uint8_t* bytes;
    std::size_t size;
    const StreamInfo& info;
    std::uint64_t budget, walked = 0;

    bool withinBudget() const { return walked <= budget; }

    /** The bit at which the subframes of the frame at `start` end, as libFLAC reads them;
        nothing when the decoder would stop inside them. */
    std::optional<std::uint64_t> subframesEnd (std::size_t start, const FrameHeader& header)
    {
        if (! header.parseable || header.bitsPerSample == 0)
            return std::nullopt;

        BitReader bits (bytes, size, start + header.size);
        auto whole = true;

        for (std::uint32_t channel = 0; channel < header.channels && whole; ++channel)
            whole = walkSubframe (bits, header.blockSize, header.bitsPerSample + (channel == header.sideChannel ? 1 : 0));

        walked += bits.bitPosition() - (std::uint64_t) (start + header.size) * 8;
        return whole ? std::optional<std::uint64_t> (bits.bitPosition()) : std::nullopt;
    }

    /** The first frame that starts in [from, to) whole, its checksums matching (a frame the
        fuzzer did not change). */
    std::optional<std::size_t> firstIntactFrameBetween (std::size_t from, std::size_t to)
    {
        for (auto start = from; start < to && size - start >= 2 && withinBudget(); ++start)
        {
            if (! isSyncCode (bytes + start))
                continue;

            const auto header = readFrameHeader (bytes, size, start, info);

            if (! header || bytes[start + header->size - 1] != flacHeaderChecksum (bytes + start, header->size - 1))
                continue;

            const auto end = subframesEnd (start, *header);
            const auto checksumAt = end ? (std::size_t) ((*end + 7) / 8) : size;

            if (size - checksumAt >= 2 && flacFrameChecksum (bytes + start, checksumAt - start) == ((bytes[checksumAt] << 8) | bytes[checksumAt + 1]))
                return start;
        }

        return std::nullopt;
    }
};
} // namespace

std::uint32_t oggChecksum (const std::uint8_t* bytes, std::size_t size)
{
    return Crc<32, 0x04c11db7>::of (bytes, size);
}

std::uint8_t flacHeaderChecksum (const std::uint8_t* bytes, std::size_t size)
{
    return (std::uint8_t) Crc<8, 0x07>::of (bytes, size);
}

std::uint16_t flacFrameChecksum (const std::uint8_t* bytes, std::size_t size)
{
    return (std::uint16_t) Crc<16, 0x8005>::of (bytes, size);
}

int repairOggPageChecksums (std::uint8_t* bytes, std::size_t size)
{
    // capture pattern, version, header type, granule position, serial number, sequence number
    // and checksum, segment count: 27 bytes; the segment table and the body follow.
    constexpr std::size_t fixedHeader = 27, checksumAt = 22;
    int pages = 0;
    std::size_t position = 0;

    while (size - position >= fixedHeader)
    {
        auto* page = bytes + position;

        if (std::memcmp (page, "OggS", 4) != 0)
        {
            ++position;
            continue;
        }

        const std::size_t headerSize = fixedHeader + page[26];
        std::size_t bodySize = 0;

        if (headerSize <= size - position)
            for (std::size_t i = fixedHeader; i < headerSize; ++i)
                bodySize += page[i];

        if (headerSize > size - position || bodySize > size - position - headerSize)
        {
            ++position;
            continue;
        }

        const auto pageSize = headerSize + bodySize;
        std::fill_n (page + checksumAt, 4, std::uint8_t (0));
        const auto checksum = oggChecksum (page, pageSize);

        for (int i = 0; i < 4; ++i)
            page[checksumAt + (std::size_t) i] = (std::uint8_t) (checksum >> (8 * i));

        ++pages;
        position += pageSize;
    }

    return pages;
}

FlacRepair repairFlacFrameChecksums (std::uint8_t* bytes, std::size_t size, std::size_t capacity)
{
    StreamInfo info;
    auto position = findFrames (bytes, size, info);
    FrameWalk walk { bytes, size, info, (std::uint64_t) size * 8 * 16 };
    FlacRepair repair { size, 0 };

    while (walk.size - position >= 2 && walk.withinBudget())
    {
        if (! isSyncCode (bytes + position))
        {
            ++position;
            continue;
        }

        const auto start = position;
        position += 2;
        const auto header = readFrameHeader (bytes, walk.size, start, info);

        if (! header)
            continue;

        bytes[start + header->size - 1] = flacHeaderChecksum (bytes + start, header->size - 1);
        const auto end = walk.subframesEnd (start, *header);

        if (! end)
            continue;

        // The padding to the next byte, then the CRC-16 of everything before it.
        const auto checksumAt = (std::size_t) ((*end + 7) / 8);

        if (walk.size - checksumAt < 2)
            continue;

        // A frame that a change made longer runs over the start of the next one, which its
        // CRC-16 would break: that frame moves on, whole, behind it (as far as the capacity
        // allows), so that the change costs the decoder no frame but its own, whether it
        // takes this one or, decoding it, drops it and looks again for a frame after its sync.
        if (const auto next = walk.firstIntactFrameBetween (start + header->size, checksumAt + 2);
            next && capacity - walk.size >= checksumAt + 2 - *next)
        {
            std::memmove (bytes + checksumAt + 2, bytes + *next, walk.size - *next);
            walk.size += checksumAt + 2 - *next;
        }

        if (*end % 8 != 0)
            bytes[*end / 8] &= (std::uint8_t) (0xff << (8 - *end % 8));

        const auto checksum = flacFrameChecksum (bytes + start, checksumAt - start);
        bytes[checksumAt] = (std::uint8_t) (checksum >> 8);
        bytes[checksumAt + 1] = (std::uint8_t) checksum;
        ++repair.frames;
        position = checksumAt + 2;
    }

    repair.size = walk.size;
    return repair;
}

} // namespace brolk::fuzz
