// The scope ring against a plain one that writes sample by sample. The ring writes a block in
// runs; what the editor copies out of it and where the next block goes must be the same.

#include "engine/ScopeRing.h"
#include "support/TestMaterial.h"
#include "support/TestNames.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
/** The ring as it behaves: each sample advances the write position (wrapping to 0 at or past
    the end) and then lands there; silence over a ring of silence only moves the position. */
class PlainRing
{
public:
    void prepare (int newLength)
    {
        length = newLength;
        left.assign ((size_t) newLength, 0.0f);
        right.assign ((size_t) newLength, 0.0f);
        silentSamples = newLength;
    }

    void push (const float* const* data, int numSamples, int numDataChannels)
    {
        if (numSamples <= 0 || length <= 0 || numDataChannels <= 0)
            return;

        const auto* l = data[0];
        const auto* r = numDataChannels == 2 ? data[1] : data[0];
        auto silent = true;

        for (int i = 0; i < numSamples; ++i)
            silent = silent && l[i] == 0.0f && r[i] == 0.0f;

        if (silent && silentSamples >= length)
        {
            writePosition = (int) (((juce::int64) writePosition + numSamples) % length);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            ++writePosition;

            if (writePosition >= length)
                writePosition = 0;

            left[(size_t) writePosition] = l[i];
            right[(size_t) writePosition] = r[i];
        }

        silentSamples = silent ? silentSamples + numSamples : 0;
    }

    int length = 0;
    int writePosition = 0;
    int silentSamples = 0;
    std::vector<float> left, right;
};

/** Both rings, fed the same. */
struct Rings
{
    void prepare (int length)
    {
        ring.prepare (length);
        plain.prepare (length);
    }

    void push (const juce::AudioBuffer<float>& block, int offset, int numSamples)
    {
        const float* data[2] { block.getReadPointer (0, offset), block.getReadPointer (block.getNumChannels() - 1, offset) };
        ring.push (data, numSamples, block.getNumChannels());
        plain.push (data, numSamples, block.getNumChannels());
    }

    ::testing::AssertionResult same() const
    {
        if (ring.getWritePosition() != plain.writePosition)
            return ::testing::AssertionFailure() << "write position " << ring.getWritePosition() << ", sample by sample " << plain.writePosition;

        juce::AudioBuffer<float> copy;
        ring.copyTo (copy);

        if (copy.getNumSamples() != plain.length)
            return ::testing::AssertionFailure() << "length " << copy.getNumSamples();

        for (int i = 0; i < plain.length; ++i)
        {
            // Bit for bit: the ring holds what it was given, negative zeros and all.
            if (std::memcmp (copy.getReadPointer (0, i), &plain.left[(size_t) i], sizeof (float)) != 0
                || std::memcmp (copy.getReadPointer (1, i), &plain.right[(size_t) i], sizeof (float)) != 0)
                return ::testing::AssertionFailure() << "sample " << i << " holds " << copy.getSample (0, i) << " | " << copy.getSample (1, i)
                                                     << ", sample by sample " << plain.left[(size_t) i] << " | " << plain.right[(size_t) i];
        }

        return ::testing::AssertionSuccess();
    }

    halvorand::ScopeRing ring;
    PlainRing plain;
};

constexpr int ringLength = 64;

/** Distinct, non-silent stereo material: the 808 on the left, noise on the right. */
juce::AudioBuffer<float> sound (int channels, int samples)
{
    auto buffer = brolk::test::noise (channels, samples, 99, 0.4f);
    static const auto hit = brolk::test::the808 (48000.0);
    buffer.copyFrom (0, 0, hit, 0, 2000, samples);
    buffer.setSample (0, 3, -0.0f); // a negative zero is not silence's +0 bit pattern, but reads as silence
    return buffer;
}

juce::AudioBuffer<float> silence (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    buffer.clear();
    return buffer;
}

struct RingRow
{
    std::string name;
    std::function<void (Rings&)> start; // brings both rings to the starting state
    std::function<juce::AudioBuffer<float> (int samples)> block;
};

void afterSound (Rings& rings, int samples)
{
    rings.prepare (ringLength);
    const auto before = sound (2, juce::jmax (1, samples));
    rings.push (before, 0, samples);
}

void PrintTo (const RingRow& row, std::ostream* out)
{
    *out << row.name;
}

std::vector<RingRow> ringRows()
{
    const std::vector<std::pair<std::string, std::function<void (Rings&)>>> starts {
        { "Fresh", [] (Rings& r) { r.prepare (ringLength); } },
        { "AtOne", [] (Rings& r) { afterSound (r, 1); } },
        { "InTheMiddle", [] (Rings& r) { afterSound (r, 37); } },
        { "OneBeforeTheEnd", [] (Rings& r) { afterSound (r, ringLength - 2); } },
        { "AtTheEnd", [] (Rings& r) { afterSound (r, ringLength - 1); } },
        { "AfterTwoLaps", [] (Rings& r) { afterSound (r, 2 * ringLength + 5); } },
        { "BeyondTheEndOfAShrunkRing",
          [] (Rings& r) {
              r.prepare (2 * ringLength);
              r.push (sound (2, 100), 0, 100);
              r.prepare (ringLength); // keeps the write position, 99, past the new end
          } },
        { "SilentAfterSilence",
          [] (Rings& r) {
              r.prepare (ringLength);
              r.push (silence (2, 21), 0, 21);
          } },
    };

    const std::vector<std::pair<std::string, std::function<juce::AudioBuffer<float> (int)>>> blocks {
        { "Stereo", [] (int n) { return sound (2, n); } },
        { "Mono", [] (int n) { return sound (1, n); } },
        { "Silence", [] (int n) { return silence (2, n); } },
    };

    std::vector<RingRow> rows;

    for (const auto& [startName, start] : starts)
        for (const auto& [blockName, block] : blocks)
            rows.push_back ({ blockName + "Starting" + startName, start, block });

    return rows;
}

class ScopeRingPush : public ::testing::TestWithParam<RingRow>
{
};

TEST_P (ScopeRingPush, LeavesTheRingAsWritingSampleBySampleDoes)
{
    // Every length from nothing to past two laps of the ring, then two more blocks (sound,
    // then silence), which show whether the ring kept track of the silence it holds.
    for (int n = 0; n <= 2 * ringLength + 9; ++n)
    {
        Rings rings;
        GetParam().start (rings);
        ASSERT_TRUE (rings.same()) << "at the start";

        const auto block = GetParam().block (juce::jmax (1, n));
        rings.push (block, 0, n);
        ASSERT_TRUE (rings.same()) << n << " samples";

        const auto more = sound (2, 5);
        rings.push (more, 0, 5);
        ASSERT_TRUE (rings.same()) << n << " samples, then 5 more";

        const auto quiet = silence (2, ringLength + 3);
        rings.push (quiet, 0, ringLength + 3);
        rings.push (quiet, 0, 7);
        ASSERT_TRUE (rings.same()) << n << " samples, then 5 more, then silence";
    }
}

INSTANTIATE_TEST_SUITE_P (Starts, ScopeRingPush, ::testing::ValuesIn (ringRows()), brolk::test::RowName());

TEST (ScopeRing, AStreamInUnevenBlocksLeavesTheLastRingfulInPlace)
{
    // The 808 in blocks of uneven sizes, some longer than the ring: at the end the ring holds
    // the stream's last 64 samples, the newest at the write position.
    const auto stream = sound (2, 3000);
    Rings rings;
    rings.prepare (ringLength);
    const int sizes[] { 1, 33, 200, 64, 7, 65, 129, 2, 63 };
    int offset = 0;

    for (int k = 0; offset < stream.getNumSamples(); ++k)
    {
        const auto n = juce::jmin (sizes[k % 9], stream.getNumSamples() - offset);
        rings.push (stream, offset, n);
        offset += n;
        ASSERT_TRUE (rings.same()) << "after " << offset << " samples";
    }

    juce::AudioBuffer<float> copy;
    rings.ring.copyTo (copy);

    for (int back = 0; back < ringLength; ++back)
    {
        const auto at = (rings.ring.getWritePosition() - back + ringLength) % ringLength;
        EXPECT_EQ (copy.getSample (0, at), stream.getSample (0, stream.getNumSamples() - 1 - back)) << back;
        EXPECT_EQ (copy.getSample (1, at), stream.getSample (1, stream.getNumSamples() - 1 - back)) << back;
    }
}

} // namespace
