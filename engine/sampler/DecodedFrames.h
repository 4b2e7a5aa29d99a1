#pragma once

#include "SampleFile.h"

#include <vector>

namespace halvorand
{

/**
    The frames that a codec delivers, gathered as they arrive, front to back: the first two
    channels, in pieces of their own, so that the memory taken follows what the file delivers,
    never what its header claims (a few kilobytes of FLAC hold millions of silent frames, and
    any header can claim more than its file holds). What the decoder delivers is checked against
    the memory bound at the engine's rate (tooLongRefusal) before it is kept; the claim, when
    the file makes one, is the most that is kept.

    While the decode runs it holds what was delivered, and take() then copies it into one buffer,
    giving back each piece once it is copied: for that moment the sample as read is held twice,
    less than the copies at the engine's rate that follow it take.

    Used by one decoder on one thread.
*/
class DecodedFrames
{
public:
    /** For a file of that many channels at that rate. claimedFrames: the most frames to keep, 0
        when the file claims no length (a FLAC whose encoder streamed). engineSampleRate: the
        rate at which the memory bound is reckoned, 0 for the file's own. */
    DecodedFrames (int channels, double sampleRate, juce::int64 claimedFrames, double engineSampleRate);

    /** Keeps the first two of the channels given (each numFrames long), up to the claim. False,
        keeping nothing more, when they would pass the memory bound: getRefusal says so. */
    bool append (const float* const* channels, int numFrames);

    /** The claim is reached: nothing more is kept. */
    bool isComplete() const noexcept { return claimed > 0 && kept >= claimed; }

    juce::int64 getNumFrames() const noexcept { return kept; }

    /** Why the frames passed the memory bound; empty while they have not. */
    const juce::String& getRefusal() const noexcept { return refusal; }

    /** The frames kept, as one buffer at the file's rate. The pieces are given back as they are
        copied, so this is called once, when the decode has ended. */
    SampleFile take();

private:
    static constexpr int pieceFrames = 1 << 16;

    const int channels, keptChannels;
    const double sampleRate, engineRate;
    const juce::int64 claimed;
    juce::int64 kept = 0;
    std::vector<juce::AudioBuffer<float>> pieces;
    juce::String refusal;
};

/** The refusal of a stream whose channel count or rate changes part way: a FLAC frame unlike
    its STREAMINFO, a chained Ogg Vorbis file whose streams differ. */
extern const char* const changesChannelsOrRate;

} // namespace halvorand
