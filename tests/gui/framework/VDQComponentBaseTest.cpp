/*
 * Checks how VDQComponentBase turns design coordinates into pixel bounds at a scale, how a scale
 * change spreads through a tree of panels, and when a panel paints its debug fill. It also checks
 * the layouts of VDQViewContainerComponent and VDQMainContainerComponent, and
 * getNoteNameForFrequency. Float placements scale each edge and round outwards, while int
 * placements scale and round each value on its own to the nearest, with ties to even. Worked cases
 * pin down both rules. The last test sweeps several scales to show that float placements meeting
 * at one design edge never leave a gap.
 */
#include "framework/gui/VDQComponentBase.h"
#include "support/GuiTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// One row of the float table: the parent's scale, a design rectangle, and the pixel bounds
// expected on the child, with name labelling the case.
struct FloatPlacement
{
    const char* name;
    float scale;
    float x, y, w, h;
    juce::Rectangle<int> expected;
};

// Lets gtest print a row as its name in failure output.
std::ostream& operator<< (std::ostream& out, const FloatPlacement& c) { return out << c.name; }

class FloatScaledBounds : public ::testing::TestWithParam<FloatPlacement>
{};

// Same shape as FloatPlacement but with integer design values, which setScaledBounds rounds by a
// different rule.
struct IntPlacement
{
    const char* name;
    float scale;
    int x, y, w, h;
    juce::Rectangle<int> expected;
};

std::ostream& operator<< (std::ostream& out, const IntPlacement& c) { return out << c.name; }

class IntScaledBounds : public ::testing::TestWithParam<IntPlacement>
{};
} // namespace

TEST_P (FloatScaledBounds, RoundsTheLeftAndTopDownAndTheRightAndBottomUp)
{
    const auto& c = GetParam();
    VDQComponentBase parent;
    juce::Component child;
    parent.setScale (c.scale);
    // With float values the edges are scaled, not the width: left and top are floored, right and
    // bottom are ceiled, and the width is right minus left, so the child covers every pixel the
    // design rectangle touches.
    parent.setScaledBounds (child, c.x, c.y, c.w, c.h);
    // E.g. scale 0.75 with x -5, w 905: left floor (-3.75) = -4, right 900 × 0.75 = 675, width
    // 679. With y -9, h 700: top floor (-6.75) = -7, bottom ceil (691 × 0.75 = 518.25) = 519,
    // height 526.
    EXPECT_EQ (child.getBounds(), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, FloatScaledBounds,
    ::testing::Values (
        // 1.5 x 10.3 = 15.45: left 15, right ceil (30 + 15.45) = 46.
        FloatPlacement { "FractionalLeftAtOneAndAHalf", 1.5f, 10.3f, 0.0f, 20.0f, 5.0f, { 15, 0, 31, 8 } },
        FloatPlacement { "WholeValuesAtScaleOne", 1.0f, 295.0f, 0.0f, 905.0f, 700.0f, { 295, 0, 905, 700 } },
        FloatPlacement { "NegativeOriginRoundsTowardsMinusInfinity", 0.75f, -5.0f, -9.0f, 905.0f, 700.0f, { -4, -7, 679, 526 } },
        FloatPlacement { "FractionalEdgesGrowOutwards", 0.75f, 295.0f, 695.0f, 905.0f, 303.0f, { 221, 521, 679, 228 } }),
    brolk::test::CaseName());
// clang-format on

TEST_P (IntScaledBounds, RoundsEachValueToTheNearestWithTiesToEven)
{
    const auto& c = GetParam();
    VDQComponentBase parent;
    juce::Component child;
    parent.setScale (c.scale);
    // Here x, y, w and h are each scaled and rounded alone: at 0.5, 9 gives 4.5, which goes to 4,
    // and 7 gives 3.5, which goes to 4; at 0.8, 1003 gives 802.4, which goes to 802.
    parent.setScaledBounds (child, c.x, c.y, c.w, c.h);
    EXPECT_EQ (child.getBounds(), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, IntScaledBounds,
    ::testing::Values (
        // 1.5 -> 2, 4.5 -> 4, 7.5 -> 8: each half goes to the even neighbour.
        IntPlacement { "HalvesGoToTheEvenNeighbour", 1.5f, 1, 1, 3, 5, { 2, 2, 4, 8 } },
        IntPlacement { "TwoAndAHalfGoesDownToTwo", 0.5f, 5, 3, 7, 9, { 2, 2, 4, 4 } },
        IntPlacement { "DesignSizeAtPointEight", 0.8f, 0, 0, 1200, 1003, { 0, 0, 960, 802 } },
        IntPlacement { "ScaleOneKeepsDesignPixels", 1.0f, 0, 695, 1200, 303, { 0, 695, 1200, 303 } }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
namespace
{
/** parent
      +- a (panel)
      |   +- a1 (panel)
      +- plain (juce::Component)
      |   +- hidden (panel below a plain component)
      +- b (panel, already at the new scale)
          +- b1 (panel at another scale) */
struct PanelTree
{
    // Builds the tree in the diagram: a1 and b1 hang below panels, and hidden hangs below the
    // plain component.
    PanelTree()
    {
        parent.addAndMakeVisible (a);
        a.addAndMakeVisible (a1);
        parent.addAndMakeVisible (plain);
        plain.addAndMakeVisible (hidden);
        parent.addAndMakeVisible (b);
        b.addAndMakeVisible (b1);
    }

    // Each panel starts at the default scale, which the hidden check below shows to be 1.0.
    VDQComponentBase parent, a, a1, hidden, b, b1;
    juce::Component plain;
};
} // namespace

TEST (VDQComponentBase, AScaleChangeReachesEveryPanelWhoseScaleDiffers)
{
    PanelTree tree;
    tree.b.setScale (2.0f);
    tree.b1.setScale (0.5f);

    // setScale only sets the parent's own value; scaleChanged is what walks the children and
    // compares each panel's scale with the new one.
    tree.parent.setScale (2.0f);
    tree.parent.scaleChanged (2.0f);

    EXPECT_EQ (tree.a.getScale(), 2.0f);
    EXPECT_EQ (tree.a1.getScale(), 2.0f);

    // A panel that already has the scale is skipped with its subtree, and nothing below a
    // plain component is reached.
    EXPECT_EQ (tree.b1.getScale(), 0.5f);
    EXPECT_EQ (tree.hidden.getScale(), 1.0f);
}

TEST (VDQComponentBase, APanelWithANaNScaleCountsAsDifferent)
{
    PanelTree tree;
    // NaN compares unequal to every value, so the walk treats a's scale as differing from 1.0 and
    // overwrites it, even though the parent's scale is never set here.
    tree.a.setScale (std::numeric_limits<float>::quiet_NaN());

    tree.parent.scaleChanged (1.0f);

    EXPECT_EQ (tree.a.getScale(), 1.0f);
}

TEST (VDQComponentBase, AScaleChangeNeitherMovesNorResizesAnything)
{
    PanelTree tree;
    tree.a.setBounds (10, 20, 30, 40);
    // Only the scale is passed down; bounds set beforehand stay as they were.
    tree.parent.scaleChanged (1.5f);
    EXPECT_EQ (tree.a.getBounds(), juce::Rectangle<int> (10, 20, 30, 40));
}

TEST (VDQComponentBase, PaintsNothingUnlessBothDebugFlagsAreSet)
{
    VDQComponentBase panel;
    panel.setBounds (0, 0, 20, 10);

    // A fresh panel paints nothing at all.
    const auto blank = brolk::test::snapshot (panel);
    EXPECT_EQ (brolk::test::countPixels (blank, blank.getBounds(), brolk::test::isPainted), 0);

    // A colour alone is not enough; painting also waits for setDebugDraw.
    panel.setDebugColour (juce::Colour (0xff0000ff));
    const auto colourOnly = brolk::test::snapshot (panel);
    EXPECT_EQ (brolk::test::countPixels (colourOnly, colourOnly.getBounds(), brolk::test::isPainted), 0);

    panel.setDebugDraw (true);
    const auto debug = brolk::test::snapshot (panel);
    // With both set, the inside is filled with the debug colour, and the corner pixels (0,0) and
    // (19,9) show a separate border colour.
    EXPECT_EQ (debug.getPixelAt (5, 5), juce::Colour (0xff0000ff));
    EXPECT_EQ (debug.getPixelAt (0, 0), juce::Colour (0xffffff00));
    EXPECT_EQ (debug.getPixelAt (19, 9), juce::Colour (0xffffff00));
}

TEST (VDQViewContainerComponent, GivesPanelsItsWholeAreaAndLeavesOtherChildrenAlone)
{
    VDQViewContainerComponent container;
    VDQComponentBase panel;
    juce::Component other;
    other.setBounds (1, 2, 3, 4);
    container.addAndMakeVisible (panel);
    container.addAndMakeVisible (other);

    // Resizing stretches each VDQComponentBase child to the full 300 by 200, while the plain
    // component keeps the bounds it was given.
    container.setSize (300, 200);

    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (other.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
}

TEST (VDQMainContainerComponent, StacksItsAreasFromTheDesignSizesAtItsScale)
{
    VDQMainContainerComponent container;
    container.setSize (10, 10);

    // Before the owner gives design sizes every area is empty.
    EXPECT_TRUE (container.top.getBounds().isEmpty());
    EXPECT_TRUE (container.main.getBounds().isEmpty());
    EXPECT_TRUE (container.bottomBar.getBounds().isEmpty());

    // The design sizes are plain public fields; the layout is read after setting them, setting the
    // scale and calling resized() explicitly.
    container.width = 900;
    container.mainHeight = 700;
    container.topHeight = 20;
    container.bottomWidth = 600;
    container.bottomHeight = 30;
    container.setScale (0.75f);
    container.resized();

    // At 0.75, top is 20 → 15 high. Main starts at 15 and is 700 → 525 high. The bottom bar starts
    // at 15 + 525 = 540 and is 600 → 450 wide. The design height is 20 + 700 + 30 = 750.
    EXPECT_EQ (container.top.getBounds(), juce::Rectangle<int> (0, 0, 675, 15));
    EXPECT_EQ (container.main.getBounds(), juce::Rectangle<int> (0, 15, 675, 525));
    EXPECT_EQ (container.bottomBar.getBounds(), juce::Rectangle<int> (0, 540, 450, 22)); // 22.5 -> 22
    EXPECT_EQ (container.getDesignHeight(), 750);
}

TEST (VDQMainContainerComponent, ShowsTopAndMainButKeepsTheBottomBarHiddenAndPaintsBlack)
{
    VDQMainContainerComponent container;
    // Construction alone sets these visibility and opacity flags; no layout or scale is needed.
    EXPECT_TRUE (container.top.isVisible());
    EXPECT_TRUE (container.main.isVisible());
    EXPECT_FALSE (container.bottomBar.isVisible());
    EXPECT_TRUE (container.isOpaque());
    EXPECT_TRUE (container.main.isOpaque());
    EXPECT_EQ (container.main.getDebugColour(), juce::Colour (0xffff0000));

    container.setSize (8, 8);
    // Without design sizes, top and main are still empty, so the centre pixel comes from the
    // container's own black paint.
    EXPECT_EQ (brolk::test::snapshot (container).getPixelAt (4, 4), juce::Colour (0xff000000));
}

//==============================================================================
namespace
{
// A frequency and the note name expected for it; an empty note means no name.
struct NoteCase
{
    const char* name;
    float frequency;
    const char* note;
};

std::ostream& operator<< (std::ostream& out, const NoteCase& c) { return out << c.name; }

class NoteNames : public ::testing::TestWithParam<NoteCase>
{};
} // namespace

TEST_P (NoteNames, NameTheNearestEqualTemperedNote)
{
    // Going by the rows: 450 and 460 fall on either side of the A/Bb midpoint. 16.0 (below the
    // lowest C), 19950 (above the top Eb), -1 and NaN all give an empty name, while 25000 still
    // names Eb.
    EXPECT_EQ (getNoteNameForFrequency (GetParam().frequency), juce::String (GetParam().note));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Cases, NoteNames,
    ::testing::Values (
        NoteCase { "ConcertA", 440.0f, "A" },
        NoteCase { "BelowTheMidpointOfAAndBb", 450.0f, "A" },
        NoteCase { "AboveTheMidpointOfAAndBb", 460.0f, "Bb" },
        NoteCase { "LowestC", 16.35f, "C" },
        NoteCase { "MiddleC", 261.63f, "C" },
        NoteCase { "LowEFlat", 19.45f, "Eb" },
        NoteCase { "TopOfTheTable", 19912.13f, "Eb" },
        NoteCase { "AtAndAboveTwentyKilohertz", 25000.0f, "Eb" },
        NoteCase { "BelowTheTable", 16.0f, "" },
        NoteCase { "BetweenTheTableAndTwentyKilohertz", 19950.0f, "" },
        NoteCase { "NoFrequency", -1.0f, "" },
        NoteCase { "NotANumber", std::numeric_limits<float>::quiet_NaN(), "" }),
    brolk::test::CaseName());
// clang-format on

TEST (VDQComponentBase, PanelsThatMeetInDesignPixelsNeverLeaveAGapAtAnyScale)
{
    // Scales both below and above 1, so shrinking and growing are both covered.
    for (const auto scale : { 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 1.25f, 1.5f, 2.0f })
    {
        VDQComponentBase parent;
        parent.setScale (scale);
        juce::Component left, right;
        auto x = 0.0f;

        // Fractional widths, a large one and one under a pixel are summed into x, so later shared
        // edges carry fractional offsets.
        for (const auto width : { 37.3f, 300.0f, 12.7f, 905.0f, 0.5f })
        {
            // Both panels use the same design edge x + width. Left's right is the ceiling of that
            // edge and right's x is its floor, so right.getX() can never exceed left.getRight().
            // E.g. at scale 0.7 the edge 37.3 becomes 26.11: left ends at 27 and right starts at
            // 26, an overlap rather than a gap.
            parent.setScaledBounds (left, x, 3.3f, width, 10.0f);
            parent.setScaledBounds (right, x + width, 3.3f, 40.0f, 10.0f);
            EXPECT_LE (right.getX(), left.getRight()) << "scale " << scale << ", edge at " << x + width;
            x += width;
        }
    }
}
