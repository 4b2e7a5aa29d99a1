#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace halvorand::gui
{

/**
    The stereo scope of the width page: a cloud of the last 5000 stereo samples, the side
    signal (L - R) across and the sum (L + R) downwards, inside a diamond with its two
    diagonals. Silence is one point in the centre, a mono signal a vertical line through it, a
    signal on one channel only a diagonal.

    The editor's tick appends a copy of the engine's scope ring every 33 ms, whichever page is
    shown. Points that were never written are not drawn: a scope that has been given nothing
    shows only its frame.

    Message thread only. The point ring is allocated once, in the constructor.
*/
class RemakeLissajousVisualizerComponent : public juce::Component
{
public:
    RemakeLissajousVisualizerComponent();
    ~RemakeLissajousVisualizerComponent() override;

    /** Appends every sample of a block to the ring (a one-channel block counts as mono: R = L);
        the oldest points are overwritten. Allocates nothing. Returns whether the points changed
        (silence written over silence leaves the picture as it was). */
    bool append (const juce::AudioBuffer<float>& block) noexcept;

    /** The number of ring entries that hold a point (0 to pointCount). */
    int getNumPointsWritten() const noexcept { return numWritten; }

    /** Where a point of the ring is drawn (side and sum as stored), kept inside the component:
        1 at the least, size - 2 at the most. */
    juce::Point<int> getPixelFor (float side, float sum) const noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int defaultPointCount = 5000;

    const int pointCount = defaultPointCount;
    int writeIndex = 0;

    /** Channel 0: L - R; channel 1: L + R. */
    juce::AudioBuffer<float> points;

    /** The diamond: the corners are the middles of the component's edges. */
    juce::Path diamond;
    int centreX = 0, centreY = 0;
    juce::Colour pointColour { 0xffff8080 };
    juce::Colour frameColour { 0xff484a54 };

private:
    int numWritten = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeLissajousVisualizerComponent)
};

} // namespace halvorand::gui
