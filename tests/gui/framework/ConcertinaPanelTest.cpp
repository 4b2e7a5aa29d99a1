/*
 * Tests for a container that stacks components at its full width and shares its height among them.
 * Panels are added at an index and may be owned by the container. Sizes change directly or with
 * animation. A change to one panel is taken from the others, within each panel's minimum and
 * maximum, so the sizes still add up to the height.
 */
#include "framework/gui/VDQConcertinaPanel.h"
#include "support/GuiTestSupport.h"

namespace
{
struct ThreePanels
{
    ThreePanels()
    {
        concertina.setSize (200, 300);
        // Index -1 appends, and false leaves ownership with the fixture. The children are declared
        // before the container, so they are destroyed after it.
        concertina.addPanel (-1, &a, false);
        concertina.addPanel (-1, &b, false);
        concertina.addPanel (-1, &c, false);
    }

    std::vector<int> sizes() const { return concertina.getPanelSizes(); }

    juce::Component a, b, c;
    VDQ::ConcertinaPanel concertina;
};
} // namespace

TEST (ConcertinaPanel, StacksItsPanelsAtFullWidthAndFindsThem)
{
    ThreePanels panels;
    EXPECT_EQ (panels.concertina.getNumPanels(), 3);
    EXPECT_EQ (panels.concertina.getFirstPanel(), &panels.a);
    EXPECT_EQ (panels.concertina.getPanel (2), &panels.c);
    EXPECT_EQ (panels.concertina.getPanel (3), nullptr);
    EXPECT_EQ (panels.concertina.indexOfComp (&panels.b), 1);

    ASSERT_TRUE (panels.concertina.setPanelSize (&panels.a, 100, false));
    ASSERT_TRUE (panels.concertina.setPanelSize (&panels.b, 120, false));

    EXPECT_EQ (panels.a.getBounds(), juce::Rectangle<int> (0, 0, 200, 100));
    EXPECT_EQ (panels.b.getBounds(), juce::Rectangle<int> (0, 100, 200, 120));
    // 300 − 100 − 120 leaves 80 for c.
    EXPECT_EQ (panels.c.getBounds(), juce::Rectangle<int> (0, 220, 200, 80));
}

TEST (ConcertinaPanel, ASizeChangeIsTakenFromThePanelsBelowFirstAndRespectsTheirLimits)
{
    ThreePanels panels;
    panels.concertina.setPanelSize (&panels.a, 100, false);
    panels.concertina.setPanelSize (&panels.b, 100, false);
    EXPECT_EQ (panels.sizes(), (std::vector<int> { 100, 100, 100 }));

    panels.concertina.setMinimumPanelSize (&panels.c, 60);
    panels.concertina.setPanelSize (&panels.b, 180, false);
    // b needs 80 more. c can give only 40 before reaching its minimum of 60, so the other 40 comes
    // from a above.
    EXPECT_EQ (panels.sizes(), (std::vector<int> { 60, 180, 60 })) << "c keeps its minimum, a gives the rest";

    panels.concertina.setMaximumPanelSize (&panels.b, 150);
    panels.concertina.setPanelSize (&panels.b, 250, false);
    // A request above the maximum stops at 150.
    EXPECT_EQ (panels.sizes()[1], 150);

    auto total = 0;
    for (auto size : panels.sizes())
        total += size;
    EXPECT_EQ (total, 300);
}

TEST (ConcertinaPanel, ExpandingAPanelFullyLeavesTheOthersTheirMinimums)
{
    ThreePanels panels;
    panels.concertina.setMinimumPanelSize (&panels.a, 20);
    panels.concertina.setMinimumPanelSize (&panels.c, 30);

    ASSERT_TRUE (panels.concertina.expandPanelFully (&panels.b, false));
    // 300 less the minimums of 20 and 30 leaves 250 for b.
    EXPECT_EQ (panels.sizes(), (std::vector<int> { 20, 250, 30 }));

    juce::Component stranger;
    // A component that is not one of the panels is refused.
    EXPECT_FALSE (panels.concertina.expandPanelFully (&stranger, false));
}

TEST (ConcertinaPanel, AnimatesToTheNewLayoutAndOwnsWhatItIsGiven)
{
    ThreePanels panels;
    panels.concertina.setPanelSize (&panels.a, 100, false);
    panels.concertina.setPanelSize (&panels.a, 200, true);

    // The animated change finishes on the message loop within five seconds.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return panels.a.getHeight() == 200; }, 5000));

    panels.concertina.removePanel (&panels.b);
    EXPECT_EQ (panels.concertina.getNumPanels(), 2);
    // Removing a panel also removes it as a child of the container.
    EXPECT_EQ (panels.b.getParentComponent(), nullptr);

    auto* owned = new juce::Component();
    juce::Component::SafePointer<juce::Component> watch (owned);
    panels.concertina.addPanel (0, owned, true);
    EXPECT_EQ (panels.concertina.getFirstPanel(), owned);
    panels.concertina.removePanel (owned);
    // The safe pointer clears once the component is deleted.
    EXPECT_EQ (watch.getComponent(), nullptr) << "an owned panel is deleted when removed";

    EXPECT_EQ (panels.concertina.createAccessibilityHandler()->getRole(), juce::AccessibilityRole::group);
}
