#pragma once

namespace halvorand
{

/** Implemented by a voice that can tell where it reads in the rendering it plays. */
struct PlaybackPositionSource
{
    virtual ~PlaybackPositionSource() = default;

    /** The read position in samples of the voice's rendering. */
    virtual double getReadPosition() const noexcept = 0;
};

/** The whole samples of the read position as a fraction of the length: always finite and
    within 0..1, also for an empty rendering or a position beyond its end. */
float playbackFraction (double readPosition, int length) noexcept;

} // namespace halvorand
