/*
 * Tests for a bubble hint that appears pointing at a target rectangle and hides itself after a set
 * time. A subclass replaces the millisecond counter with a field the test moves, so timerCallback
 * can be called by hand and the expiry checked to the millisecond. Two tests run the real message
 * loop instead. Each test puts the bubble in a sized parent, against whose bounds its placement is
 * checked.
 */
#include "framework/gui/VDQBubbleMessageComponent.h"
#include "support/GuiTestSupport.h"

namespace
{
/** A bubble on a clock that the test moves. */
struct ClockedBubble : public VDQ::BubbleMessageComponent
{
    // timerCallback reads time through this override, so advancing now is the only way time passes
    // in these tests.
    juce::uint32 getMillisecondCounter() const override { return now; }
    using VDQ::BubbleMessageComponent::getContentSize;

    juce::uint32 now = 100000;
};

juce::AttributedString hintText (const juce::String& text)
{
    juce::AttributedString s;
    s.append (text, juce::Font (14.0f), juce::Colours::white);
    return s;
}

struct HintArea
{
    HintArea()
    {
        parent.setSize (400, 300);
        parent.addChildComponent (bubble);
    }

    juce::Component parent;
    ClockedBubble bubble;
};
} // namespace

TEST (BubbleMessageComponent, ShowsForFiveHundredMillisecondsOnItsSeventySevenMillisecondTimer)
{
    HintArea area;
    auto& bubble = area.bubble;

    bubble.showAt (juce::Rectangle<int> (100, 100, 40, 20), hintText ("Drive"));

    EXPECT_TRUE (bubble.isVisible());
    EXPECT_TRUE (bubble.isTimerRunning());
    EXPECT_EQ (bubble.getTimerInterval(), 77);
    // The expiry is 500 ms after the show, while the timer only checks it every 77 ms.
    EXPECT_EQ (bubble.getExpiryTime(), bubble.now + 500u);

    bubble.now += 500;
    bubble.timerCallback();
    // Exactly at the expiry the bubble stays; it hides only once the clock is past it.
    EXPECT_TRUE (bubble.isVisible()) << "not past the expiry yet";

    bubble.now += 1;
    bubble.timerCallback();
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_FALSE (bubble.isTimerRunning());
    // Hiding stops the timer and resets the expiry to 0.
    EXPECT_EQ (bubble.getExpiryTime(), 0u);
}

TEST (BubbleMessageComponent, EachShowRenewsTheExpiry)
{
    HintArea area;
    auto& bubble = area.bubble;

    bubble.showAt (juce::Rectangle<int> (10, 10, 40, 20), hintText ("Heat"));
    bubble.now += 400;
    bubble.showAt (juce::Rectangle<int> (60, 10, 40, 20), hintText ("Push"));

    // The second show replaces the expiry rather than keeping the earlier one.
    bubble.now += 400; // 800 ms after the first show, 400 after the second
    bubble.timerCallback();
    EXPECT_TRUE (bubble.isVisible());
}

TEST (BubbleMessageComponent, SizesItselfAroundItsBalancedTextAndPointsAtTheTarget)
{
    HintArea area;
    auto& bubble = area.bubble;

    // Sixty repeats of a word, long enough that the layout must wrap at its width limit of 512.
    bubble.showAt (juce::Rectangle<int> (150, 200, 40, 20), hintText (juce::String::repeatedString ("word ", 60)));

    const auto& layout = bubble.getTextLayout();
    EXPECT_LE (layout.getWidth(), 512.0f);
    EXPECT_GT (layout.getNumLines(), 1) << "a long hint wraps";

    int width = 0, height = 0;
    bubble.getContentSize (width, height);
    // The content size is the layout rounded up plus 20 across and 14 down. For example, a layout
    // 300.2 wide gives 321.
    EXPECT_EQ (width, (int) std::ceil (layout.getWidth()) + 20);
    EXPECT_EQ (height, (int) std::ceil (layout.getHeight()) + 14);

    // Placement keeps at least part of the bubble on the parent.
    EXPECT_TRUE (bubble.getBounds().intersects (area.parent.getLocalBounds()));
}

TEST (BubbleMessageComponent, ExpiresOnItsOwnWithTheMessageLoopRunning)
{
    juce::Component parent;
    parent.setSize (300, 200);
    VDQ::BubbleMessageComponent bubble;
    parent.addChildComponent (bubble);

    bubble.showAt (juce::Rectangle<int> (10, 10, 40, 20), hintText ("Width"));
    ASSERT_TRUE (bubble.isVisible());

    // In real time, the 77 ms timer must hide the bubble well within the five-second bound.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! bubble.isVisible(); }, 5000));
}

TEST (BubbleMessageComponent, FadesOutOverOneHundredAndFiftyMillisecondsOnScreen)
{
    // Skips the test when no display is available, since the fade needs an on-screen window.
    BROLK_REQUIRE_DISPLAY();

    juce::Component window;
    window.setSize (300, 200);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    ClockedBubble bubble;
    window.addChildComponent (bubble);
    bubble.showAt (juce::Rectangle<int> (10, 10, 40, 20), hintText ("Noise"));
    ASSERT_TRUE (bubble.isShowing());
    EXPECT_EQ (bubble.getFadeOutLength(), 150);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    bubble.now += 501;
    // One millisecond past the 500 ms expiry.
    bubble.timerCallback();

    // The bubble hides at once and a picture of it fades away.
    EXPECT_FALSE (bubble.isVisible());
    // The desktop animator carries the fade, and the message loop runs until it finishes.
    EXPECT_TRUE (animator.isAnimating());
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! animator.isAnimating(); }, 5000));

    window.removeFromDesktop();
}
