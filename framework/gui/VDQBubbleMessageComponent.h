#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VDQ
{

/**
    The framework's message bubble, in which the editor shows hints: a text laid out with
    balanced lines, pointing at a component or an area. It expires 500 ms after it was shown
    (each further show renews that) and then fades out over 150 ms; mouse clicks do not close
    it. A timer checks the expiry every 77 ms.

    Message thread only.
*/
class BubbleMessageComponent : public juce::BubbleComponent,
                               public juce::Timer
{
public:
    BubbleMessageComponent();
    ~BubbleMessageComponent() override;

    /** Shows the text pointing at a component (on the desktop, or within this bubble's parent
        when it has one). With deleteSelfAfterUse the bubble deletes itself once hidden. */
    void showAt (juce::Component* target, const juce::AttributedString& text, bool deleteSelfAfterUse = false);

    /** Shows the text pointing at an area of this bubble's parent. */
    void showAt (juce::Rectangle<int> targetArea, const juce::AttributedString& text, bool deleteSelfAfterUse = false);

    void timerCallback() override;

    // clang-format off
    /** The counter of the expiry, in milliseconds; 0 while nothing is shown. */
    juce::uint32 getExpiryTime() const noexcept     { return expiryTime; }
    int getFadeOutLength() const noexcept           { return fadeOutLength; }
    const juce::TextLayout& getTextLayout() const   { return textLayout; }
    // clang-format on

    static constexpr int displayTimeMs = 500;
    static constexpr int timerIntervalMs = 77;
    static constexpr float maximumLineWidth = 512.0f;

protected:
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;

    /** JUCE's millisecond counter; tests replace it. */
    virtual juce::uint32 getMillisecondCounter() const;

private:
    void prepare (const juce::AttributedString& text, bool deleteSelfAfterUse);
    void startShowing();
    void hide (bool fade);

    int fadeOutLength = 150;
    int mouseClickCounter = 0;
    juce::uint32 expiryTime = 0;
    bool deleteAfterUse = false;
    juce::TextLayout textLayout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BubbleMessageComponent)
};

} // namespace VDQ
