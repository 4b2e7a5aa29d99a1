// The open editor while nothing changes: what its timers repaint, and what a frame of the
// speaker's animation paints again.

#include "EditorFixture.h"

#include "framework/gui/VDQEQComponent.h"

using brolk::test::EditorFixture;

namespace
{
/** The Shape knob's look, counting how often the knob is drawn. */
struct CountingArcLook : public halvorand::gui::RemakeArcSliderLookAndFeel
{
    CountingArcLook()
    {
        orientation = 0;
        centred = 1.0f;
    }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position, float minimum, float maximum,
                           juce::Slider::SliderStyle style, juce::Slider& slider) override
    {
        ++draws;
        RemakeArcSliderLookAndFeel::drawLinearSlider (g, x, y, width, height, position, minimum, maximum, style, slider);
    }

    int draws = 0;
};

using EditorFrames = EditorFixture;
} // namespace

TEST_F (EditorFrames, TheFaceAroundTheSpeakerIsDrawnOnceWhileTheRingsMoveAndAgainWhenItChanges)
{
    auto& editor = open();
    auto& face = editor.root.mainFace;
    face.speaker.stopTimer();

    CountingArcLook look;
    face.shapeKnob.setLookAndFeel (&look);

    for (int frame = 0; frame < 5; ++frame)
    {
        face.speaker.advance();
        brolk::test::snapshot (editor);
    }

    EXPECT_EQ (look.draws, 1) << "drawn once, then copied in every frame";

    face.shapeKnob.setValue (face.shapeKnob.getMaximum());
    face.speaker.advance();
    brolk::test::snapshot (editor);
    EXPECT_EQ (look.draws, 2) << "drawn again when the knob turns";

    face.shapeKnob.setLookAndFeel (nullptr);
}

TEST_F (EditorFrames, TheScopeIsRepaintedOnlyWhenItsPointsChange)
{
    auto& editor = open();
    auto& page = editor.root.editPanel.widthPage;
    ASSERT_TRUE (page.scope.isVisible());
    auto& recorder = brolk::test::RepaintRecorder::attachTo (page.scope);

    const auto feed = [&page] (float level) {
        page.feedScope ([level] (juce::AudioBuffer<float>& copy) {
            copy.setSize (2, 512);
            copy.clear();
            copy.setSample (0, 100, level);
        });
    };

    // Enough silence to fill the ring, then more of it: the same picture.
    for (int tick = 0; tick < 12; ++tick)
        feed (0.0f);

    recorder.clear();

    for (int tick = 0; tick < 10; ++tick)
        feed (0.0f);

    EXPECT_TRUE (recorder.areas.isEmpty()) << "silence over silence repaints nothing";

    feed (0.5f);
    EXPECT_FALSE (recorder.areas.isEmpty()) << "a sound is shown";
}

TEST (ResponseDisplayTicks, RepaintNothingWhileNothingTheDisplayShowsChanges)
{
    VDQEQComponent view (juce::NormalisableRange<float> (0.707f, 3.5f), 12.0f, 30.0f, 10.0f, 30000.0f);
    view.setSize (580, 177);
    view.setVisible (true);
    auto& recorder = brolk::test::RepaintRecorder::attachTo (view);
    const juce::Point<float> outside (-50.0f, -50.0f);

    // The hover fade rises to its top within 30 ticks.
    for (int tick = 0; tick < 40; ++tick)
        view.tick (outside, false);

    brolk::test::snapshot (view); // shows what the ticks changed
    recorder.clear();

    for (int tick = 0; tick < 10; ++tick)
        view.tick (outside, false);

    EXPECT_TRUE (recorder.areas.isEmpty()) << "ticks with nothing new repaint nothing";

    view.tick ({ view.frequencyToX (60.0f), view.gainToY (1.0f) }, false); // the mouse over the band's node
    EXPECT_EQ (view.getHoveredBand(), 0);
    EXPECT_FALSE (recorder.areas.isEmpty()) << "the hover is shown";
}
