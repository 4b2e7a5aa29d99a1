/*
 * Gathers the first one or two decoded channels into pieces of 65536 frames, checks each append's
 * new total against the memory bound before copying anything, and joins the pieces into one buffer
 * in take().
 */
#include "DecodedFrames.h"

namespace halvorand
{

const char* const changesChannelsOrRate = "The sample file changes its channel count or rate part way through.";

// A non-positive engine rate falls back to the file's rate, and a negative claim counts as no
// claim.
DecodedFrames::DecodedFrames (int numChannels, double fileSampleRate, juce::int64 claimedFrames, double engineSampleRate)
    : channels (numChannels),
      keptChannels (juce::jlimit (1, 2, numChannels)),
      sampleRate (fileSampleRate),
      engineRate (engineSampleRate > 0.0 ? engineSampleRate : fileSampleRate),
      claimed (juce::jmax ((juce::int64) 0, claimedFrames))
{
}

bool DecodedFrames::append (const float* const* source, int numFrames)
{
    if (refusal.isNotEmpty())
        return false;

    // With a claim, only what is left of it is taken: a claim of 100000 with 99000 kept and 4096
    // given gives 1000.
    const auto wanted = (int) (claimed > 0 ? juce::jmin ((juce::int64) numFrames, claimed - kept) : (juce::int64) numFrames);

    if (wanted <= 0)
        return true;

    // Once set, the refusal sticks: every later call returns false at the first check.
    refusal = tooLongRefusal (kept + wanted, channels, sampleRate, engineRate);

    if (refusal.isNotEmpty())
        return false;

    for (int done = 0; done < wanted;)
    {
        // A new piece starts whenever kept reaches a multiple of the piece size; at 70000 kept,
        // copying resumes 4464 frames into the second piece.
        const auto offset = (int) (kept % pieceFrames);

        if (offset == 0)
            pieces.emplace_back (keptChannels, pieceFrames);

        const auto count = juce::jmin (wanted - done, pieceFrames - offset);

        for (int channel = 0; channel < keptChannels; ++channel)
            pieces.back().copyFrom (channel, offset, source[channel] + done, count);

        done += count;
        kept += count;
    }

    return true;
}

SampleFile DecodedFrames::take()
{
    SampleFile file;
    file.sampleRate = sampleRate;
    file.buffer.setSize (keptChannels, (int) kept);

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const auto start = (int) i * pieceFrames;
        const auto count = juce::jmin (pieceFrames, (int) kept - start);

        for (int channel = 0; channel < keptChannels; ++channel)
            file.buffer.copyFrom (channel, start, pieces[i], channel, 0, count);

        pieces[i] = {};
    }

    pieces.clear();
    kept = 0;
    return file;
}

} // namespace halvorand
