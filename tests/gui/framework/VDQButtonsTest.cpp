/*
 * Tests the framework's buttons through their properties, the paths they build, the pixels of
 * rendered snapshots and synthetic mouse events. VDQTextButton's font is half the button's height
 * unless fontHeight fixes it. VDQArrowButton's path is compared point by point, and its drawing is
 * checked through white-pixel columns and the alpha at chosen pixels. VDQImageButton, in a fixture
 * with a hand-set clock, is checked for its popup bubble and the delay before it reappears, hint
 * forwarding, staying down on exit, and its inset hit area. VDQSimpleImageButton's right click is
 * checked to open the parameter menu through a recording dialog service.
 */
#include "framework/gui/VDQButtons.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTestProcessor.h"

using brolk::test::mouseEvent;

//==============================================================================
namespace
{
// A fontHeight of -1 leaves the font to the height; expected is the font height the look and feel
// should return.
struct FontCase
{
    std::string name;
    int height;
    float fontHeight;
    float expected;
};

std::ostream& operator<< (std::ostream& out, const FontCase& c) { return out << c.name; }

class TextButtonFont : public ::testing::TestWithParam<FontCase>
{};
} // namespace

TEST_P (TextButtonFont, FollowsTheButtonsHeightUnlessFixed)
{
    const auto& c = GetParam();
    // The constructor text is both the shown text and the component name.
    VDQTextButton button ("Open Manual");
    button.fontHeight = c.fontHeight;
    button.setSize (120, c.height);

    EXPECT_EQ (button.getButtonText(), "Open Manual");
    EXPECT_EQ (button.getName(), "Open Manual");
    EXPECT_EQ (&button.getLookAndFeel(), &button.ownLookAndFeel);
    // A height of 40 gives 20 and 30 gives 15, while a fixed 12 wins over the height.
    EXPECT_FLOAT_EQ (button.getLookAndFeel().getTextButtonFont (button, button.getHeight()).getHeight(), c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Heights, TextButtonFont,
    ::testing::Values (FontCase { "FortyPixelsHigh", 40, -1.0f, 20.0f },
                       FontCase { "ThirtyPixelsHigh", 30, -1.0f, 15.0f },
                       FontCase { "FixedHeightIgnoresTheSize", 40, 12.0f, 12.0f }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
// Arrow buttons: the open chevron points left for "previous" and right for "next"; the
// filled triangle likewise.
namespace
{
// shape 0 is the open chevron and 1 the filled triangle; points are the path's points in order,
// and closed tells whether the path is closed.
struct ArrowCase
{
    std::string name;
    bool pointsRight;
    int shape;
    std::vector<juce::Point<float>> points;
    bool closed;
};

std::ostream& operator<< (std::ostream& out, const ArrowCase& c) { return out << c.name; }

class ArrowPath : public ::testing::TestWithParam<ArrowCase>
{};

// Walks the path and keeps x1,y1 of each element except closePath, which only sets closed. For the
// straight segments of these arrows, that gives each point in turn.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path, bool& closed)
{
    std::vector<juce::Point<float>> points;
    closed = false;

    for (juce::Path::Iterator it (path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::closePath)
            closed = true;
        else
            points.push_back ({ it.x1, it.y1 });
    }

    return points;
}
} // namespace

TEST_P (ArrowPath, HasItsFormInTheUnitSquare)
{
    const auto& c = GetParam();
    VDQArrowButton button ("arrow", c.pointsRight, 0xffffffff, c.shape);

    bool closed = false;
    const auto points = pathPoints (button.getArrowPath(), closed);

    EXPECT_EQ (closed, c.closed);
    ASSERT_EQ (points.size(), c.points.size());

    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].x, c.points[i].x, 1e-5f) << "point " << i;
        EXPECT_NEAR (points[i].y, c.points[i].y, 1e-5f) << "point " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Forms, ArrowPath,
    ::testing::Values (ArrowCase { "PreviousChevron", false, 0, { { 1, 0 }, { 0, 0.5f }, { 1, 1 } }, false },
                       ArrowCase { "NextChevron", true, 0, { { 0, 1 }, { 1, 0.5f }, { 0, 0 } }, false },
                       ArrowCase { "NextTriangle", true, 1, { { 0, 0 }, { 0, 1 }, { 1, 0.5f } }, true },
                       ArrowCase { "PreviousTriangle", false, 1, { { 1, 1 }, { 1, 0 }, { 0, 0.5f } }, true }),
    brolk::test::CaseName());
// clang-format on

namespace
{
// Each channel must be above 200, so partly covered edge pixels and darker colours are not
// counted.
bool isArrowWhite (juce::Colour c)
{
    return c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
}

/** The mean row of the arrow's white pixels in one column, or -1 when it has none. */
float meanWhiteRow (const juce::Image& image, int x)
{
    // For example, a column with white at rows 54 to 58 has a mean of 56.
    float sum = 0.0f;
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        if (isArrowWhite (image.getPixelAt (x, y)))
        {
            sum += (float) y;
            ++count;
        }

    return count > 0 ? sum / (float) count : -1.0f;
}

// The first and last columns holding any white pixel, or -1 for both when none do.
std::pair<int, int> whiteColumns (const juce::Image& image)
{
    int first = -1, last = -1;

    for (int x = 0; x < image.getWidth(); ++x)
        if (meanWhiteRow (image, x) >= 0.0f)
        {
            if (first < 0)
                first = x;
            last = x;
        }

    return { first, last };
}
} // namespace

TEST (VDQArrowButton, PreviousDrawsALeftChevronAndNextARightOne)
{
    VDQArrowButton previous ("previous", false, 0xffffffff, 0), next ("next", true, 0xffffffff, 0);

    // 80 by 112 makes 56 the mid-height that the tips are compared against.
    for (auto* button : { &previous, &next })
        button->setSize (80, 112); // twice the preset bar's arrows

    const auto left = brolk::test::snapshot (previous);
    const auto right = brolk::test::snapshot (next);
    brolk::test::keepImageIfAsked (left, "arrow-previous");

    const auto [leftFirst, leftLast] = whiteColumns (left);
    const auto [rightFirst, rightLast] = whiteColumns (right);
    // Both arrows must draw some white before their columns are read, since -1 would spoil the
    // checks below.
    ASSERT_GE (leftFirst, 0);
    ASSERT_GE (rightFirst, 0);

    // The chevron's tip is its one column at mid-height; its open side spans top to bottom.
    EXPECT_NEAR (meanWhiteRow (left, leftFirst), 56.0f, 3.0f) << "the tip of < is on the left";
    EXPECT_NEAR (meanWhiteRow (right, rightLast), 56.0f, 3.0f) << "the tip of > is on the right";

    // Within the arrow area (x from a third of the width over a quarter).
    EXPECT_GE (leftFirst, 80 / 3 - 2);
    // 80/3 is 26 and a quarter of 80 is 20, so the first white column must be at least 24 and the
    // last at most 48.
    EXPECT_LE (leftLast, 80 / 3 + 20 + 2);
}

TEST (VDQArrowButton, ADisabledButtonIsDrawnAtHalfAlphaAndConnectedSidesHaveSquareCorners)
{
    // 40 by 56, half the size of the previous test.
    VDQArrowButton button ("next", true, 0xffffffff, 0);
    button.setSize (40, 56);

    const auto enabled = brolk::test::snapshot (button);
    button.setEnabled (false);
    const auto disabled = brolk::test::snapshot (button);

    // A point of the body away from the arrow and the outline.
    EXPECT_EQ (enabled.getPixelAt (6, 48).getAlpha(), 255);
    // When disabled, the same body pixel drops from alpha 255 to about 128.
    EXPECT_NEAR (disabled.getPixelAt (6, 48).getAlpha(), 128, 2);

    EXPECT_EQ (enabled.getPixelAt (0, 0).getAlpha(), 0) << "a free corner is rounded";
    button.setEnabled (true);
    // Only the left side is connected: its corner pixel (1,1) is filled, while the top-right
    // corner (39,0) stays clear.
    button.setConnectedEdges (juce::Button::ConnectedOnLeft);
    const auto connected = brolk::test::snapshot (button);
    EXPECT_GT (connected.getPixelAt (1, 1).getAlpha(), 200) << "a connected corner is square";
    EXPECT_EQ (connected.getPixelAt (39, 0).getAlpha(), 0) << "the free side stays round";
}

TEST (VDQArrowButton, WithoutBackgroundOnlyTheArrowAndItsShadowAreDrawn)
{
    VDQArrowButton button ("previous", false, 0xffff8080, 1);
    button.drawBackground = false;
    button.setSize (40, 56);

    const auto image = brolk::test::snapshot (button);
    // (2,2) is where a background would be, and it stays transparent. The centre (20,28) of the 40
    // by 56 button must be within 4 of the triangle's fill colour.
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (20, 28), juce::Colour (0xffff8080), 4)) << "the triangle is filled";
}

//==============================================================================
namespace
{
// Overrides the clock the button reads, starting at 50000, so tests can step time by hand.
class TimedImageButton : public VDQImageButton
{
public:
    double now = 50000.0;

protected:
    double getMillisecondCounterHiRes() const override { return now; }
};

struct HintRecorder : public ContextualHelpManager
{
    // Records each hint instead of showing it.
    void showHint (juce::Component* component, const juce::String& text) override { hints.push_back ({ component, text }); }
    std::vector<std::pair<juce::Component*, juce::String>> hints;
};

juce::Image solidImage (int w, int h, juce::Colour colour)
{
    // A cleared ARGB image filled with one colour, so each state image can be told apart by its
    // first pixel.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

struct ImageButtonFixture : public ::testing::Test
{
    ImageButtonFixture()
    {
        parent.setSize (200, 200);
        // setButtonImages is also expected to make the button a visible child of parent.
        button.setButtonImages (parent, solidImage (26, 26, juce::Colours::red), solidImage (26, 26, juce::Colours::green),
                                solidImage (26, 26, juce::Colours::blue));
        // The button sits at (80, 100) with size 40 in a 200 by 200 parent. Because clicking
        // toggles its state, the bubble text alternates between offText and onText.
        button.setBounds (80, 100, 40, 40);
        button.popupParent = &parent;
        button.offText = "Compact";
        button.onText = "Expanded";
        button.setClickingTogglesState (true);
    }

    // A mouse event on the button at (x, y), with the given modifiers.
    juce::MouseEvent at (float x, float y, juce::ModifierKeys mods = {}) { return mouseEvent (button, { x, y }, mods, { x, y }); }

    juce::Component parent;
    TimedImageButton button;
};
} // namespace

TEST_F (ImageButtonFixture, TakesItsImagesAndBecomesAVisibleChild)
{
    EXPECT_EQ (button.getParentComponent(), &parent);
    EXPECT_TRUE (button.isVisible());
    EXPECT_EQ (button.imageWidth, 26);
    EXPECT_EQ (button.imageHeight, 26);
    EXPECT_EQ (button.getNormalImage().getPixelAt (0, 0), juce::Colour (juce::Colours::red));
    EXPECT_EQ (button.getOverImage().getPixelAt (0, 0), juce::Colour (juce::Colours::green));
    EXPECT_EQ (button.getDownImage().getPixelAt (0, 0), juce::Colour (juce::Colours::blue));
}

TEST_F (ImageButtonFixture, TheBubbleShowsTheToggleTextAndFollowsAClick)
{
    button.popupEnabled = true;
    button.popupInset = { 5, 5 };

    // A move with popupEnabled opens the bubble in parent, showing offText while the toggle is
    // off, with a 2000 timer.
    button.mouseMove (at (20, 20));
    auto* bubble = button.getPopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &parent);
    EXPECT_EQ (bubble->getText(), "Compact");
    EXPECT_EQ (bubble->getTimerInterval(), 2000);

    // Above the button's bounds reduced by 5 on each side: (85, 105, 30, 30).
    EXPECT_EQ (bubble->getBottom(), 105);
    EXPECT_NEAR (bubble->getBounds().getCentreX(), 100, 1);

    // Sets the toggle silently, then calls clicked directly; the bubble text must follow the new
    // state.
    button.setToggleState (true, juce::dontSendNotification);
    button.clicked();
    EXPECT_EQ (button.getPopup()->getText(), "Expanded");

    // Leaving the button closes the bubble.
    button.mouseExit (at (60, 20));
    EXPECT_EQ (button.getPopup(), nullptr);
}

TEST_F (ImageButtonFixture, TheBubbleDoesNotReappearWithin250MillisecondsOfClosing)
{
    button.popupEnabled = true;
    button.mouseMove (at (20, 20));
    // The bubble's timer closes it and records the dismissal at the clock's current 50000.
    button.getPopup()->timerCallback();
    EXPECT_EQ (button.getPopup(), nullptr);
    EXPECT_DOUBLE_EQ (button.lastPopupDismissal, button.now);

    // At 50250 the gap is exactly 250 and the bubble is refused; at 50251 the gap is 251 and it
    // shows again.
    button.now += 250.0;
    button.mouseMove (at (21, 20));
    EXPECT_EQ (button.getPopup(), nullptr) << "250 ms is not more than 250 ms";

    button.now += 1.0;
    button.mouseMove (at (22, 20));
    EXPECT_NE (button.getPopup(), nullptr);
}

TEST_F (ImageButtonFixture, MouseMovesSendTheHintWhenThereIsOneAndHintsAreOn)
{
    HintRecorder hints;
    button.hintManager = &hints;

    // Hints go to hintManager only when hintText is set and hintEnabled is on, and they name the
    // button itself.
    button.mouseMove (at (20, 20));
    EXPECT_TRUE (hints.hints.empty()) << "no hint text";

    button.hintText = "Switch between the compact and the expanded view";
    button.mouseMove (at (20, 20));
    ASSERT_EQ (hints.hints.size(), 1u);
    EXPECT_EQ (hints.hints[0].first, &button);
    EXPECT_EQ (hints.hints[0].second, button.hintText);

    button.hintEnabled = false;
    button.mouseMove (at (20, 20));
    EXPECT_EQ (hints.hints.size(), 1u);
}

TEST_F (ImageButtonFixture, LeavingWithTheButtonHeldKeepsItDown)
{
    // While the left button is held, leaving keeps the button down. Without it, the state returns
    // to normal, and a disabled button returns to normal even when held.
    button.mouseExit (at (60, 20, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (button.getState(), juce::Button::buttonDown);

    button.mouseExit (at (60, 20));
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);

    button.setEnabled (false);
    button.mouseExit (at (60, 20, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}

namespace
{
struct ImageHitCase
{
    std::string name;
    int x, y;
    bool hit;
};

std::ostream& operator<< (std::ostream& out, const ImageHitCase& c) { return out << c.name; }

// Joins the image button fixture with a parameter, so each point runs on a fresh, fully set up
// button.
class ImageButtonHitArea : public ImageButtonFixture, public ::testing::WithParamInterface<ImageHitCase>
{};
} // namespace

TEST_P (ImageButtonHitArea, HitsStrictlyInsideTheInsets)
{
    // On the 40 by 40 button, the hit area lies strictly between x 4 and 40-4 = 36 and between y 6
    // and 40-10 = 30. So 35 hits, while 4, 36, 6 and 30 miss.
    button.customHitArea = true;
    button.hitLeft = 4;
    button.hitTop = 6;
    button.hitRight = -4;
    button.hitBottom = -10;

    EXPECT_EQ (button.hitTest (GetParam().x, GetParam().y), GetParam().hit);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Points, ImageButtonHitArea,
    ::testing::Values (ImageHitCase { "Inside", 20, 20, true }, ImageHitCase { "OnTheLeftInset", 4, 20, false },
                       ImageHitCase { "OnTheTopInset", 20, 6, false }, ImageHitCase { "JustInsideTheRight", 35, 20, true },
                       ImageHitCase { "OnTheRightInset", 36, 20, false }, ImageHitCase { "OnTheBottomInset", 20, 30, false }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
TEST (VDQSimpleImageButton, ARightClickOffersTheParametersMenuInsteadOfPressing)
{
    brolk::test::RecordingDialogService dialogs;
    brolk::test::PresetTestProcessor processor;
    auto* parameter = processor.getParameterTree().getParameter ("paramKeytrack");

    VDQSimpleImageButton button;
    button.setBounds (0, 0, 30, 30);
    button.setClickingTogglesState (true);
    button.setParameter (parameter);
    // The context menu is on and offers MIDI learn, and onMidiLearn records the mapping's data1.
    button.contextMenuEnabled = true;
    button.contextMenu.midiLearnEnabled = true;

    juce::String learned;
    button.contextMenu.onMidiLearn = [&] (juce::VDQMidiMapping m) { learned = m.data1; };

    const juce::Point<float> p { 15.0f, 15.0f };
    // A right click opens a menu of the parameter's name, a separator and MIDI learn. It leaves
    // the button unpressed and still bound.
    button.mouseDown (mouseEvent (button, p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), p));

    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (dialogs.openMenus.front().menu),
               juce::StringArray ({ "Param: Keytrack", "---", "MIDI learn..." }));
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
    EXPECT_EQ (button.getParameter(), parameter);

    // Choosing the MIDI-learn item hands the parameter's id to onMidiLearn.
    dialogs.answerMenu (ParameterContextMenu::midiLearnItemId);
    EXPECT_EQ (learned, "paramKeytrack");

    // With the context menu off, the same right click opens no menu.
    button.contextMenuEnabled = false;
    button.mouseDown (mouseEvent (button, p, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), p));
    EXPECT_TRUE (dialogs.openMenus.empty());
}

TEST (VDQImageButton, WithoutAParentItsBubbleIsADesktopWindow)
{
    BROLK_REQUIRE_DISPLAY();
    juce::Component window;
    window.setBounds (300, 300, 200, 100);
    VDQImageButton button;
    // popupParent is left unset here, unlike in the fixture, and the test expects the bubble to go
    // on the desktop as a result.
    button.setButtonImages (window, solidImage (26, 26, juce::Colours::red), {}, {});
    button.setBounds (20, 20, 26, 26);
    button.popupEnabled = true;
    button.offText = "Off";
    window.addToDesktop (0);
    window.setVisible (true);

    button.mouseMove (mouseEvent (button, { 5.0f, 5.0f }, {}, { 5.0f, 5.0f }));
    ASSERT_NE (button.getPopup(), nullptr);
    EXPECT_TRUE (button.getPopup()->isOnDesktop());
    EXPECT_EQ (button.getPopup()->getText(), "Off");

    button.mouseExit (mouseEvent (button, { 40.0f, 5.0f }, {}, { 40.0f, 5.0f }));
    EXPECT_EQ (button.getPopup(), nullptr);
    // Taken off the desktop before the window and button are destroyed.
    window.removeFromDesktop();
}
