#pragma once

#include "framework/gui/LayeredShadow.h"
#include "framework/gui/VDQComponentBase.h"

#include <atomic>
#include <vector>

namespace halvorand
{

/**
    The speaker in the middle of the main face: an accent circle with a red glow, rings that
    keep spreading outwards (a new one every ten ticks), and a white flash that jumps to full
    opacity when a note starts, grows from its rest radius to its largest and fades over 25
    ticks.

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

    /** One step of the animation (the timer's 33 ms tick). */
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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeakerAnimationComponent)
};

} // namespace halvorand
