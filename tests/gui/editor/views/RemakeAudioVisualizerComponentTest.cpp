/*
 * Checks a waveform view that cuts the first channel of a buffer into buckets of (-peak, peak)
 * pairs, lays those out as a row of bars inside a margin, and paints them with a loop marker and
 * an optional square frame. The bucket and bar rules are checked twice: through the static helpers
 * (analyse, getDrawingArea, layoutBars, getLoopMarkerX) with hand-made channels, and through
 * setBuffer and getBars on a sized view. The pixel tests snapshot the whole component. The drop
 * tests call the file-drag callbacks directly and watch dragHover and onFileDropped.
 */
#include "editor/views/RemakeAudioVisualizerComponent.h"
#include "support/GuiTestSupport.h"

#include <cmath>
#include <tuple>

using halvorand::gui::RemakeAudioVisualizerComponent;

namespace
{
juce::AudioBuffer<float> silence (int numSamples)
{
    // Cleared explicitly because a JUCE AudioBuffer built with a size leaves its samples
    // uncleared.
    juce::AudioBuffer<float> buffer (1, numSamples);
    buffer.clear();
    return buffer;
}

/** A decaying 55 Hz tone: the shape of an 808 hit. */
juce::AudioBuffer<float> decayingTone (int numSamples)
{
    // The right channel is the left negated, so the two channels together sum to silence.
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        // Assumes 44100 samples per second; the envelope exp(-4t) falls to about 0.018 by the end
        // of a 44100-sample buffer, the drop that FollowTheDecayOfADrum checks.
        const auto t = (float) i / 44100.0f;
        const auto x = std::exp (-4.0f * t) * std::sin (juce::MathConstants<float>::twoPi * 55.0f * t);
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, -x);
    }

    return buffer;
}

RemakeAudioVisualizerComponent::Channel channelOf (int numBuckets, float peak = 0.5f)
{
    RemakeAudioVisualizerComponent::Channel channel;
    // Every bucket gets the same pair, so bar heights depend only on peak and the area.
    channel.buckets.assign ((size_t) numBuckets, { -peak, peak });
    return channel;
}
} // namespace

//==============================================================================
// The bucket analysis.
TEST (WaveformBuckets, FewerThan256SamplesGiveNoBucketAndNoBar)
{
    RemakeAudioVisualizerComponent view;
    view.setSize (270, 270);
    // 255 samples are one short of the 256 that would fill the first bucket, so no bucket is made
    // and getBars is empty.
    view.setBuffer (silence (255));

    EXPECT_TRUE (view.channels[0].buckets.empty());
    EXPECT_TRUE (view.getBars().empty());
}

TEST (WaveformBuckets, TheFirstBucketHoldsSamples0To254AndEachLaterOneTheNext256)
{
    // An impulse in each place tells which bucket holds it.
    struct Case
    {
        int index;
        int bucketWithThePeak; // -1: not shown
    };

    // With 512 samples the first bucket covers indices 0..254 and the second 255..510; index 511
    // would start a third bucket that never fills, so its impulse shows nowhere.
    for (const auto& c : { Case { 0, 0 }, Case { 254, 0 }, Case { 255, 1 }, Case { 510, 1 }, Case { 511, -1 } })
    {
        auto buffer = silence (512);
        // A negative impulse still gives the pair (-0.8, 0.8): each bucket stores its peak
        // magnitude mirrored about zero.
        buffer.setSample (0, c.index, -0.8f);

        RemakeAudioVisualizerComponent::Channel channel;
        RemakeAudioVisualizerComponent::analyse (buffer.getReadPointer (0), 512, channel);
        ASSERT_EQ (channel.buckets.size(), 2u);

        for (int b = 0; b < 2; ++b)
        {
            const auto expected = b == c.bucketWithThePeak ? 0.8f : 0.0f;
            EXPECT_FLOAT_EQ (channel.buckets[(size_t) b].second, expected) << "impulse at " << c.index << ", bucket " << b;
            EXPECT_FLOAT_EQ (channel.buckets[(size_t) b].first, -expected) << "symmetric: (-p, p)";
        }
    }
}

TEST (WaveformBuckets, OnlyTheFirstChannelIsShown)
{
    RemakeAudioVisualizerComponent view;
    auto buffer = decayingTone (44100);
    // Silences the left channel, leaving the tone only on the right.
    buffer.clear (0, 0, buffer.getNumSamples());
    view.setBuffer (buffer);

    ASSERT_EQ (view.channels.size(), 1u);
    // 255 samples for the first bucket plus 171 full buckets of 256 give 172, which equals 44100 /
    // 256 in integer division.
    ASSERT_EQ (view.channels[0].buckets.size(), (size_t) 44100 / 256);

    for (const auto& bucket : view.channels[0].buckets)
        EXPECT_EQ (bucket.second, 0.0f) << "the right channel's tone is not drawn";
}

//==============================================================================
// The bars.
TEST (WaveformBars, AViewOf270PixelsDraws74BarsOneApart)
{
    const auto area = RemakeAudioVisualizerComponent::getDrawingArea (270, 270);
    // 24 pixels of margin on each side: 270 - 48 = 222.
    EXPECT_EQ (area, juce::Rectangle<float> (24.0f, 24.0f, 222.0f, 222.0f));

    const auto bars = RemakeAudioVisualizerComponent::layoutBars (channelOf (500, 1.0f), area);
    ASSERT_EQ (bars.size(), 74u);

    // 74 bars share the 222 pixels with 73 one-pixel gaps: (222 - 73) / 74 is about 2.014 pixels
    // each.
    const auto width = (222.0f - 73.0f) / 74.0f;
    EXPECT_NEAR (bars[0].getWidth(), width, 1e-4);
    EXPECT_NEAR (bars[1].getX() - bars[0].getRight(), 1.0f, 1e-4);
    EXPECT_NEAR (bars.back().getRight(), area.getRight(), 1e-3) << "the row fills the area";

    // A full-scale bucket makes a bar half the band high, centred on its middle line.
    EXPECT_NEAR (bars[0].getHeight(), 111.0f, 1e-4);
    EXPECT_NEAR (bars[0].getCentreY(), area.getCentreY(), 1e-4);
}

TEST (WaveformBars, FewerBucketsThanPlacesGiveOneBarEachAndATinyAreaOneBarOfTheMinimumWidth)
{
    const auto area = RemakeAudioVisualizerComponent::getDrawingArea (270, 270);
    // With only 10 buckets, fewer than the 74 places, each bucket gets its own bar.
    EXPECT_EQ (RemakeAudioVisualizerComponent::layoutBars (channelOf (10), area).size(), 10u);

    // A 1-pixel-wide area still gets one bar, widened to 2 pixels.
    const auto tiny = RemakeAudioVisualizerComponent::layoutBars (channelOf (500), { 24.0f, 24.0f, 1.0f, 100.0f });
    ASSERT_EQ (tiny.size(), 1u);
    EXPECT_EQ (tiny[0].getWidth(), 2.0f);
}

TEST (WaveformBars, FollowTheDecayOfADrum)
{
    RemakeAudioVisualizerComponent view;
    view.setSize (270, 270);
    view.setBuffer (decayingTone (44100));

    const auto bars = view.getBars();
    ASSERT_EQ (bars.size(), 74u);
    // The first bars see the tone near full height; the last, after about a second of exp(-4t)
    // decay, stays below a tenth of the first.
    EXPECT_GT (bars.front().getHeight(), 40.0f);
    EXPECT_LT (bars.back().getHeight(), bars.front().getHeight() * 0.1f);
    EXPECT_GT (bars[10].getHeight(), bars[40].getHeight());
}

//==============================================================================
// The pixels: bars in the accent over a faint red ground, the loop marker.
TEST (WaveformPicture, ShowsGlowingAccentBarsAndTheLoopMarkerWhereTheLoopStarts)
{
    RemakeAudioVisualizerComponent view;
    view.setSize (605, 121);
    view.showBackground = true;
    view.setBuffer (decayingTone (44100));

    // Sets loopPosition as a percent and counts bright, nearly grey pixels in the two columns x -
    // 1 and x, from y = 8 to 112.
    const auto markerAt = [&view] (float percent) {
        view.loopPosition = percent;
        const auto image = brolk::test::snapshot (view);
        brolk::test::keepImageIfAsked (image, "waveform-loop-" + juce::String (percent));
        const auto x = juce::roundToInt (RemakeAudioVisualizerComponent::getLoopMarkerX (605, percent));
        return brolk::test::countPixels (image, { x - 1, 8, 2, 105 }, [] (juce::Colour c) { return c.getBrightness() > 0.78f && c.getSaturation() < 0.1f; });
    };

    // The area of a 605-pixel view is 557 wide from x = 24. At 0 percent the marker is at x = 26.
    // At 100 percent it is at (557 - 4) / 2 + 24 = 300.5, halfway across rather than at the right
    // edge.
    EXPECT_FLOAT_EQ (RemakeAudioVisualizerComponent::getLoopMarkerX (605, 0.0f), 26.0f);
    EXPECT_FLOAT_EQ (RemakeAudioVisualizerComponent::getLoopMarkerX (605, 100.0f), (557.0f - 4.0f) * 0.5f + 24.0f);
    EXPECT_GT (markerAt (0.0f), 150);
    EXPECT_GT (markerAt (50.0f), 150);

    view.showLoopMarker = false;
    // With the marker turned off, the same column has no bright grey pixels.
    EXPECT_EQ (markerAt (50.0f), 0);

    // The first bar in the accent, a glow around it, the ground faintly red near the bottom.
    const auto image = brolk::test::snapshot (view);
    const auto firstBar = view.getBars().front();
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt ((int) firstBar.getCentreX(), (int) firstBar.getCentreY()), juce::Colour (0xffff8080), 12));
    EXPECT_TRUE (brolk::test::isReddish (image.getPixelAt ((int) firstBar.getCentreX(), (int) firstBar.getY() - 3)));
    // Near the bottom the faint red ground has some alpha, while x = 2 lies in the transparent
    // margin outside the plate.
    EXPECT_GT (image.getPixelAt (300, 112).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 60).getAlpha(), 0) << "outside the plate";
}

TEST (WaveformPicture, TheSquareStyleFramesTheViewWithAFaintLineAndBrighterCornerMarks)
{
    RemakeAudioVisualizerComponent view;
    view.setSize (260, 260);
    view.showLoopMarker = false;
    view.squareStyle = true;

    const auto image = brolk::test::snapshot (view);
    brolk::test::keepImageIfAsked (image, "waveform-square");
    const auto alpha = [&image] (int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };

    // The line one pixel wide, 4 pixels in; nothing outside it.
    EXPECT_EQ (alpha (130, 4), 0x33);
    EXPECT_EQ (alpha (4, 130), 0x33);
    EXPECT_EQ (alpha (255, 130), 0x33);
    EXPECT_EQ (alpha (130, 255), 0x33);
    EXPECT_EQ (alpha (130, 3), 0);
    EXPECT_EQ (alpha (130, 5), 0);

    // Each corner's mark runs along both sides for its length, on the line's own pixels (the
    // mark's 0x99 over the line's 0x33).
    const auto arm = (int) RemakeAudioVisualizerComponent::cornerMarkLength;

    // Each tuple is a corner pixel and the directions that lead inward from it along its two
    // sides.
    for (const auto& [x, y, dx, dy] : { std::tuple { 4, 4, 1, 1 }, std::tuple { 255, 4, -1, 1 }, std::tuple { 4, 255, 1, -1 }, std::tuple { 255, 255, -1, -1 } })
    {
        EXPECT_GE (alpha (x, y), 0x99) << x << ", " << y;
        // The mark is cornerMarkLength pixels long, so arm - 1 steps from the corner is still on
        // the mark and arm steps is back on the plain 0x33 line.
        EXPECT_GE (alpha (x + dx * (arm - 1), y), 0x99) << x << ", " << y;
        EXPECT_GE (alpha (x, y + dy * (arm - 1)), 0x99) << x << ", " << y;
        EXPECT_EQ (alpha (x + dx * arm, y), 0x33) << x << ", " << y;
        EXPECT_EQ (alpha (x + dx, y + dy), 0) << "the mark is one pixel wide";
    }
}

//==============================================================================
// Files dragged over the view.
TEST (WaveformDrop, TakesSampleFilesInAnyCaseAndRefusesOtherFiles)
{
    // Every kind of sample file the loader reads is taken (see SampleFileKindsTest).
    RemakeAudioVisualizerComponent view;
    // The extension test ignores case and takes .aif as well as .wav. Kick.wav.txt is refused
    // because only its last extension counts. An empty list is refused.
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/samples/Kick.wav" }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/samples/KICK.WAV" }));
    EXPECT_TRUE (view.isInterestedInFileDrag ({ "/samples/Kick.aif" }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ "/samples/Kick.mp3" }));
    EXPECT_FALSE (view.isInterestedInFileDrag ({ "/samples/Kick.wav.txt" }));
    // Only the first file is looked at, so a refused first file refuses the whole drag.
    EXPECT_FALSE (view.isInterestedInFileDrag ({ "/samples/Kick.mp3", "/samples/Kick.wav" })) << "the first file decides";
    EXPECT_FALSE (view.isInterestedInFileDrag ({}));
}

TEST (WaveformDrop, HighlightsWhileAFileIsOverItAndHandsOnTheFirstDroppedFile)
{
    RemakeAudioVisualizerComponent view;
    view.setSize (270, 270);
    juce::File dropped;
    view.onFileDropped = [&dropped] (juce::File file) { dropped = file; };

    const auto plain = brolk::test::snapshot (view);
    // Entering sets dragHover, and the highlight raises the alpha at the top edge, at (135, 5).
    view.fileDragEnter ({ "/samples/Kick.wav" }, 10, 10);
    EXPECT_TRUE (view.dragHover);
    const auto hovered = brolk::test::snapshot (view);
    EXPECT_GT (hovered.getPixelAt (135, 5).getAlpha(), plain.getPixelAt (135, 5).getAlpha());

    view.fileDragExit ({ "/samples/Kick.wav" });
    EXPECT_FALSE (view.dragHover);

    view.fileDragEnter ({ "/samples/Kick.wav" }, 10, 10);
    // The drop clears the hover and passes on only the first file, Kick.wav, dropping Snare.wav.
    view.filesDropped ({ "/samples/Kick.wav", "/samples/Snare.wav" }, 10, 10);
    EXPECT_FALSE (view.dragHover);
    EXPECT_EQ (dropped, juce::File ("/samples/Kick.wav"));
}
