#pragma once

#include "VDQComponentBase.h"
#include "VDQLookAndFeel.h"
#include "VDQSlider.h"

#include <functional>

/**
    A BPM box: the value as a whole number over an invisible vertical-drag knob (1 to 960 BPM,
    120 at start, 60 pixels of drag for the whole range) on an optional background picture.
    Every change goes to the tempo listener and the callback. A double click on a free part
    of the box is handed to the knob.

    Message thread only.
*/
class VDQTempoBoxComponent : public VDQComponentBase,
                             public juce::SettableTooltipClient
{
public:
    class TempoListener
    {
    public:
        virtual ~TempoListener() = default;
        virtual void tempoChanged (float bpm) = 0;
    };

    VDQTempoBoxComponent();
    ~VDQTempoBoxComponent() override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

    static constexpr int minimumTempo = 1;
    static constexpr int maximumTempo = 960;
    static constexpr int dragPixelsForFullRange = 60;

    std::function<void (float)> onTempoChange;
    VDQLookAndFeel lookAndFeel { {}, 0 };
    InvisibleSlider knob;
    juce::Label valueLabel;
    juce::ImageComponent background;
    TempoListener* tempoListener = nullptr;

private:
    void knobChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VDQTempoBoxComponent)
};
