#include "editor/views/AHDSREnvelopeComponent_V2.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"

#include <array>

// The drawn envelope of the envelopes page: where its points and handles lie, what a drag of
// a handle does, and the curve drawn through the handles.
using brolk::test::MouseDrag;
using halvorand::gui::AHDSREnvelopeComponent_V2;

namespace
{
/** The editor as the page sets it up: 455 x 121, 2000 ms per unit of position. */
struct EnvelopeEditor : public ::testing::Test
{
    EnvelopeEditor()
    {
        editor.timeForPosition = [] (float position) { return position * 2000.0f; };
        editor.curveColour = juce::Colour (0xffff8080);
        editor.setBounds (0, 0, 455, 121);
        editor.onHandleDragged = [this] (bool dragging, int index) {
            steps.push_back ({ dragging, index });
            draggingDuringCallback.push_back (editor.dragging);
        };
    }

    void setValues (float attack, float hold, float decay, float sustain, float release)
    {
        editor.attack = attack;
        editor.hold = hold;
        editor.decay = decay;
        editor.sustain = sustain;
        editor.release = release;
        editor.setHandlesFromValues();
    }

    juce::Point<float> handleCentre (int index)
    {
        return editor.getHandle (index).getLocalBounds().getCentre().toFloat();
    }

    AHDSREnvelopeComponent_V2 editor;
    std::vector<std::pair<bool, int>> steps;
    std::vector<bool> draggingDuringCallback;
};

struct LayoutCase
{
    std::string name;
    std::array<float, 5> values; // attack, hold, decay, sustain, release
    std::array<juce::Point<float>, 4> points;
};

void PrintTo (const LayoutCase& c, std::ostream* out)
{
    *out << c.name;
}

class EnvelopeLayout : public EnvelopeEditor,
                       public ::testing::WithParamInterface<LayoutCase>
{};
} // namespace

// 145 pixels per 1000 ms ((455 - 20) / 3) while the envelope fits in 3000 ms, so a whole unit
// of position (2000 ms) is 290 pixels; a longer envelope is drawn across the 435 pixels, its
// release ending at x = 445. Levels run from y = 10 (sustain 1) to y = 111 (the bottom margin).
TEST_P (EnvelopeLayout, PlacesEachPointAfterThePreviousOneAndCentresItsHandleOnIt)
{
    const auto& c = GetParam();
    const auto& v = c.values;
    setValues (v[0], v[1], v[2], v[3], v[4]);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR (editor.getCurvePoints()[(size_t) i].x, c.points[(size_t) i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR (editor.getCurvePoints()[(size_t) i].y, c.points[(size_t) i].y, 1e-3f) << "point " << i;

        const auto bounds = editor.getHandle (i).getBounds();
        EXPECT_EQ (bounds.getWidth(), 30);
        EXPECT_EQ (bounds.getHeight(), 30);
        // On the point's nearest pixel (a point halfway between two, 227.5, may take either).
        EXPECT_NEAR ((float) bounds.getCentreX(), c.points[(size_t) i].x, 0.5f) << "handle " << i;
        EXPECT_NEAR ((float) bounds.getCentreY(), c.points[(size_t) i].y, 0.5f) << "handle " << i;
    }

    // The handles carry the values: x for the times, y for the sustain level.
    EXPECT_EQ (editor.getHandle (0).x, v[0]);
    EXPECT_EQ (editor.getHandle (1).x, v[1]);
    EXPECT_EQ (editor.getHandle (2).x, v[2]);
    EXPECT_EQ (editor.getHandle (2).y, v[3]);
    EXPECT_EQ (editor.getHandle (3).x, v[4]);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Envelopes, EnvelopeLayout, ::testing::Values (
    LayoutCase { "AllAtZero",              { 0, 0, 0, 0, 0 },                { { { 10, 10 },  { 10, 10 },  { 10, 111 },    { 10, 111 } } } },
    // 4000 ms, longer than the 3000 that the width shows at 145 pixels per second: each stage a
    // quarter of the width.
    LayoutCase { "HalfwayAndHalfSustain",  { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, { { { 118.75f, 10 }, { 227.5f, 10 }, { 336.25f, 60.5f }, { 445, 111 } } } },
    LayoutCase { "ShortAttackFullSustain", { 0.1f, 0, 0.2f, 1, 0.3f },       { { { 39, 10 },  { 39, 10 },  { 97, 10 },     { 184, 111 } } } },
    LayoutCase { "OneLongStageThatFits",   { 0.1f, 0, 0.2f, 0.3f, 1 },       { { { 39, 10 },  { 39, 10 },  { 97, 80.7f },  { 387, 111 } } } },
    // Longer than 3000 ms: 8000 ms across 435 pixels, 2000 ms in 108.75 of them.
    LayoutCase { "AllAtTheirMaximum",      { 1, 1, 1, 1, 1 },                { { { 118.75f, 10 }, { 227.5f, 10 }, { 336.25f, 10 }, { 445, 111 } } } },
    // 5000 ms: 1000, 500, 2000 and 1500 ms in 87, 43.5, 174 and 130.5 pixels.
    LayoutCase { "MixedLongerThanTheSpan", { 0.5f, 0.25f, 1, 0.4f, 0.75f },   { { { 97, 10 },  { 140.5f, 10 }, { 314.5f, 70.6f }, { 445, 111 } } } }),
    brolk::test::CaseName());
// clang-format on

TEST_F (EnvelopeEditor, WithoutATimeFunctionEveryPointStandsAtTheStart)
{
    editor.timeForPosition = nullptr;
    setValues (0.7f, 0.7f, 0.7f, 0.25f, 0.7f);

    EXPECT_EQ (editor.getCurvePoints()[3], juce::Point<float> (10.0f, 111.0f));
    EXPECT_NEAR (editor.getCurvePoints()[2].y, 0.75f * 101.0f + 10.0f, 1e-3f);
}

TEST_F (EnvelopeEditor, TheCurveRunsFromTheStartDotThroughTheFourHandles)
{
    setValues (0.1f, 0.2f, 0.3f, 0.6f, 0.25f);

    // The path: the start dot, then the four points.
    const auto curve = editor.makeCurvePath();
    juce::Path::Iterator it (curve);
    std::vector<juce::Point<float>> vertices;

    while (it.next())
        vertices.push_back ({ it.x1, it.y1 });

    ASSERT_EQ (vertices.size(), 5u);
    EXPECT_EQ (vertices[0], juce::Point<float> (10.0f, 111.0f));

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (vertices[(size_t) i + 1], editor.getCurvePoints()[(size_t) i]);

    // Drawn: the middle of every segment is the curve's colour; far from the curve, above the
    // decay, the editor's background shows (transparent here).
    for (auto* handle : { &editor.getHandle (0), &editor.getHandle (1), &editor.getHandle (2), &editor.getHandle (3) })
        handle->setVisible (false);

    const auto image = brolk::test::snapshot (editor);
    brolk::test::keepImageIfAsked (image, "envelope-curve");

    for (size_t i = 0; i + 1 < vertices.size(); ++i)
    {
        const auto middle = (vertices[i] + vertices[i + 1]) * 0.5f;
        const auto pixel = image.getPixelAt (juce::roundToInt (middle.x), juce::roundToInt (middle.y));
        EXPECT_TRUE (brolk::test::isNear (pixel, editor.curveColour, 40)) << "segment " << i << ": " << pixel.toDisplayString (true);
    }

    EXPECT_FALSE (brolk::test::isNear (image.getPixelAt (400, 30), editor.curveColour, 60));
}

TEST_F (EnvelopeEditor, TheHandlesPaintTheirColourAndBrightenUnderTheMouse)
{
    setValues (0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
    auto& handle = editor.getHandle (1);
    handle.fillColour = juce::Colour (0xffff8080);

    const auto image = brolk::test::snapshot (handle);
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (15, 15), handle.fillColour, 4));

    // A 13.5-pixel circle in the 30-pixel handle, its glow around it.
    EXPECT_NEAR (AHDSREnvelopeComponent_V2::Handle::getDiameter (30, 30), 13.5f, 1e-6f);
    EXPECT_FALSE (brolk::test::isNear (image.getPixelAt (15, 24), handle.fillColour, 4));
    EXPECT_TRUE (brolk::test::isReddish (image.getPixelAt (15, 24)));
}

//==============================================================================
// Grabbing.
TEST_F (EnvelopeEditor, AHandleThatItsNeighbourOverlapsIsGrabbedAtItsOwnPoint)
{
    // A 20 ms hold: the hold's handle lies 2.9 pixels right of the attack's and covers most
    // of it.
    editor.setVisible (true);
    setValues (0.2f, 0.01f, 0.5f, 0.5f, 0.3f);
    const auto& points = editor.getCurvePoints();
    ASSERT_NEAR (points[1].x - points[0].x, 2.9f, 1e-3f);

    EXPECT_EQ (editor.getComponentAt (points[0]), &editor.getHandle (0));
    EXPECT_EQ (editor.getComponentAt (points[1]), &editor.getHandle (1));
    EXPECT_EQ (editor.getComponentAt (points[0] + juce::Point<float> (-8.0f, 6.0f)), &editor.getHandle (0));
    EXPECT_EQ (editor.getComponentAt (points[1] + juce::Point<float> (8.0f, 6.0f)), &editor.getHandle (1));

    // Away from every handle the editor itself is there.
    EXPECT_EQ (editor.getComponentAt (juce::Point<float> (400.0f, 40.0f)), &editor);
    EXPECT_EQ (editor.getHandleAt ({ 400.0f, 40.0f }), nullptr);
}

TEST_F (EnvelopeEditor, HandlesOnOnePointAreGrabbedTheEarliestLeftOfItAndTheLatestFromItRightwards)
{
    // No hold: attack and hold end on one point. No release and no sustain: the decay's and the
    // release's handles share the bottom corner.
    editor.setVisible (true);
    setValues (0.3f, 0.0f, 0.4f, 0.0f, 0.0f);
    const auto& points = editor.getCurvePoints();
    ASSERT_EQ (points[0], points[1]);
    ASSERT_EQ (points[2], points[3]);

    const juce::Point<float> left (-3.0f, 0.0f), right (3.0f, 0.0f);
    EXPECT_EQ (editor.getComponentAt (points[0] + left), &editor.getHandle (0));
    EXPECT_EQ (editor.getComponentAt (points[0]), &editor.getHandle (1));
    EXPECT_EQ (editor.getComponentAt (points[0] + right), &editor.getHandle (1));
    EXPECT_EQ (editor.getComponentAt (points[2] + left), &editor.getHandle (2));
    EXPECT_EQ (editor.getComponentAt (points[2] + right), &editor.getHandle (3));

    // The left half moves the attack, the hold following it; the right half pulls the hold out.
    {
        MouseDrag drag (editor.getHandle (0), editor.getHandle (0).getLocalPoint (&editor, points[0] + left));
        drag.byOnScreen (25.0f, 0.0f);
        drag.release();
    }

    EXPECT_NEAR (editor.attack, 0.4f, 1e-5f);
    EXPECT_EQ (editor.hold, 0.0f);

    {
        auto& grabbed = *editor.getComponentAt (editor.getCurvePoints()[1] + right);
        ASSERT_EQ (&grabbed, &editor.getHandle (1));
        MouseDrag drag (grabbed, grabbed.getLocalPoint (&editor, editor.getCurvePoints()[1] + right));
        drag.byOnScreen (25.0f, 0.0f);
        drag.release();
    }

    EXPECT_NEAR (editor.attack, 0.4f, 1e-5f);
    EXPECT_NEAR (editor.hold, 0.1f, 1e-5f);
    EXPECT_GT (editor.getCurvePoints()[1].x, editor.getCurvePoints()[0].x);
}

TEST_F (EnvelopeEditor, TheGridMarksEighthsOfASegmentOnTheCurvesTimeScale)
{
    for (auto* handle : { &editor.getHandle (0), &editor.getHandle (1), &editor.getHandle (2), &editor.getHandle (3) })
        handle->setVisible (false);

    // Line i at 10 + i x 125 ms on the curve's scale: 18.125 pixels apart while the envelope
    // fits in 3000 ms, 435 / 64 = 6.8 pixels when it lasts 8000. What the grid adds to the
    // picture lies on those lines and nowhere between them.
    const auto expectLines = [this] (float spacing, int count) {
        editor.showGrid = false;
        const auto without = brolk::test::snapshot (editor);
        editor.showGrid = true;
        const auto with = brolk::test::snapshot (editor);

        const auto differs = [&] (int x) {
            auto changed = 0;
            for (int y = 20; y < 100; ++y)
                changed += with.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
            return changed;
        };

        for (int i = 0; i < count; ++i)
        {
            const auto x = 10.0f + (float) i * spacing;
            EXPECT_GT (differs (juce::roundToInt (x)), 10) << "line " << i << " at " << x;

            if (i + 1 < count)
            {
                EXPECT_EQ (differs (juce::roundToInt (x + spacing * 0.5f)), 0) << "between lines " << i << " and " << i + 1;
            }
        }

        EXPECT_EQ (differs (449), 0) << "nothing beyond the last line";
    };

    setValues (0.2f, 0.2f, 0.2f, 0.5f, 0.2f);
    EXPECT_EQ (editor.getDrawnSpanMs(), 3000.0f);
    expectLines (18.125f, 25);

    setValues (1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (editor.getDrawnSpanMs(), 8000.0f);
    expectLines (435.0f / 64.0f, 65);
}

//==============================================================================
// Dragging.
TEST_F (EnvelopeEditor, TwoHundredFiftyPixelsOfDragSweepTheRangeAndEachStepIsReported)
{
    setValues (0.2f, 0.0f, 0.4f, 0.5f, 0.1f);

    {
        MouseDrag drag (editor.getHandle (0), handleCentre (0));
        drag.byOnScreen (50.0f, 0.0f);
        EXPECT_NEAR (editor.attack, 0.4f, 1e-5f);
        drag.byOnScreen (75.0f, -30.0f);
        EXPECT_NEAR (editor.attack, 0.7f, 1e-5f);
        drag.release();
    }

    // Handle 2 sets the decay across and the sustain up and down.
    {
        MouseDrag drag (editor.getHandle (2), handleCentre (2));
        drag.byOnScreen (-25.0f, -50.0f);
        drag.release();
    }

    EXPECT_NEAR (editor.decay, 0.3f, 1e-5f);
    EXPECT_NEAR (editor.sustain, 0.7f, 1e-5f);
    EXPECT_NEAR (editor.hold, 0.0f, 1e-6f) << "untouched";
    EXPECT_NEAR (editor.release, 0.1f, 1e-5f) << "untouched";

    // Each drag step (true) and each release (false), with the handle's index; the editor is
    // dragging during the steps and no longer when the release is reported.
    const std::vector<std::pair<bool, int>> expected { { true, 0 }, { true, 0 }, { false, 0 }, { true, 2 }, { false, 2 } };
    EXPECT_EQ (steps, expected);
    EXPECT_EQ (draggingDuringCallback, (std::vector<bool> { true, true, false, true, false }));

    // The points follow the drag.
    EXPECT_NEAR (editor.getCurvePoints()[0].x, 10.0f + 0.7f * 290.0f, 1e-3f);
    EXPECT_NEAR (editor.getCurvePoints()[2].y, 0.3f * 101.0f + 10.0f, 1e-3f);
}

TEST_F (EnvelopeEditor, AHandleStopsAtTheEndsOfItsRangeAndTurnsBackAtOnce)
{
    setValues (0.8f, 0.0f, 0.5f, 0.9f, 0.1f);

    MouseDrag drag (editor.getHandle (2), handleCentre (2));
    drag.byOnScreen (100.0f, -100.0f); // 0.4 more of each: beyond 1
    EXPECT_EQ (editor.decay, 0.9f);
    EXPECT_EQ (editor.sustain, 1.0f);

    drag.byOnScreen (500.0f, -500.0f); // further out: no effect
    EXPECT_EQ (editor.sustain, 1.0f);
    EXPECT_EQ (editor.decay, 1.0f);

    // Back by 25 pixels: a tenth of the range at once, no dead travel to come back first.
    drag.byOnScreen (-25.0f, 25.0f);
    EXPECT_NEAR (editor.decay, 0.9f, 1e-5f);
    EXPECT_NEAR (editor.sustain, 0.9f, 1e-5f);

    drag.byOnScreen (-1000.0f, 1000.0f);
    EXPECT_EQ (editor.decay, 0.0f);
    EXPECT_EQ (editor.sustain, 0.0f);
    drag.release();

    // Dragged up to the top, sustain 1 draws the decay's end on the top margin.
    MouseDrag up (editor.getHandle (2), handleCentre (2));
    up.byOnScreen (0.0f, -300.0f);
    up.release();
    EXPECT_EQ (editor.getCurvePoints()[2].y, 10.0f);
}

TEST_F (EnvelopeEditor, TheDragIsMeasuredInScreenPixelsWhateverTheGuiScale)
{
    // The editor shown at 0.6, as in the Mini window: 250 screen pixels still sweep the range.
    juce::Component window;
    window.setBounds (0, 0, 400, 200);
    window.addAndMakeVisible (editor);
    editor.setTransform (juce::AffineTransform::scale (0.6f));
    setValues (0.0f, 0.0f, 0.0f, 0.0f, 0.0f);

    MouseDrag drag (editor.getHandle (3), handleCentre (3));
    drag.byOnScreen (125.0f, 0.0f);
    drag.release();

    EXPECT_NEAR (editor.release, 0.5f, 0.005f);
    editor.setTransform ({});
}

TEST_F (EnvelopeEditor, ValuesSetDuringADragWaitUntilItIsReleased)
{
    setValues (0.2f, 0.2f, 0.2f, 0.2f, 0.2f);

    MouseDrag drag (editor.getHandle (1), handleCentre (1));
    drag.byOnScreen (25.0f, 0.0f);
    ASSERT_TRUE (editor.dragging);

    // A parameter change from elsewhere meanwhile moves no handle.
    editor.attack = 0.9f;
    editor.setHandlesFromValues();
    EXPECT_EQ (editor.getHandle (0).x, 0.2f);
    EXPECT_NEAR (editor.getHandle (1).x, 0.3f, 1e-5f);

    drag.release();
    EXPECT_FALSE (editor.dragging);
    editor.setHandlesFromValues();
    EXPECT_EQ (editor.getHandle (0).x, 0.9f);
}

TEST_F (EnvelopeEditor, ADisabledEditorIgnoresItsHandles)
{
    juce::Component parent;
    parent.addAndMakeVisible (editor);
    parent.setEnabled (false);
    setValues (0.2f, 0.2f, 0.2f, 0.2f, 0.2f);

    MouseDrag drag (editor.getHandle (0), handleCentre (0));
    drag.byOnScreen (100.0f, 0.0f);
    drag.release();

    EXPECT_EQ (editor.attack, 0.2f);
    EXPECT_TRUE (steps.empty());
    EXPECT_FALSE (editor.dragging);
}
