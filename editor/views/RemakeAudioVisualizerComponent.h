#pragma once

#include "framework/gui/LayeredShadow.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

namespace halvorand::gui
{

/**
    The waveform view: a rendered sample as a row of glowing peak bars, one per 256 samples at
    most one per 3 pixels, with an optional loop-start marker. Pressing it plays the preview
    note (through onMouseDown and onMouseUp); a sample file dropped on it (any format the
    sample loader reads: getSampleFileExtensions) is handed to onFileDropped.

    The main face shows one under its speaker, the sample page another; the editor feeds both
    with every rendering of the sample.

    Message thread only.
*/
class RemakeAudioVisualizerComponent : public juce::Component,
                                       public juce::FileDragAndDropTarget
{
public:
    /** One displayed channel: its buckets as (minimum, maximum) pairs, and the running pair of
        the analysis. */
    struct Channel
    {
        std::vector<std::pair<float, float>> buckets;
        float runningMinimum = 0.0f;
        float runningMaximum = 0.0f;
    };

    RemakeAudioVisualizerComponent();
    ~RemakeAudioVisualizerComponent() override;

    /** Analyses the buffer's channels (as many as there are records: one) and repaints. */
    void setBuffer (const juce::AudioBuffer<float>& buffer);

    /** The bucket analysis of one channel: floor(n / 256) buckets, each (-p, p) with p the peak
        magnitude of its samples. The first bucket holds samples 0 .. 254, each later one the
        next 256; samples after the last full bucket are not shown. */
    static void analyse (const float* samples, int numSamples, Channel& channel);

    /** The bars of a channel within a band: k = min (buckets, max (1, (width + 1) / 3)) bars of
        width (width - (k - 1)) / k (at least 2), one pixel apart, centred on the band's middle
        line; a full-scale bucket makes a bar half the band high. */
    static std::vector<juce::Rectangle<float>> layoutBars (const Channel& channel, juce::Rectangle<float> band);

    /** The area the bars are drawn in: the view inset by 24 on every side. */
    static juce::Rectangle<float> getDrawingArea (int width, int height);

    /** Where the loop-start marker stands for a loop position in percent. */
    static float getLoopMarkerX (int width, float loopPositionPercent);

    /** Every bar of every channel as laid out at the view's present size. */
    std::vector<juce::Rectangle<float>> getBars() const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    static constexpr int samplesPerBucket = 256;
    static constexpr juce::uint32 accentColour = 0xffff8080;

    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;
    std::function<void (juce::File)> onFileDropped;
    std::vector<Channel> channels { 1 };
    LayeredShadow glow;
    float loopPosition = 0.0f;
    bool showLoopMarker = true;
    bool showOutline = false;
    bool squareStyle = false;
    bool showBackground = false;
    bool dragHover = false;

    /** The square style's corner marks: the length of each arm, in the view's pixels. */
    static constexpr float cornerMarkLength = 14.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemakeAudioVisualizerComponent)
};

} // namespace halvorand::gui
