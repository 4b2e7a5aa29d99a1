#include "editor/views/RemakeLissajousVisualizerComponent.h"
#include "support/GuiTestSupport.h"

#include <limits>

// The width page's stereo scope: 5000 points of side (L - R) across and sum (L + R) down,
// clipped to its diamond.
using halvorand::gui::RemakeLissajousVisualizerComponent;

namespace
{
/** A stereo block of n samples, each pair given by a function of its index. */
juce::AudioBuffer<float> stereoBlock (int n, const std::function<std::pair<float, float> (int)>& sample)
{
    juce::AudioBuffer<float> block (2, n);

    for (int i = 0; i < n; ++i)
    {
        const auto [l, r] = sample (i);
        block.setSample (0, i, l);
        block.setSample (1, i, r);
    }

    return block;
}

juce::AudioBuffer<float> constantBlock (int n, float l, float r)
{
    return stereoBlock (n, [l, r] (int) { return std::pair { l, r }; });
}

struct Scope : public ::testing::Test
{
    Scope() { scope.setBounds (0, 0, 177, 177); }

    bool isPoint (juce::Colour c) const { return brolk::test::isNear (c, scope.pointColour, 6); }

    int countPoints (const juce::Image& image) const
    {
        return brolk::test::countPixels (image, image.getBounds(), [this] (juce::Colour c) { return isPoint (c); });
    }

    RemakeLissajousVisualizerComponent scope;
};

struct PixelCase
{
    std::string name;
    float left, right;
    juce::Point<int> pixel;
};

void PrintTo (const PixelCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScopePixel : public Scope,
                   public ::testing::WithParamInterface<PixelCase>
{};
} // namespace

// 177 x 177: the centre is (89, 89) and a unit of side or sum is 44.5 pixels; nothing is drawn
// on the outermost pixel or beyond.
TEST_P (ScopePixel, PutsAStereoSampleWhereItsSideAndSumSay)
{
    const auto& c = GetParam();
    scope.append (constantBlock (1, c.left, c.right));

    EXPECT_EQ (scope.getPixelFor (scope.points.getSample (0, 0), scope.points.getSample (1, 0)), c.pixel);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Samples, ScopePixel, ::testing::Values (
    PixelCase { "SilenceInTheCentre",                0.0f,  0.0f,  { 89, 89 } },
    PixelCase { "FullScaleMonoAtTheBottomCorner",    1.0f,  1.0f,  { 89, 175 } },
    PixelCase { "NegativeMonoAtTheTopCorner",       -1.0f, -1.0f,  { 89, 1 } },
    PixelCase { "HalfMonoHalfwayDown",               0.5f,  0.5f,  { 89, 133 } },
    PixelCase { "LeftOnlyOnTheLowerRightDiagonal",   0.5f,  0.0f,  { 111, 111 } },
    PixelCase { "RightOnlyOnTheLowerLeftDiagonal",   0.0f,  0.5f,  { 66, 111 } },
    PixelCase { "OppositePhaseAcross",               0.5f, -0.5f,  { 133, 89 } },
    PixelCase { "FarBeyondFullScaleKeptInside",     40.0f, -40.0f, { 175, 89 } },
    PixelCase { "NotANumberKeptInside",             std::numeric_limits<float>::quiet_NaN(), 0.0f, { 1, 1 } }),
    brolk::test::CaseName());
// clang-format on

TEST_F (Scope, KeepsTheLast5000PointsInARing)
{
    // 6000 samples, each a different level on the left only: the ring holds the last 5000.
    scope.append (stereoBlock (6000, [] (int i) { return std::pair { (float) i / 6000.0f, 0.0f }; }));

    EXPECT_EQ (scope.pointCount, 5000);
    EXPECT_EQ (scope.points.getNumSamples(), 5000);
    EXPECT_EQ (scope.getNumPointsWritten(), 5000);
    EXPECT_EQ (scope.writeIndex, 1000);

    // Entries 0..999 were overwritten by samples 5000..5999, the rest hold 1000..4999.
    EXPECT_FLOAT_EQ (scope.points.getSample (0, 0), 5000.0f / 6000.0f);
    EXPECT_FLOAT_EQ (scope.points.getSample (0, 999), 5999.0f / 6000.0f);
    EXPECT_FLOAT_EQ (scope.points.getSample (0, 1000), 1000.0f / 6000.0f);
    EXPECT_FLOAT_EQ (scope.points.getSample (1, 4999), 4999.0f / 6000.0f);

    // Blocks in a row continue where the last one ended.
    scope.append (constantBlock (4500, 0.25f, 0.25f));
    EXPECT_EQ (scope.writeIndex, 500);
    EXPECT_FLOAT_EQ (scope.points.getSample (1, 499), 0.5f);
    EXPECT_FLOAT_EQ (scope.points.getSample (0, 499), 0.0f);
}

TEST_F (Scope, AOneChannelBlockIsMono)
{
    juce::AudioBuffer<float> mono (1, 3);
    mono.setSample (0, 0, 0.5f);
    mono.setSample (0, 1, -0.25f);
    mono.setSample (0, 2, 1.0f);
    scope.append (mono);

    EXPECT_EQ (scope.getNumPointsWritten(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (scope.points.getSample (0, i), 0.0f) << "no side";
        EXPECT_EQ (scope.points.getSample (1, i), 2.0f * mono.getSample (0, i));
    }

    // A block without channels adds nothing.
    scope.append (juce::AudioBuffer<float> (0, 64));
    EXPECT_EQ (scope.getNumPointsWritten(), 3);
}

//==============================================================================
// Painting.
TEST_F (Scope, AScopeThatWasGivenNothingDrawsOnlyItsFrame)
{
    const auto image = brolk::test::snapshot (scope);

    EXPECT_EQ (countPoints (image), 0);
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (88, 88), scope.frameColour, 40)) << "the diagonals cross in the middle";
    EXPECT_GT (brolk::test::countPixels (image, image.getBounds(), [this] (juce::Colour c) { return brolk::test::isNear (c, scope.frameColour, 40); }),
               4 * 177)
        << "the outline, the diamond and the diagonals";

    // Silence appended: one point in the centre, nothing else.
    scope.append (constantBlock (512, 0.0f, 0.0f));
    const auto silent = brolk::test::snapshot (scope);
    EXPECT_EQ (countPoints (silent), 1);
    EXPECT_TRUE (isPoint (silent.getPixelAt (89, 89)));
}

TEST_F (Scope, PointsOutsideTheDiamondAreClippedAway)
{
    // Inside (side 0.4: x 106, y 89) and outside (side and sum 1.8: x 169, y 169, far beyond
    // the diamond's lower right edge but inside the component).
    scope.append (constantBlock (1, 0.2f, -0.2f));
    scope.append (constantBlock (1, 1.8f, 0.0f));
    ASSERT_EQ (scope.getPixelFor (scope.points.getSample (0, 1), scope.points.getSample (1, 1)), juce::Point<int> (169, 169));

    const auto image = brolk::test::snapshot (scope);
    brolk::test::keepImageIfAsked (image, "scope-clipping");

    EXPECT_TRUE (isPoint (image.getPixelAt (106, 89)));
    EXPECT_FALSE (isPoint (image.getPixelAt (169, 169)));
    EXPECT_EQ (countPoints (image), 1);
}

TEST_F (Scope, AMonoSignalDrawsAVerticalLineAndOneChannelADiagonal)
{
    // A 100 Hz sine at 48 kHz, a quarter of full scale: on both channels it runs up and down
    // the middle; on the left alone it runs along the diagonal through the centre.
    const auto sine = [] (int i) { return 0.25f * std::sin (juce::MathConstants<float>::twoPi * 100.0f * (float) i / 48000.0f); };

    scope.append (stereoBlock (4800, [&sine] (int i) { return std::pair { sine (i), sine (i) }; }));
    const auto mono = brolk::test::snapshot (scope);
    EXPECT_EQ (brolk::test::countPixels (mono, { 0, 0, 88, 177 }, [this] (juce::Colour c) { return isPoint (c); }), 0);
    EXPECT_EQ (brolk::test::countPixels (mono, { 90, 0, 87, 177 }, [this] (juce::Colour c) { return isPoint (c); }), 0);
    EXPECT_GT (brolk::test::countPixels (mono, { 89, 60, 1, 57 }, [this] (juce::Colour c) { return isPoint (c); }), 40);

    RemakeLissajousVisualizerComponent left;
    left.setBounds (0, 0, 177, 177);
    left.append (stereoBlock (4800, [&sine] (int i) { return std::pair { sine (i), 0.0f }; }));
    const auto image = brolk::test::snapshot (left);

    for (int offset : { -10, -5, 5, 10 })
        EXPECT_TRUE (isPoint (image.getPixelAt (89 + offset, 89 + offset))) << offset;
}
