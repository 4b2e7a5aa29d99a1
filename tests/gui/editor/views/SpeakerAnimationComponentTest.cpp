/*
 * Tests for the speaker animation: a glowing circle whose cone swells and flashes white on
 * trigger, and rings that start at intervals, spread outwards and fade. The fixture stops the
 * component's timer and drives it with advance, one call per tick, so each test sets the
 * animation's time exactly. trigger may be called from another thread and is read on the next
 * tick. Radii follow the component's size. Snapshots check what is drawn, which areas each tick
 * repaints, and how often the circle and whole frames are drawn rather than copied.
 */
#include "editor/views/SpeakerAnimationComponent.h"
#include "support/GuiTestSupport.h"

#include <thread>

using halvorand::SpeakerAnimationComponent;

namespace
{
struct Speaker : public ::testing::Test
{
    Speaker()
    {
        // The timer is stopped before sizing so that only the ticks the tests call ever run. A
        // size of 550 by 550 puts the centre at 275, 275.
        speaker.stopTimer();
        speaker.setSize (550, 550);
    }

    // Counts only rings marked active; inactive slots stay in rings but are not counted.
    int activeRings() const
    {
        int count = 0;
        for (const auto& ring : speaker.rings)
            count += ring.active ? 1 : 0;
        return count;
    }

    SpeakerAnimationComponent speaker;
};
} // namespace

TEST_F (Speaker, TakesItsRadiiFromItsSize)
{
    // At 550, rings start at 140.25 and end at half the smaller side, 275. The cone rests at 176
    // and may grow to 247.5.
    EXPECT_FLOAT_EQ (speaker.ringStartRadius, 0.255f * 550.0f);
    EXPECT_FLOAT_EQ (speaker.ringEndRadius, 275.0f);
    EXPECT_FLOAT_EQ (speaker.coneRestRadius, 0.32f * 550.0f);
    EXPECT_FLOAT_EQ (speaker.coneMaxRadius, 0.45f * 550.0f);

    speaker.setSize (300, 200);
    // Half of the smaller side: 200 / 2 = 100.
    EXPECT_FLOAT_EQ (speaker.ringEndRadius, 100.0f) << "the smaller side";
}

TEST_F (Speaker, ANoteFlashesAtFullLevelGrowsTheFlashAndFadesOver25Ticks)
{
    speaker.trigger();
    EXPECT_EQ (speaker.level.load(), 1.0f);

    speaker.advance();
    // The level falls by 0.04 per tick, so it takes 25 ticks to go from 1 to 0.
    EXPECT_FLOAT_EQ (speaker.level.load(), 0.96f);
    // The cone grows by 10 per tick, starting from the 55 it held before the first tick rather
    // than from its rest radius.
    EXPECT_FLOAT_EQ (speaker.coneRadius, 55.0f + 10.0f) << "from the radius it had";

    for (int tick = 1; tick < 24; ++tick)
        speaker.advance();

    EXPECT_GT (speaker.level.load(), 0.0f);
    // After 24 ticks, growth of 10 per tick has passed the largest radius. The cone is held there
    // while the level is still above zero.
    EXPECT_FLOAT_EQ (speaker.coneRadius, speaker.coneMaxRadius) << "grown to the largest radius and held";

    speaker.advance();
    // Twenty-five steps of 0.04 leave only float rounding, hence the tolerance.
    EXPECT_NEAR (speaker.level.load(), 0.0f, 1e-5);
    speaker.advance();
    // The note ends on the tick after the level reaches zero, not on that tick itself.
    EXPECT_FALSE (speaker.noteTriggered.load()) << "over once faded and grown";

    speaker.advance();
    // With no note sounding, the cone drops back to its rest radius.
    EXPECT_FLOAT_EQ (speaker.coneRadius, speaker.coneRestRadius);
}

TEST_F (Speaker, ANoteDuringAFlashStartsItAgainAtFullLevel)
{
    speaker.trigger();

    for (int tick = 0; tick < 10; ++tick)
        speaker.advance();

    // trigger runs on another thread and is joined, as from an audio callback. level and
    // noteTriggered are atomics, so the next tick reads what was stored.
    std::thread audio ([this] { speaker.trigger(); });
    audio.join();

    // A trigger in the middle of a flash resets the level straight to 1 rather than adding to what
    // is left.
    EXPECT_EQ (speaker.level.load(), 1.0f);
    speaker.advance();
    EXPECT_FLOAT_EQ (speaker.level.load(), 0.96f);
}

TEST_F (Speaker, RingsStartEveryTenTicksSpreadFasterOutwardsAndFade)
{
    // Rings start on every tenth tick, so nine ticks leave none.
    for (int tick = 0; tick < 9; ++tick)
        speaker.advance();
    EXPECT_EQ (activeRings(), 0);

    speaker.advance();
    ASSERT_EQ (activeRings(), 1);
    const auto& ring = speaker.rings[0];
    // The new ring is placed at the start radius and moved by its starting speed within the same
    // tick.
    EXPECT_FLOAT_EQ (ring.radius, speaker.ringStartRadius + speaker.ringSpeedStart) << "it starts and moves in the same tick";

    const auto firstStep = ring.radius - speaker.ringStartRadius;
    const auto before = ring.radius;
    speaker.advance();
    // The second step is larger than the first, so rings speed up on their way out. Their alpha
    // also drops below 1 as they go.
    EXPECT_GT (ring.radius - before, firstStep);
    EXPECT_LT (ring.alpha, 1.0f);

    // A ring lives until it passes the end radius; never more than six at once.
    for (int tick = 0; tick < 400; ++tick)
    {
        // The 400 ticks span many ring lifetimes, so both limits are checked while rings keep
        // starting and ending.
        speaker.advance();
        EXPECT_LE (activeRings(), 6);

        for (const auto& r : speaker.rings)
        {
            if (r.active)
            {
                EXPECT_LE (r.radius, speaker.ringEndRadius);
            }
        }
    }
}

TEST_F (Speaker, DrawsTheGlowingCircleAndAWhiteFlashOnlyWhileANoteSounds)
{
    const auto centre = juce::Point<int> (275, 275);

    auto idle = brolk::test::snapshot (speaker);
    brolk::test::keepImageIfAsked (idle, "speaker-idle");
    // At rest the centre pixel is fully transparent, because the middle of the circle draws
    // nothing.
    EXPECT_EQ (idle.getPixelAt (centre.x, centre.y).getAlpha(), 0) << "no flash at rest";

    // One pixel out along the x axis at the start radius lies on the drawn circle. Ten pixels
    // further out must still be tinted by the glow.
    const auto onCircle = idle.getPixelAt (centre.x + juce::roundToInt (speaker.ringStartRadius), centre.y);
    EXPECT_TRUE (brolk::test::isNear (onCircle, juce::Colour (0xffff8080), 16));
    EXPECT_TRUE (brolk::test::isReddish (idle.getPixelAt (centre.x + juce::roundToInt (speaker.ringStartRadius) + 10, centre.y)))
        << "the glow beside the circle";

    speaker.trigger();
    speaker.advance();
    auto lit = brolk::test::snapshot (speaker);
    brolk::test::keepImageIfAsked (lit, "speaker-note");
    const auto flash = lit.getPixelAt (centre.x, centre.y);
    // One tick after a trigger the centre is nearly opaque, bright and almost colourless: white.
    EXPECT_GT (flash.getAlpha(), 230);
    EXPECT_GT (flash.getBrightness(), 0.95f);
    EXPECT_LT (flash.getSaturation(), 0.05f);
}

namespace
{
/** The device pixels that differ between two pictures of the same size. */
std::vector<juce::Point<int>> changedPixels (const juce::Image& before, const juce::Image& after)
{
    // Compares every pixel within before's size, so both images must be the same size.
    std::vector<juce::Point<int>> changed;
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (after, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            if (a.getPixelColour (x, y) != b.getPixelColour (x, y))
                changed.emplace_back (x, y);

    return changed;
}

/** What a repaint of component areas covers in device pixels at a scale. */
juce::RectangleList<int> inDevicePixels (const juce::RectangleList<int>& areas, float scale)
{
    // Each area is scaled to device space and rounded outwards, so at 0.8 a repaint area covers
    // every device pixel it partly touches.
    juce::RectangleList<int> device;

    for (const auto& area : areas)
        device.add (area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer());

    return device;
}
} // namespace

TEST_F (Speaker, EachTickRepaintsEveryPixelItChangesAndAtRestLeavesTheMiddleAlone)
{
    speaker.setVisible (true); // a hidden component asks for no repaint
    // Collects the areas the component asks to repaint; it is cleared before each tick below.
    auto& recorder = brolk::test::RepaintRecorder::attachTo (speaker);
    // Inside the circle, where the output view lies, nothing moves while no note sounds.
    const auto middle = juce::Rectangle<int> (120, 120).withCentre (speaker.getLocalBounds().getCentre());

    // Rings on their way out first, then a note whose flash grows, fades and ends.
    for (int tick = 0; tick < 36; ++tick)
        speaker.advance();

    // One whole scale and one fractional scale, where repaint areas land on part pixels.
    for (const auto scale : { 1.0f, 0.8f })
    {
        // The 36 earlier ticks leave three rings under way. The note at tick 5 then grows, fades
        // over 25 ticks and ends within these 40.
        for (int tick = 0; tick < 40; ++tick)
        {
            if (tick == 5)
                speaker.trigger();

            const auto before = brolk::test::snapshot (speaker, scale);
            recorder.clear();
            speaker.advance();
            const auto after = brolk::test::snapshot (speaker, scale);

            // Any pixel that changed but lies outside every repainted device area counts as
            // missed.
            const auto repainted = inDevicePixels (recorder.areas, scale);
            int missed = 0;

            for (const auto& pixel : changedPixels (before, after))
                missed += repainted.containsPoint (pixel) ? 0 : 1;

            EXPECT_EQ (missed, 0) << "changed pixels left as they were, scale " << scale << ", tick " << tick;

            // Before the note at tick 5, repaints must keep out of the 120-pixel square in the
            // middle.
            if (tick < 5)
            {
                EXPECT_FALSE (recorder.areas.intersectsRectangle (middle)) << "at rest only the rings' band, scale " << scale << ", tick " << tick;
            }
        }
    }
}

TEST_F (Speaker, DrawsItsGlowingCircleOncePerSize)
{
    for (int tick = 0; tick < 20; ++tick)
    {
        speaker.advance();
        brolk::test::snapshot (speaker, 0.8f);
    }

    // Twenty frames at one size drew the circle once, so every later frame reused that drawing.
    EXPECT_EQ (speaker.getCirclePicture().getPaintCount(), 1);

    speaker.setSize (440, 440);
    speaker.advance();
    brolk::test::snapshot (speaker, 0.8f);
    // A new size needs a new circle, which is drawn once more.
    EXPECT_EQ (speaker.getCirclePicture().getPaintCount(), 2) << "drawn again for the new size";
}

TEST_F (Speaker, AtRestAFrameWhoseRingsStandAsInAnEarlierOneIsCopiedAndLooksAsIfComposed)
{
    // Set the same way on the fresh speaker below, so both compose frames under the same setting.
    speaker.setPaintsWhatLiesBehind (true);

    // Long enough for the rings to pass every arrangement they take.
    for (int tick = 0; tick < 100; ++tick)
    {
        // Rings start every ten ticks, so 100 ticks let each arrangement they take be composed and
        // kept once.
        speaker.advance();
        brolk::test::snapshot (speaker, 0.8f);
    }

    const auto composed = speaker.getComposedFrameCount();

    for (int tick = 0; tick < 40; ++tick)
    {
        speaker.advance();
        const auto copied = brolk::test::snapshot (speaker, 0.8f);

        // The same rings on a speaker that has kept no frame yet.
        SpeakerAnimationComponent fresh;
        fresh.stopTimer();
        fresh.setSize (speaker.getWidth(), speaker.getHeight());
        fresh.setPaintsWhatLiesBehind (true);
        fresh.rings = speaker.rings;
        const auto composedAfresh = brolk::test::snapshot (fresh, 0.8f);
        ASSERT_EQ (fresh.getComposedFrameCount(), 1);

        // The copied frame must match the composed one pixel for pixel.
        EXPECT_TRUE (changedPixels (composedAfresh, copied).empty()) << "tick " << tick;
    }

    EXPECT_EQ (speaker.getComposedFrameCount(), composed) << "every frame was a copy";

    // A note's flash is put together afresh.
    speaker.trigger();
    speaker.advance();
    brolk::test::snapshot (speaker, 0.8f);
    // A flash is not among the kept frames, so drawing it adds one composition.
    EXPECT_EQ (speaker.getComposedFrameCount(), composed + 1);
}
