/*
 * Draws a sampled waveform as rows of mirrored peak bars, one row per channel, and accepts dropped
 * sample files. setBuffer reduces each channel's samples to peak buckets through analyse and then
 * repaints. paint lays those buckets out as bars through getBars and layoutBars, which both work
 * from getDrawingArea, so the drawn bars match the bars a caller gets from getBars. Mouse presses
 * and dropped files are only forwarded to the owner's callbacks. The loop marker, outline and
 * square frame are drawn from flags and values set from outside.
 */
#include "RemakeAudioVisualizerComponent.h"

#include "engine/sampler/SampleFile.h"

#include <cmath>
#include <tuple>

namespace halvorand::gui
{

namespace
{
ShadowLayer redGlowLayer (int radius)
{
    return ShadowLayer { juce::Colour (0xbfff0000), radius, { 0, 0 }, 0, false };
}
} // namespace

RemakeAudioVisualizerComponent::RemakeAudioVisualizerComponent()
    : glow { redGlowLayer (2), redGlowLayer (4), redGlowLayer (8), redGlowLayer (16), redGlowLayer (32) }
{
    // Not opaque: the background is a faint translucent gradient and may be skipped, so whatever
    // lies behind must be painted first.
    setOpaque (false);
}

RemakeAudioVisualizerComponent::~RemakeAudioVisualizerComponent() = default;

void RemakeAudioVisualizerComponent::setBuffer (const juce::AudioBuffer<float>& buffer)
{
    // Only as many channels as both sides have are analysed; display channels beyond the buffer's
    // keep their earlier buckets.
    const auto count = juce::jmin ((int) channels.size(), buffer.getNumChannels());

    for (int i = 0; i < count; ++i)
        analyse (buffer.getReadPointer (i), buffer.getNumSamples(), channels[(size_t) i]);

    repaint();
}

void RemakeAudioVisualizerComponent::analyse (const float* samples, int numSamples, Channel& channel)
{
    // Whole buckets only: 1000 samples at 256 per bucket give 3. A negative count gives none, and
    // the loop below never runs.
    const auto numBuckets = juce::jmax (0, numSamples) / samplesPerBucket;
    channel.buckets.assign ((size_t) numBuckets, { 0.0f, 0.0f });
    channel.runningMinimum = 0.0f;
    channel.runningMaximum = 0.0f;

    // The counter closes a bucket when it has run down to 1, and the sample that closes one
    // opens the next: the first bucket thus holds 255 samples and every later one 256.
    int counter = samplesPerBucket;
    int index = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto magnitude = std::abs (samples[i]);

        if (counter >= 2)
        {
            --counter;
            channel.runningMaximum = juce::jmax (channel.runningMaximum, magnitude);
            channel.runningMinimum = juce::jmin (channel.runningMinimum, -magnitude);
        }
        else
        {
            // Buckets close at samples 255, 511, 767 and so on, which comes to exactly the bucket
            // count. With 1000 samples, samples 767 to 999 remain only in the running values.
            // Because the minimum is the negated peak, each bucket is a pair of the form (-peak,
            // peak).
            if (numBuckets > 0)
            {
                channel.buckets[(size_t) index] = { channel.runningMinimum, channel.runningMaximum };
                index = (index + 1) % numBuckets;
            }

            counter = samplesPerBucket;
            channel.runningMaximum = magnitude;
            channel.runningMinimum = -magnitude;
        }
    }
}

std::vector<juce::Rectangle<float>> RemakeAudioVisualizerComponent::layoutBars (const Channel& channel, juce::Rectangle<float> band)
{
    std::vector<juce::Rectangle<float>> bars;
    const auto numBuckets = (int) channel.buckets.size();

    if (numBuckets == 0)
        return bars;

    const auto width = band.getWidth();
    const auto height = band.getHeight();
    // Bars are at least 2 pixels wide with 1-pixel gaps, so at most (width + 1) / 3 fit. A
    // 500-pixel band takes 167 bars of (500 - 166) / 167 = 2 pixels; with only 100 buckets it
    // takes 100 bars of about 4 pixels. At least one bar is drawn.
    const auto count = juce::jmin (numBuckets, juce::jmax (1, (int) ((width + 1.0f) / 3.0f)));
    const auto barWidth = juce::jmax (2.0f, (width - (float) (count - 1)) / (float) count);
    bars.reserve ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        // Bar i shows bucket floor(i x buckets / bars), so with more buckets than bars some
        // buckets are skipped rather than merged: with 1000 buckets and 167 bars, bar 1 shows
        // bucket 5.
        const auto& bucket = channel.buckets[(size_t) juce::jmin (numBuckets - 1, (i * numBuckets) / count)];
        const auto peak = juce::jmax (std::abs (bucket.first), std::abs (bucket.second));
        // A full-scale peak of 1 fills half the band's height, centred on its middle.
        const auto barHeight = peak * height * 0.5f;
        bars.emplace_back (band.getX() + (float) i * (barWidth + 1.0f), band.getY() + height * 0.5f - barHeight * 0.5f, barWidth,
                           barHeight);
    }

    return bars;
}

juce::Rectangle<float> RemakeAudioVisualizerComponent::getDrawingArea (int width, int height)
{
    // A 24-pixel inset on every side, never negative.
    return { 24.0f, 24.0f, (float) juce::jmax (width - 48, 0), (float) juce::jmax (height - 48, 0) };
}

float RemakeAudioVisualizerComponent::getLoopMarkerX (int width, float loopPositionPercent)
{
    const auto areaWidth = (float) juce::jmax (width - 48, 0);
    // 0% puts the marker at x 26 and 100% at 24 + (area width - 4) / 2. For a 448-pixel width the
    // area is 400 wide, and the marker runs from x 26 to x 222.
    return ((areaWidth - 4.0f) * 0.5f + 24.0f - 26.0f) * loopPositionPercent / 100.0f + 26.0f;
}

std::vector<juce::Rectangle<float>> RemakeAudioVisualizerComponent::getBars() const
{
    std::vector<juce::Rectangle<float>> bars;
    auto area = getDrawingArea (getWidth(), getHeight());
    const auto bandHeight = channels.empty() ? 0.0f : area.getHeight() / (float) channels.size();

    for (const auto& channel : channels)
    {
        // Channels share the area in equal bands from the top; the jmin keeps the last band from
        // reaching past what float rounding leaves.
        const auto band = area.removeFromTop (juce::jmin (area.getHeight(), bandHeight));
        const auto channelBars = layoutBars (channel, band);
        bars.insert (bars.end(), channelBars.begin(), channelBars.end());
    }

    return bars;
}

//==============================================================================
void RemakeAudioVisualizerComponent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (showBackground)
    {
        const juce::Rectangle<float> plate (6.0f, 6.0f, juce::jmax (width - 12.0f, 0.0f), juce::jmax (height - 12.0f, 0.0f));
        juce::Path shape;

        if (squareStyle)
            shape.addRectangle (plate);
        else
            shape.addRoundedRectangle (plate, 8.0f);

        // The clip stays reduced for the rest of paint, so the bars, loop marker and drag tint are
        // also cut to the plate's shape.
        g.reduceClipRegion (shape);
        // The gradient runs from transparent red at the top to an alpha of 0x1a at the bottom.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x00ff0000), 0.0f, 0.0f, juce::Colour (0x1aff0000), 0.0f, height, false));
        g.fillAll();
    }

    juce::Path bars;

    for (const auto& bar : getBars())
        bars.addRectangle (bar);

    if (! bars.isEmpty())
    {
        // The glow is rendered from the bar shapes before the bars are filled over it.
        glow.render (g, bars);
        g.setColour (juce::Colour (accentColour));
        g.fillPath (bars);
    }

    if (showLoopMarker)
    {
        const auto x = getLoopMarkerX (getWidth(), loopPosition);
        g.setColour (juce::Colour (0xffd3d3d3));
        g.drawLine (x, 6.0f, x, height - 6.0f, 2.0f);
    }

    // The drag tint comes last, so it lightens everything beneath it while a file hovers.
    if (dragHover)
    {
        g.setColour (juce::Colour (0x1affffff));
        g.fillAll();
    }
}

void RemakeAudioVisualizerComponent::paintOverChildren (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (showOutline)
    {
        g.setColour (juce::Colour (0xff484a54));
        g.drawRoundedRectangle (4.0f, 4.0f, width - 8.0f, height - 8.0f, 8.0f, 1.0f);
    }

    if (squareStyle)
    {
        // The square frames the waveform as a display set into the speaker: a faint line with
        // brighter corner marks, so that it reads as a frame rather than as a stray box where
        // the speaker's rings cross it.
        const juce::Rectangle<float> frame (4.0f, 4.0f, width - 8.0f, height - 8.0f);
        g.setColour (juce::Colour (accentColour).withAlpha ((juce::uint8) 0x33));
        g.drawRect (frame, 1.0f);

        const auto mark = juce::jmin (cornerMarkLength, frame.getWidth() * 0.5f, frame.getHeight() * 0.5f);
        juce::Path corners;

        for (const auto& [corner, dx, dy] : { std::tuple { frame.getTopLeft(), 1.0f, 1.0f },
                                              std::tuple { frame.getTopRight(), -1.0f, 1.0f },
                                              std::tuple { frame.getBottomLeft(), 1.0f, -1.0f },
                                              std::tuple { frame.getBottomRight(), -1.0f, -1.0f } })
        {
            // Each mark lies inside the frame's line, on its pixels: an L of two bars 1 wide.
            const auto x = dx > 0.0f ? corner.x : corner.x - 1.0f;
            const auto y = dy > 0.0f ? corner.y : corner.y - 1.0f;
            // Marks on the right or bottom start one pixel in from the corner and extend back by
            // their length. At the bottom-right corner of a frame ending at x w - 4, the
            // horizontal bar covers w - 4 - mark to w - 4. Each mark is at most half the frame's
            // side, so the two marks on one edge never cross.
            corners.addRectangle (dx > 0.0f ? x : x - mark + 1.0f, y, mark, 1.0f);
            corners.addRectangle (x, dy > 0.0f ? y : y - mark + 1.0f, 1.0f, mark);
        }

        g.setColour (juce::Colour (accentColour).withAlpha ((juce::uint8) 0x99));
        g.fillPath (corners);
    }
}

void RemakeAudioVisualizerComponent::mouseDown (const juce::MouseEvent&)
{
    if (onMouseDown != nullptr)
        onMouseDown();
}

void RemakeAudioVisualizerComponent::mouseUp (const juce::MouseEvent&)
{
    if (onMouseUp != nullptr)
        onMouseUp();
}

//==============================================================================
bool RemakeAudioVisualizerComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file's extension decides. The path is built without the check that the File
    // constructor makes on it.
    return ! files.isEmpty() && juce::File::createFileWithoutCheckingPath (files[0]).hasFileExtension (getSampleFileExtensions());
}

void RemakeAudioVisualizerComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    dragHover = true;
    repaint();
}

void RemakeAudioVisualizerComponent::fileDragExit (const juce::StringArray&)
{
    dragHover = false;
    repaint();
}

void RemakeAudioVisualizerComponent::filesDropped (const juce::StringArray& files, int, int)
{
    dragHover = false;

    // Only the first file is handed on; any others are ignored.
    if (onFileDropped != nullptr && ! files.isEmpty())
        onFileDropped (juce::File (files[0]));
}

} // namespace halvorand::gui
