#pragma once

#include "framework/gui/DevicePicture.h"
#include "framework/gui/LayeredShadow.h"
#include "framework/gui/OnScreenWatcher.h"
#include "framework/gui/VDQComponentBase.h"

#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace halvorand
{

/**
    The speaker in the middle of the main face: an accent circle with a red glow, rings that
    keep spreading outwards (a new one every ten ticks), and a white flash that jumps to full
    opacity when a note starts, grows from its rest radius to its largest and fades over 25
    ticks.

    Each tick repaints only what moved: the band around the centre that the rings swept (from
    where they were to where they are, halos included) and the flash's disc while it shows. A
    frame shows the flash as the last tick left it.

    A frame is put together in device pixels and copied to the window in one piece: the
    flash, the circle with its glow (which stays as it is: drawn once per size into a picture
    of device pixels, VDQ::DevicePicture), then the rings. Every ring passes the same radii
    (they all start at one radius and spread by one rule), so a ring is drawn once at each
    radius, and the pixels it covered are kept and blended into later frames. While no flash
    shows, the rings pass the same few arrangements over and over (a new ring every ten ticks,
    each spreading by the same rule): a frame made for one arrangement is kept and copied
    whenever the rings stand that way again.

    The animation stops while the speaker's window cannot be seen (a host may unmap it and keep
    it); when it can again, the rings go on from where they were, and the flash of a note that
    started meanwhile is not shown: that note is long past.

    trigger() may be called on any thread (the main face calls it on the audio thread for every
    host note-on); everything else runs on the message thread.
*/
class SpeakerAnimationComponent : public VDQComponentBase,
                                  public juce::Timer
{
public:
    struct Ring
    {
        bool active = false;
        float radius = 0.0f;
        float alpha = 1.0f;
    };

    SpeakerAnimationComponent();
    ~SpeakerAnimationComponent() override;

    /** A note started: the flash goes to full opacity. Any thread; allocation- and lock-free. */
    void trigger() noexcept;

    /** One step of the animation (the timer's 33 ms tick), and the repaint of what it moved. */
    void advance();

    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int tickIntervalMs = 33;

    std::vector<Ring> rings { 6 };
    float ringStartRadius = 50.0f;
    float ringEndRadius = 100.0f;
    float coneRestRadius = 55.0f;
    float coneMaxRadius = 100.0f;
    int tickCount = 0;
    int ringInterval = 10;
    juce::Colour ringColour { 0xffff8080 };

    /** Shared with the thread that triggers notes: a flag and the flash's opacity. */
    std::atomic<bool> noteTriggered { false };
    std::atomic<float> level { 0.0f };

    float coneRadius = 55.0f;
    float coneStep = 10.0f;
    float levelDecay = 0.04f;
    float ringSpeedStart = 1.0f;
    float ringSpeedEnd = 5.0f;
    LayeredShadow glow;

    /** How far a ring's drawing reaches beyond its radius, in pixels of the component: the
        widest stroke's half (10 / 2) and its anti-aliased edge, rounded up. */
    static constexpr float ringReach = 7.0f;

    const VDQ::DevicePicture& getCirclePicture() const noexcept { return circlePicture; }

    /** For an owner that puts the speaker on an opaque picture: the speaker then paints what
        lies behind it in its parent too (the components before it, on the window's black), once
        per size into a picture of its own, and is opaque, so that nothing behind it has to be
        painted again in each frame. */
    void setPaintsWhatLiesBehind (bool shouldPaintIt);

    /** How many frames have been put together (the rest were copies of a kept frame), for tests. */
    int getComposedFrameCount() const noexcept { return composedFrames; }

private:
    /** A ring as drawn at one radius and opacity, in the frame's pixels: the runs of pixels
        it covers, row by row (premultiplied, as JUCE's ARGB images hold them). */
    struct RingPixels
    {
        struct Run
        {
            int x, y, length, start;
        };

        std::vector<Run> runs;
        std::vector<juce::PixelARGB> pixels;
    };

    void paintFlash (juce::Graphics&);
    void paintCircle (juce::Graphics&);
    void paintWhatLiesBehind (juce::Graphics&);
    void drawCircle (juce::Graphics&);
    void paintRing (juce::Graphics&, const Ring&);
    const RingPixels& getRingPixels (const Ring&);
    void composeFrame();
    void makeStillImages();

    template <typename Pixel>
    void blendRings (const juce::Image::BitmapData& target);
    void repaintBand (float innerRadius, float outerRadius);

    /** The flash as the last tick left it: what paint shows. */
    float shownLevel = 0.0f;
    float shownConeRadius = 0.0f;

    VDQ::DevicePicture circlePicture;
    bool paintsWhatLiesBehind = false;
    juce::Image behind; // what lies behind, alone (under a flash), in the frame's pixels
    juce::Image still;  // what lies behind, with the circle, in the frame's pixels

    juce::Image frame;                                        // the speaker in device pixels
    juce::AffineTransform frameTransform;                     // the component's coordinates to the frame's pixels
    std::map<std::pair<float, float>, RingPixels> ringPixels; // by radius and opacity

    /** The rings' radii and opacities in the order they are drawn (from the innermost out):
        what a frame without a flash shows over the still image. */
    using Arrangement = std::vector<std::pair<float, float>>;
    Arrangement arrangementNow() const;
    std::map<Arrangement, juce::Image> keptFrames; // frames without a flash, by arrangement
    int composedFrames = 0;

    /** The rings pass ten arrangements (one for each tick between two rings' starts); more
        means something else moves them: then the kept frames are dropped and made again. */
    static constexpr size_t mostKeptFrames = 32;

    /** More sets of ring pixels than the rings ever pass (about 55) means something else moves
        them: then they are dropped and made again. */
    static constexpr size_t mostRingPixelSets = 256;

    void windowShownOrHidden (bool shown);

    VDQ::OnScreenWatcher windowWatcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeakerAnimationComponent)
};

} // namespace halvorand
