// The open editor while nothing changes: what its timers repaint, and what a frame of the
// speaker's animation paints again.

#include "EditorFixture.h"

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
