/*
 * Keeps a ring of the last pointCount stereo samples as side (L - R) and sum (L + R) values and
 * plots each as one pixel inside a diamond. append writes both channels of points at writeIndex,
 * wrapping at pointCount, and counts numWritten up to pointCount. resized computes the centre and
 * the diamond that getPixelFor and paint rely on, so positions are right only after a layout.
 */
#include "RemakeLissajousVisualizerComponent.h"

namespace halvorand::gui
{

RemakeLissajousVisualizerComponent::RemakeLissajousVisualizerComponent()
    : points (2, defaultPointCount)
{
    // The ring is allocated once at full size; clearing zeroes it, so unwritten entries are
    // defined.
    points.clear();
}

RemakeLissajousVisualizerComponent::~RemakeLissajousVisualizerComponent() = default;

bool RemakeLissajousVisualizerComponent::append (const juce::AudioBuffer<float>& block) noexcept
{
    if (block.getNumChannels() <= 0)
        return false;

    const auto* left = block.getReadPointer (0);
    // Any block without exactly two channels is read from channel 0 alone. R = L then gives side
    // 0: a vertical line.
    const auto* right = block.getNumChannels() == 2 ? block.getReadPointer (1) : left;
    auto* side = points.getWritePointer (0);
    auto* sum = points.getWritePointer (1);

    const auto writtenBefore = numWritten;
    auto changed = false;

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto newSide = left[i] - right[i], newSum = left[i] + right[i];
        // changed only turns true when a value differs from what its slot held, so silence over
        // silence reports no change.
        changed = changed || newSide != side[writeIndex] || newSum != sum[writeIndex];
        side[writeIndex] = newSide;
        sum[writeIndex] = newSum;

        if (++writeIndex >= pointCount)
            writeIndex = 0;
    }

    // The count stops at pointCount. A growing count also reports a change, for example zeros
    // written into the fresh, cleared ring.
    numWritten = juce::jmin (pointCount, numWritten + block.getNumSamples());
    return changed || numWritten != writtenBefore;
}

juce::Point<int> RemakeLissajousVisualizerComponent::getPixelFor (float side, float sum) const noexcept
{
    // Integer limits: a sample far outside -1..1 (or not a number) must not overflow the cast.
    const auto place = [] (int centre, float value, int size) {
        // Width 200 gives centreX 101. A side value of 0.5 lands at 101 × 0.25 + 101 = 126.25,
        // drawn at 126.
        const auto position = (float) centre * value * 0.5f + (float) centre;
        const auto highest = size - 2;

        // Written as a negated comparison, so a NaN position also falls to 1.
        if (! (position >= 1.0f))
            return 1;

        // The upper limit is tested before the int cast, so no huge value reaches it; jmax keeps
        // sizes below 3 at 1.
        if (position >= (float) highest)
            return juce::jmax (1, highest);

        return juce::jmax (1, (int) position);
    };

    return { place (centreX, side, getWidth()), place (centreY, sum, getHeight()) };
}

void RemakeLissajousVisualizerComponent::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // For a 200-pixel width the centre is 101, one pixel right of the middle.
    centreX = (int) (w * 0.5f + 1.0f);
    centreY = (int) (h * 0.5f + 1.0f);

    diamond.clear();
    diamond.startNewSubPath (0.0f, h * 0.5f);
    diamond.lineTo (w * 0.5f, 0.0f);
    diamond.lineTo (w, h * 0.5f);
    diamond.lineTo (w * 0.5f, h);
    diamond.closeSubPath();
}

void RemakeLissajousVisualizerComponent::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth();

    g.setColour (frameColour);
    g.drawRoundedRectangle (bounds.reduced (1.0f), 8.0f, 1.0f); // reduced() keeps the size at 0 or more

    g.strokePath (diamond, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // The scope is square: both diagonals are measured on its width.
    const auto d = w * 0.25f;
    g.drawLine (d, 3.0f * d, 3.0f * d, d, 2.0f);
    g.drawLine (d, d, 3.0f * d, 3.0f * d, 2.0f);

    // Points outside the diamond are clipped away.
    g.reduceClipRegion (diamond);
    g.setColour (pointColour);

    const auto* side = points.getReadPointer (0);
    const auto* sum = points.getReadPointer (1);

    // Writing starts at index 0, so the first numWritten entries are exactly those ever written.
    for (int i = 0; i < numWritten; ++i)
    {
        const auto pixel = getPixelFor (side[i], sum[i]);
        g.fillRect (pixel.x, pixel.y, 1, 1);
    }
}

} // namespace halvorand::gui
