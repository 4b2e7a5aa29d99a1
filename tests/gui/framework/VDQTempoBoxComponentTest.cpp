/*
 * Tests the tempo box component. The fixture gives the box a recording listener and a callback
 * vector, then lets the message loop run. The tests then check the knob's starting range and how
 * the children are stacked. They also check that dragging changes the value and notifies both the
 * listener and the callback, that the box lays itself out with and without a background image, and
 * that a double-click resets the knob.
 */
#include "framework/gui/VDQTempoBoxComponent.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"

using brolk::test::MouseDrag;

namespace
{
// Keeps every tempo the listener receives, in order, so the test can compare it with the
// callback's record.
struct TempoRecorder : public VDQTempoBoxComponent::TempoListener
{
    void tempoChanged (float bpm) override { values.push_back (bpm); }
    std::vector<float> values;
};

struct TempoBoxFixture : public ::testing::Test
{
    TempoBoxFixture()
    {
        box.setBounds (0, 0, 200, 60);
        box.tempoListener = &listener;
        box.onTempoChange = [this] (float bpm) { callbacks.push_back (bpm); };
        brolk::test::runMessageLoopFor (20); // the knob's initial value is set asynchronously
    }

    VDQTempoBoxComponent box;
    TempoRecorder listener;
    std::vector<float> callbacks;
};
} // namespace

TEST_F (TempoBoxFixture, StartsAt120OnARangeOf1To960InWholeBeats)
{
    EXPECT_DOUBLE_EQ (box.knob.getValue(), 120.0);
    EXPECT_EQ (box.valueLabel.getText(), "120");
    EXPECT_DOUBLE_EQ (box.knob.getMinimum(), 1.0);
    EXPECT_DOUBLE_EQ (box.knob.getMaximum(), 960.0);
    EXPECT_DOUBLE_EQ (box.knob.getInterval(), 1.0);

    // The knob lies over the number, the picture under both.
    const auto children = box.getChildren();
    // JUCE paints later children in front, so a lower index in the child list means the component
    // lies further back.
    EXPECT_LT (children.indexOf (&box.background), children.indexOf (&box.valueLabel));
    EXPECT_LT (children.indexOf (&box.valueLabel), children.indexOf (&box.knob));
}

TEST_F (TempoBoxFixture, SixtyPixelsOfDragCrossTheWholeRangeAndTheLabelShowsWholeNumbers)
{
    // Starting at the minimum makes the value after a drag easy to work out: 7 pixels should give
    // 1 + 959 × 7 / 60, about 112.9. The tolerance allows for rounding to whole beats.
    box.knob.setValue (1.0, juce::sendNotificationSync);

    MouseDrag drag (box.knob, { 25.0f, 15.0f });
    drag.by (0, -7);
    EXPECT_EQ (box.valueLabel.getText(), juce::String ((int) box.knob.getValue()));
    EXPECT_FALSE (box.valueLabel.getText().containsChar ('.'));
    EXPECT_NEAR (box.knob.getValue(), 1.0 + 959.0 * 7.0 / 60.0, 0.5);

    // Another 53 pixels makes 60 pixels in all, the whole range, so the value stops at the maximum
    // of 960.
    drag.by (0, -53);
    drag.release();
    EXPECT_DOUBLE_EQ (box.knob.getValue(), 960.0);
    EXPECT_EQ (box.valueLabel.getText(), "960");

    ASSERT_FALSE (listener.values.empty());
    EXPECT_FLOAT_EQ (listener.values.back(), 960.0f);
    EXPECT_EQ (callbacks, listener.values) << "the callback hears every change the listener hears";
}

TEST_F (TempoBoxFixture, LaysOutItsNumberAndKnobBesideThePictureWithAFontOfTheBoxsWidth)
{
    // The fixture's width is 200 and there is no image yet, so the background has no size. The
    // font height of 30 is 0.15 of the width.
    box.resized();
    EXPECT_EQ (box.valueLabel.getBounds(), juce::Rectangle<int> (0, 17, 50, 30));
    EXPECT_EQ (box.knob.getBounds(), juce::Rectangle<int> (0, 17, 50, 30));
    EXPECT_EQ (box.background.getBounds(), juce::Rectangle<int> (0, -1, 0, 0));
    EXPECT_FLOAT_EQ (box.valueLabel.getFont().getHeight(), 30.0f);

    box.background.setImage (juce::Image (juce::Image::ARGB, 40, 20, true));
    // Setting the bounds runs the layout again. The background takes the image's 40×20 size and
    // the knob moves right by those 40 pixels. The font shrinks to 0.15 × 100 = 15.
    box.setBounds (0, 0, 100, 60);
    EXPECT_EQ (box.background.getBounds(), juce::Rectangle<int> (0, -1, 40, 20));
    EXPECT_EQ (box.knob.getBounds(), juce::Rectangle<int> (40, 17, 50, 30));
    EXPECT_FLOAT_EQ (box.valueLabel.getFont().getHeight(), 15.0f);
}

TEST_F (TempoBoxFixture, ADoubleClickOnTheBoxResetsTheKnobAndOpensItsEditor)
{
    // The reset value of 140 differs from the current 90, so the test can see the reset happen.
    box.knob.setDoubleClickReturnValue (true, 140.0);
    box.knob.setValue (90.0, juce::sendNotificationSync);

    // This point is outside the knob's bounds of (0, 17, 50, 30), so the double-click lands on the
    // box itself.
    const juce::Point<float> free { 150.0f, 10.0f };
    box.mouseDoubleClick (brolk::test::mouseEvent (box, free, brolk::test::leftButton(), free, 2));

    EXPECT_DOUBLE_EQ (box.knob.getValue(), 140.0);
    ASSERT_NE (box.knob.getValueEditor(), nullptr);
    EXPECT_TRUE (box.knob.getValueEditor()->isVisible());
    EXPECT_EQ (box.knob.getValueEditor()->getParentComponent(), &box);
    EXPECT_EQ (box.knob.getValueEditor()->getText(), "140");
}
