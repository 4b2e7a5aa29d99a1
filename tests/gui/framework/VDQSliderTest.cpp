/*
 * Tests VDQSlider: its setup, the typed value editor, fine dragging with shift, the reset gesture
 * per host type, double clicks, and the value bubble. They also cover binding to a parameter,
 * custom and thumb-only hit areas, two-value sliders, the parameter context menu and
 * InvisibleSlider. Most tests use a fixture that places a 100-pixel knob in a parent with range
 * 0..1 and a sensitivity of 100, so every pixel of drag is worth 0.01. TimedSlider replaces the
 * slider's clock, so bubble timings are driven by hand. The last tests need an X display: they put
 * real windows on the desktop and check bubble windows and keyboard focus, including inside a
 * host's own window.
 */
#include "framework/gui/VDQLookAndFeel.h"
#include "framework/gui/VDQSlider.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/HostsXConnection.h"
#include "support/PresetTestProcessor.h"

#include <thread>

using brolk::test::leftButton;
using brolk::test::MouseDrag;
using brolk::test::mouseEvent;

namespace
{
// These modifier flags are also stored as plain ints in the parameter cases below.
constexpr auto shift = juce::ModifierKeys::shiftModifier;
constexpr auto ctrl = juce::ModifierKeys::ctrlModifier;
constexpr auto alt = juce::ModifierKeys::altModifier;

/** A slider whose clock the test sets. */
class TimedSlider : public VDQSlider
{
public:
    // The tests advance this clock by hand, and the bubble's timeout and reopen checks compare
    // against it.
    double now = 100000.0;

protected:
    // Replaces the slider's time source, so no test waits in real time.
    double getMillisecondCounterHiRes() const override { return now; }
};

/** A 100 x 100 knob at (100, 100) in a 300 x 300 parent, set up as the editor does, range 0..1. */
struct SliderFixture : public ::testing::Test
{
    // Sets the slider up as the editor does. Setting popupParent makes the bubble a child of the
    // parent rather than a desktop window.
    SliderFixture()
    {
        parent.setSize (300, 300);
        VDQSlider::setUp (slider, &parent, &look, juce::Slider::RotaryVerticalDrag);
        slider.setBounds (100, 100, 100, 100);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.0, juce::dontSendNotification);
        slider.popupParent = &parent;
    }

    // Builds an event at a point in the slider's own coordinates, with the press position at the
    // same point.
    juce::MouseEvent at (float x, float y, juce::ModifierKeys mods = {}) { return mouseEvent (slider, { x, y }, mods, { x, y }); }

    VDQLookAndFeel look { {}, 0 };
    juce::Component parent;
    TimedSlider slider;
};

// The middle of the 100 × 100 knob in its own coordinates, where drags and double clicks start.
juce::Point<float> centre { 50.0f, 50.0f };
} // namespace

//==============================================================================
TEST_F (SliderFixture, SetUpDropsTheTextBoxAndOpensTheValueEditorInTheParentWithTheSlidersLook)
{
    EXPECT_EQ (slider.getParentComponent(), &parent);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (&slider.getLookAndFeel(), &look);
    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    // With a sensitivity of 100, a 100-pixel drag spans the whole range. The drag tests count
    // pixels against this.
    EXPECT_EQ (slider.getMouseDragSensitivity(), 100) << "the sensitivity given at construction";

    // A text editor watches the mouse and blinks its caret for as long as it exists: there is
    // none until a value is typed, and none after.
    EXPECT_EQ (slider.getValueEditor(), nullptr);
    // The parent holds only the slider because no editor exists until one is shown.
    EXPECT_EQ (parent.getNumChildComponents(), 1) << "the slider alone";

    // The editor is created in the slider's parent and uses the slider's look and feel.
    slider.showValueEditor (at (50, 50));
    auto* editor = slider.getValueEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getParentComponent(), &parent);
    EXPECT_EQ (&editor->getLookAndFeel(), &look);

    // Hiding deletes the editor, so the parent is back to one child.
    slider.hideValueEditor();
    EXPECT_EQ (slider.getValueEditor(), nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST_F (SliderFixture, TheValueEditorTakesItsStyleAndOpensCentredOnTheSliderPlusItsOffset)
{
    slider.setValueEditorStyle (120, 50, 32.0f, juce::Justification::centred);
    slider.valueEditorOffset = { 0, -20 };
    slider.setValue (0.5, juce::dontSendNotification);

    slider.showValueEditor (at (50, 50));

    ASSERT_NE (slider.getValueEditor(), nullptr);
    auto& editor = *slider.getValueEditor();
    EXPECT_TRUE (editor.isVisible());
    // The editor is centred on the slider's centre (150, 150). That gives x = 150 − 60 = 90 and y
    // = 150 − 25 = 125, and the offset of −20 moves it to 105.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (90, 105, 120, 50));
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 32.0f);
    EXPECT_EQ (editor.getJustificationType(), juce::Justification (juce::Justification::centred));
    // Calling juce::Slider's version directly bypasses any override, so the editor holds the base
    // text of 0.5.
    EXPECT_EQ (editor.getText(), slider.juce::Slider::getTextFromValue (0.5));
}

//==============================================================================
// Fine dragging: shift pressed or released in the middle of a drag continues from the
// present point at the new rate; the value never jumps.
namespace
{
struct DragCase
{
    std::string name;
    juce::Slider::SliderStyle style;
    // The direction of drag that raises the value for this style.
    juce::Point<float> up; // one pixel that raises the value
};

std::ostream& operator<< (std::ostream& out, const DragCase& c) { return out << c.name; }

class ShiftInTheMiddleOfADrag : public SliderFixture, public ::testing::WithParamInterface<DragCase>
{};
} // namespace

TEST_P (ShiftInTheMiddleOfADrag, KeepsTheValueAndChangesOnlyTheRate)
{
    const auto& c = GetParam();
    slider.setSliderStyle (c.style);
    // Turned off so that pressing at the centre does not jump a linear slider to the mouse
    // position.
    slider.setSliderSnapsToMousePosition (false);

    MouseDrag drag (slider, centre);
    drag.by (c.up.x * 20, c.up.y * 20);
    // At the normal sensitivity of 100, 20 pixels give 0.2.
    EXPECT_NEAR (slider.getValue(), 0.2, 1e-6) << "20 pixels of 100";

    drag.by (0, 0, shift);
    EXPECT_NEAR (slider.getValue(), 0.2, 1e-6) << "pressing shift does not move the value";
    // Holding shift switches the sensitivity to 1000 at once, and the drag continues from the
    // present point.
    EXPECT_EQ (slider.getMouseDragSensitivity(), 1000);

    drag.by (c.up.x * 50, c.up.y * 50, shift);
    // 50 pixels at 1000 add 0.05 to the 0.2.
    EXPECT_NEAR (slider.getValue(), 0.25, 1e-6) << "50 pixels of 1000";

    drag.by (0, 0);
    EXPECT_NEAR (slider.getValue(), 0.25, 1e-6) << "releasing shift does not move the value";
    EXPECT_EQ (slider.getMouseDragSensitivity(), 100);

    drag.by (c.up.x * 10, c.up.y * 10);
    // After release, 10 pixels at 100 add 0.1, giving 0.35. The later −35 pixels bring it back to
    // 0.
    EXPECT_NEAR (slider.getValue(), 0.35, 1e-6) << "back at the normal rate from the new point";

    drag.by (-c.up.x * 35, -c.up.y * 35);
    EXPECT_NEAR (slider.getValue(), 0.0, 1e-6);
    drag.release();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Styles, ShiftInTheMiddleOfADrag,
    ::testing::Values (DragCase { "RotaryVerticalDrag", juce::Slider::RotaryVerticalDrag, { 0.0f, -1.0f } },
                       DragCase { "RotaryHorizontalDrag", juce::Slider::RotaryHorizontalDrag, { 1.0f, 0.0f } },
                       DragCase { "RotaryHorizontalVerticalDrag", juce::Slider::RotaryHorizontalVerticalDrag, { 1.0f, 0.0f } },
                       DragCase { "LinearVertical", juce::Slider::LinearVertical, { 0.0f, -1.0f } },
                       DragCase { "LinearHorizontal", juce::Slider::LinearHorizontal, { 1.0f, 0.0f } },
                       DragCase { "LinearBar", juce::Slider::LinearBar, { 1.0f, 0.0f } }),
    brolk::test::CaseName());
// clang-format on

TEST_F (SliderFixture, ADragBegunWithShiftIsFineAndContinuesNormallyWhenShiftIsReleased)
{
    // The drag starts fine, so 100 pixels at 1000 give only 0.1. After shift is released, 10
    // pixels at 100 add 0.1.
    MouseDrag drag (slider, centre, shift);
    drag.by (0, -100, shift);
    EXPECT_NEAR (slider.getValue(), 0.1, 1e-6);

    drag.by (0, 0);
    drag.by (0, -10);
    EXPECT_NEAR (slider.getValue(), 0.2, 1e-6);
    drag.release();
}

TEST_F (SliderFixture, AtTheEndOfTheRangeTheFineDragStartsFromTheEndNotFromBeyondIt)
{
    MouseDrag drag (slider, centre);
    // 150 pixels would be 1.5, so the value clamps at 1.0.
    drag.by (0, -150);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.0);

    drag.by (0, 0, shift);
    // The fine drag counts from the clamped 1.0, not from 1.5, so 100 pixels down at 1000 give 0.9
    // at once.
    drag.by (0, 100, shift);
    EXPECT_NEAR (slider.getValue(), 0.9, 1e-6) << "moving back leaves the end at once";
    drag.release();
}

TEST_F (SliderFixture, ASensitivitySetOnTheSliderIsTheOneItsPressesUse)
{
    slider.setMouseDragSensitivity (60);
    // The sensitivity set on the slider is kept as the normal rate, which later presses and shift
    // releases return to.
    EXPECT_FLOAT_EQ (slider.normalDragSensitivity, 60.0f);

    MouseDrag drag (slider, centre);
    drag.by (0, -30);
    EXPECT_NEAR (slider.getValue(), 0.5, 1e-6) << "30 pixels of 60";

    slider.setMouseDragSensitivity (300);
    // After the change, 30 pixels at 300 add 0.1 from 0.5, giving 0.6.
    drag.by (0, -30);
    EXPECT_NEAR (slider.getValue(), 0.6, 1e-6) << "a change in the middle of a drag continues from the present point";
    drag.release();
}

TEST_F (SliderFixture, TheFineRateComesFromTheFactorWhenOneIsSet)
{
    slider.normalDragSensitivity = 250.0f;
    // Without a factor, the fine rate stays 1000 whatever the normal rate, whether 100 earlier or
    // 250 here.
    EXPECT_EQ (slider.getSensitivityFor (false), 250);
    EXPECT_EQ (slider.getSensitivityFor (true), 1000);

    slider.fineDragFactor = 6.5f;
    // With a factor, the fine rate is the normal rate times it: 250 × 6.5 = 1625.
    EXPECT_EQ (slider.getSensitivityFor (true), 1625);

    slider.normalDragSensitivity = 0.0f;
    EXPECT_EQ (slider.getSensitivityFor (false), 1) << "never a zero extent, which JUCE divides by";
}

//==============================================================================
// The reset gesture: ctrl alone in VST3 hosts, alt alone in AAX hosts; the press then drags
// nothing.
namespace
{
struct ResetCase
{
    std::string name;
    bool isAAX;
    // Raw modifier flags, held both during the press and during the drag.
    int keys;
    bool resets;
};

std::ostream& operator<< (std::ostream& out, const ResetCase& c) { return out << c.name; }

class ResetGesture : public SliderFixture, public ::testing::WithParamInterface<ResetCase>
{};
} // namespace

TEST_P (ResetGesture, ResetsToTheDefaultOrDragsNormally)
{
    const auto& c = GetParam();
    slider.isAAX = c.isAAX;
    // The false leaves JUCE's own double-click reset off, so 0.25 serves only as the value a reset
    // returns to.
    slider.setDoubleClickReturnValue (false, 0.25); // as a product binds its knobs
    slider.setValue (0.7, juce::dontSendNotification);

    MouseDrag drag (slider, centre, c.keys);
    drag.by (0, -30, c.keys);
    drag.release();

    EXPECT_EQ (slider.isResetGesture (juce::ModifierKeys (c.keys)), c.resets);
    // A reset sets 0.25 and the following 30-pixel drag moves nothing. Otherwise the drag adds 0.3
    // to 0.7 and clamps at 1.0.
    EXPECT_NEAR (slider.getValue(), c.resets ? 0.25 : 1.0, 1e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Hosts, ResetGesture,
    ::testing::Values (ResetCase { "Vst3CtrlResets", false, ctrl, true },
                       ResetCase { "Vst3AltDrags", false, alt, false },
                       ResetCase { "Vst3CtrlAltDrags", false, ctrl | alt, false },
                       ResetCase { "Vst3PlainDrags", false, 0, false },
                       ResetCase { "AaxAltResets", true, alt, true },
                       ResetCase { "AaxCtrlDrags", true, ctrl, false },
                       ResetCase { "AaxAltCtrlDrags", true, ctrl | alt, false }),
    brolk::test::CaseName());
// clang-format on

//==============================================================================
namespace
{
struct DoubleClickCase
{
    std::string name;
    bool editsValue;
    bool resets;
    bool editorOpens;
    double value;
};

std::ostream& operator<< (std::ostream& out, const DoubleClickCase& c) { return out << c.name; }

class DoubleClick : public SliderFixture, public ::testing::WithParamInterface<DoubleClickCase>
{};
} // namespace

// Whatever the settings, the double-click callback runs once with the hovered thumb, which is −1
// for this single-value slider.
TEST_P (DoubleClick, OpensTheEditorOrResetsAndAlwaysTellsItsCallback)
{
    const auto& c = GetParam();
    slider.doubleClickEditsValue = c.editsValue;
    // When both flags are set, opening the editor wins and the value is not reset.
    slider.doubleClickResets = c.resets;
    slider.setDoubleClickReturnValue (false, 0.25);
    slider.setValue (0.7, juce::dontSendNotification);

    int calls = 0, thumb = 0;
    slider.onDoubleClick = [&] (const juce::MouseEvent&, int hovered) { ++calls; thumb = hovered; };

    slider.mouseDoubleClick (mouseEvent (slider, centre, leftButton(), centre, 2));

    EXPECT_EQ (slider.getValueEditor() != nullptr && slider.getValueEditor()->isVisible(), c.editorOpens);
    EXPECT_NEAR (slider.getValue(), c.value, 1e-9);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (thumb, -1);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Settings, DoubleClick,
    ::testing::Values (DoubleClickCase { "EditsTheValue", true, false, true, 0.7 },
                       DoubleClickCase { "EditingWinsOverResetting", true, true, true, 0.7 },
                       DoubleClickCase { "ResetsToTheDefault", false, true, false, 0.25 },
                       DoubleClickCase { "DoesNeither", false, false, false, 0.7 }),
    brolk::test::CaseName());
// clang-format on

TEST_F (SliderFixture, WithJucesDoubleClickValueOnTheEditorOpensOnTheResetValue)
{
    // This time JUCE's own double-click return is on, so the value resets to 0.25 before the
    // editor opens and shows it.
    slider.setDoubleClickReturnValue (true, 0.25);
    slider.setValue (0.7, juce::dontSendNotification);

    slider.mouseDoubleClick (mouseEvent (slider, centre, leftButton(), centre, 2));

    EXPECT_DOUBLE_EQ (slider.getValue(), 0.25);
    ASSERT_NE (slider.getValueEditor(), nullptr);
    EXPECT_EQ (slider.getValueEditor()->getText(), slider.juce::Slider::getTextFromValue (0.25));
}

//==============================================================================
// Typed entry: only "+-.0123456789" can be typed; a lower-case k in the text multiplies by
// 1000; special texts read back as their values.
namespace
{
struct TypedCase
{
    std::string name;
    juce::String text;
    double value;
};

std::ostream& operator<< (std::ostream& out, const TypedCase& c) { return out << c.name; }

class TypedValue : public SliderFixture, public ::testing::WithParamInterface<TypedCase>
{};
} // namespace

TEST_P (TypedValue, ConfirmedWithReturnSetsTheValueAndClosesTheEditor)
{
    const auto& c = GetParam();
    // A step of 1 makes every accepted value an integer. Values outside 0..20000 clamp: −50 gives
    // 0, and 99k gives 99 000, which clamps to 20000.
    slider.setRange (0.0, 20000.0, 1.0);
    slider.setTextValueSuffix (" Hz");
    slider.setSpecialValueText (0.0f, "Off");
    slider.setValue (440.0, juce::dontSendNotification);

    slider.showValueEditor (at (50, 50));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    auto& editor = *slider.getValueEditor();
    editor.setText (c.text, false); // as if the slider's own text were edited
    // Return parses the text, including a lower-case k multiplier and the special text, then
    // deletes the editor.
    slider.textEditorReturnKeyPressed (editor);

    EXPECT_DOUBLE_EQ (slider.getValue(), c.value);
    EXPECT_EQ (slider.getValueEditor(), nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Texts, TypedValue,
    ::testing::Values (TypedCase { "PlainNumber", "1250", 1250.0 },
                       TypedCase { "NumberWithItsUnit", "1250 Hz", 1250.0 },
                       TypedCase { "KilohertzMultipliesByAThousand", "2.50 kHz", 2500.0 },
                       TypedCase { "LowerCaseKAlone", "3k", 3000.0 },
                       TypedCase { "UpperCaseKIsNoMultiplier", "3K", 3.0 },
                       TypedCase { "SpecialTextReadsAsItsValue", "Off", 0.0 },
                       TypedCase { "BelowTheRangeClamps", "-50", 0.0 },
                       TypedCase { "AboveTheRangeClamps", "99k", 20000.0 }),
    brolk::test::CaseName());
// clang-format on

TEST_F (SliderFixture, TheValueEditorRefusesCharactersOutsideTheNumberCharacters)
{
    slider.showValueEditor (at (50, 50));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    auto& editor = *slider.getValueEditor();
    editor.clear();
    // Text inserted at the caret passes the editor's character filter, which keeps only sign,
    // point and digit characters. setText, used in the typed cases, does not.
    editor.insertTextAtCaret ("a-2b.5 kHz+x9");
    EXPECT_EQ (editor.getText(), "-2.5+9");
}

TEST_F (SliderFixture, SpecialTextsShowInTheTextsButTheEditorOpensWithThePlainNumber)
{
    slider.setRange (0.0, 100.0, 1.0);
    slider.setSpecialValueText (0.0f, "Off");
    slider.setValue (0.0, juce::dontSendNotification);

    // Display texts use the special text, but the editor opens with the plain number.
    EXPECT_EQ (slider.getTextFromValue (0.0), "Off");
    EXPECT_EQ (slider.getTextFromValue (1.0), "1");
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("Off"), 0.0);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("off"), 0.0) << "JUCE's parse of a word";

    slider.showValueEditor (at (50, 50));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    EXPECT_EQ (slider.getValueEditor()->getText(), "0");
}

TEST_F (SliderFixture, EscapeAFocusElsewhereAndTheWheelCloseTheEditorWithoutChangingTheValue)
{
    slider.setValue (0.3, juce::dontSendNotification);

    slider.showValueEditor (at (50, 50));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    slider.getValueEditor()->setText ("0.9", false);
    // Escape deletes the editor and does not apply the typed 0.9.
    slider.textEditorEscapeKeyPressed (*slider.getValueEditor());
    EXPECT_EQ (slider.getValueEditor(), nullptr);

    slider.showValueEditor (at (50, 50));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    // Focus moving onto the editor itself keeps it open. Focus on any other component closes it.
    slider.globalFocusChanged (slider.getValueEditor());
    EXPECT_NE (slider.getValueEditor(), nullptr) << "its own focus keeps it open";
    slider.globalFocusChanged (&parent);
    EXPECT_EQ (slider.getValueEditor(), nullptr);

    slider.showValueEditor (at (50, 50));
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    // A wheel move over the slider closes the editor.
    slider.mouseWheelMove (at (50, 50), wheel);
    EXPECT_EQ (slider.getValueEditor(), nullptr);

    // This only rules out the typed 0.9, since the wheel may have moved the value.
    EXPECT_NE (slider.getValue(), 0.9);
}

//==============================================================================
// The value bubble.
TEST_F (SliderFixture, HoverShowsTheBubbleInItsParentWhichClosesAfterTheHoverTimeout)
{
    slider.popupEnabled = true;
    slider.setValue (0.5, juce::dontSendNotification);

    slider.mouseMove (at (50, 50));

    // With popupParent set in the fixture, the bubble becomes a child of the parent.
    auto* bubble = slider.getValuePopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_EQ (bubble->getParentComponent(), &parent);
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->getText(), slider.getTextFromValue (0.5));
    EXPECT_TRUE (bubble->isTimerRunning());
    // The bubble's timer runs at the hover timeout, 2000 ms here.
    EXPECT_EQ (bubble->getTimerInterval(), 2000);

    slider.now += 2000.0;
    // The callback closes the bubble and records the dismissal time from the slider's clock.
    bubble->timerCallback();
    EXPECT_EQ (slider.getValuePopup(), nullptr);
    EXPECT_DOUBLE_EQ (slider.lastPopupDismissal, slider.now);
}

TEST_F (SliderFixture, TheBubbleDoesNotReopenWithin250MillisecondsOfClosing)
{
    slider.popupEnabled = true;
    slider.mouseMove (at (50, 50));
    // The bubble closes at once, without the clock moving, so the dismissal time is the clock's
    // starting value.
    slider.getValuePopup()->timerCallback();

    slider.now += 249.0;
    // 249 ms after closing, a hover does not reopen it.
    slider.mouseMove (at (51, 50));
    EXPECT_EQ (slider.getValuePopup(), nullptr);

    slider.now += 2.0;
    // 251 ms after closing, the next hover reopens it.
    slider.mouseMove (at (52, 50));
    EXPECT_NE (slider.getValuePopup(), nullptr);
}

TEST_F (SliderFixture, WithoutAHoverTimeoutTheBubbleStaysUntilTheMouseLeaves)
{
    slider.popupEnabled = true;
    // A negative timeout starts no timer, so only the mouse leaving closes the bubble.
    slider.popupHoverTimeout = -1;

    slider.mouseMove (at (50, 50));
    ASSERT_NE (slider.getValuePopup(), nullptr);
    EXPECT_FALSE (slider.getValuePopup()->isTimerRunning());

    slider.mouseExit (at (150, 50));
    EXPECT_EQ (slider.getValuePopup(), nullptr);
}

TEST_F (SliderFixture, AReleaseOutsideClosesTheBubbleAtOnceAndOneInsideLeavesIt)
{
    slider.popupEnabled = true;

    slider.mouseDown (at (50, 50, leftButton()));
    ASSERT_NE (slider.getValuePopup(), nullptr) << "a press shows the bubble";
    slider.mouseUp (at (50, 50));
    EXPECT_NE (slider.getValuePopup(), nullptr);

    slider.mouseDown (at (50, 50, leftButton()));
    // The release is at x = 100, the slider's width, so it counts as outside.
    slider.mouseUp (mouseEvent (slider, { 100.0f, 50.0f }, {}, centre, 1, true));
    EXPECT_EQ (slider.getValuePopup(), nullptr) << "x = width is outside";
}

TEST_F (SliderFixture, TheBubbleFollowsTheValueAndShowsSpecialTexts)
{
    slider.popupEnabled = true;
    slider.setRange (0.0, 10.0, 1.0);
    slider.setSpecialValueText (0.0f, "Off");
    slider.setValue (3.0, juce::dontSendNotification);
    slider.mouseMove (at (50, 50));

    // A synchronous value change updates the open bubble's text, including the special text for 0.
    slider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (slider.getValuePopup()->getText(), "Off");

    slider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (slider.getValuePopup()->getText(), "7");
}

TEST_F (SliderFixture, TheBubbleSitsBelowTheSliderMovedByItsOffsetAndIsSizedByItsFont)
{
    slider.popupEnabled = true;
    slider.popupPlacement = juce::BubbleComponent::below;
    slider.popupOffset = { 0, -20 };
    slider.popupHeightFactor = 1.5f;
    look.popupFontHeight = 20.0f;
    slider.setValue (0.5, juce::dontSendNotification);

    slider.mouseMove (at (50, 50));
    auto* bubble = slider.getValuePopup();
    ASSERT_NE (bubble, nullptr);

    int width = 0, height = 0;
    bubble->getContentSize (width, height);
    EXPECT_EQ (width, (int) std::ceil (juce::Font (20.0f).getStringWidthFloat (bubble->getText())) + 18);
    // The content height is the popup font height × 1.6 × the height factor: 20 × 1.6 × 1.5 = 48.
    // The width is the text's width rounded up, plus 18.
    EXPECT_EQ (height, 48) << "20 x 1.6 x 1.5";

    // The slider's bottom is at 200 in the parent, so the bubble's top goes there, and the −20
    // offset moves it to 180. It stays centred on x 150.
    EXPECT_EQ (bubble->getY(), 180) << "under the slider's bottom (200) moved up by 20";
    EXPECT_NEAR (bubble->getBounds().getCentreX(), 150, 1);
}

TEST_F (SliderFixture, ADisabledSliderOrAnOpenEditorShowsNoBubble)
{
    slider.popupEnabled = true;
    slider.setEnabled (false);
    // A disabled slider shows no bubble even when asked directly, and neither does a slider whose
    // editor is open.
    slider.showValuePopup();
    EXPECT_EQ (slider.getValuePopup(), nullptr);

    slider.setEnabled (true);
    slider.showValueEditor (at (50, 50));
    slider.showValuePopup();
    EXPECT_EQ (slider.getValuePopup(), nullptr);
}

//==============================================================================
// Bound to a parameter through the attachment: a host change moves the slider, a drag or a
// reset writes the parameter inside begin/end gestures.
namespace
{
struct GestureLog : public juce::AudioProcessorParameter::Listener
{
    // Consecutive value changes collapse into one "value" entry, so a drag of many steps logs as
    // begin, value, end.
    void parameterValueChanged (int, float) override
    {
        if (events.empty() || events.back() != "value")
            events.push_back ("value");
    }

    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    std::vector<std::string> events;
};

struct BoundSlider : public SliderFixture
{
    // The attachment binds the slider to "paramLevel" of the test processor, and setParameter
    // gives the slider the same parameter.
    BoundSlider()
        : parameter (processor.getParameterTree().getParameter ("paramLevel")),
          attachment (processor.getParameterTree(), "paramLevel", slider)
    {
        slider.setParameter (parameter);
        // Turns JUCE's double-click reset off but keeps the return value the attachment set, which
        // is the parameter's default of 0.
        slider.setDoubleClickReturnValue (false, slider.getDoubleClickReturnValue());
        parameter->addListener (&log);
    }

    // The listener is removed in the destructor body, before the processor that owns the parameter
    // is destroyed as a member.
    ~BoundSlider() override { parameter->removeListener (&log); }

    // The current value in the parameter's own units, dB on the −60..12 range.
    float level() const { return parameter->convertFrom0to1 (parameter->getValue()); }

    brolk::test::PresetTestProcessor processor;
    juce::RangedAudioParameter* parameter;
    VDQSlider::SliderAttachment attachment;
    GestureLog log;
};
} // namespace

TEST_F (BoundSlider, KnowsItsParameterAndTakesItsRangeAndDefault)
{
    EXPECT_EQ (slider.getParameter(), parameter);
    EXPECT_DOUBLE_EQ (slider.getMinimum(), -60.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 12.0);
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.0);
}

TEST_F (BoundSlider, AHostChangeMovesTheSliderOnTheMessageThreadAndFromAnotherThread)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-12.0f));
    // A change made on the message thread reaches the slider before the call returns.
    EXPECT_NEAR (slider.getValue(), -12.0, 1e-3);

    std::thread automation ([this] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (6.0f)); });
    automation.join();

    // A change from another thread arrives later, so the message loop runs for up to 2000 ms until
    // the slider shows 6 dB.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return std::abs (slider.getValue() - 6.0) < 1e-3; }, 2000));
}

TEST_F (BoundSlider, ADragWritesTheParameterInsideOneGesture)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-30.0f));
    log.events.clear();

    MouseDrag drag (slider, centre);
    drag.by (0, -10);
    drag.by (0, -10);
    drag.release();

    // 20 pixels of 100 cover 0.2 of the 72 dB range, so −30 dB becomes −15.6 dB.
    EXPECT_NEAR (level(), -30.0f + 0.2f * 72.0f, 1e-3f) << "20 pixels of 100 over the range of 72 dB";
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin", "value", "end" }));
}

TEST_F (BoundSlider, AResetAndATypedValueEachWriteTheParameterInsideAGesture)
{
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-30.0f));
    log.events.clear();

    // Ctrl alone is the reset gesture here, because this slider is not set as an AAX one. It
    // returns to the default of 0 dB inside one gesture.
    slider.mouseDown (at (50, 50, leftButton (ctrl)));
    slider.mouseUp (at (50, 50, juce::ModifierKeys (ctrl)));
    EXPECT_NEAR (level(), 0.0f, 1e-3f);
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin", "value", "end" }));

    log.events.clear();
    slider.showValueEditor (at (50, 50));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    slider.getValueEditor()->setText ("-6.5", false);
    // A typed value also reaches the parameter inside its own begin and end pair.
    slider.textEditorReturnKeyPressed (*slider.getValueEditor());
    EXPECT_NEAR (level(), -6.5f, 1e-3f);
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin", "value", "end" }));
}

//==============================================================================
// Hit areas.
namespace
{
struct HitCase
{
    std::string name;
    int x, y;
    bool hit;
};

std::ostream& operator<< (std::ostream& out, const HitCase& c) { return out << c.name; }

class CustomHitArea : public SliderFixture, public ::testing::WithParamInterface<HitCase>
{};
class ThumbOnlyHit : public SliderFixture, public ::testing::WithParamInterface<HitCase>
{};
} // namespace

TEST_P (CustomHitArea, HitsStrictlyInsideTheInsets)
{
    // Insets are measured from each edge, with the right and bottom ones negative. On the 100 ×
    // 100 slider, a point hits only when 10 < x < 90 and 5 < y < 80, so every point on an inset
    // line misses.
    slider.customHitArea = true;
    slider.hitLeft = 10;
    slider.hitRight = -10;
    slider.hitTop = 5;
    slider.hitBottom = -20;

    EXPECT_EQ (slider.hitTest (GetParam().x, GetParam().y), GetParam().hit);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Points, CustomHitArea,
    ::testing::Values (HitCase { "InsideTopLeft", 11, 6, true }, HitCase { "OnTheLeftInset", 10, 50, false },
                       HitCase { "InsideRight", 89, 50, true }, HitCase { "OnTheRightInset", 90, 50, false },
                       HitCase { "OnTheTopInset", 50, 5, false }, HitCase { "InsideBottom", 50, 79, true },
                       HitCase { "OnTheBottomInset", 50, 80, false }),
    brolk::test::CaseName());
// clang-format on

TEST_P (ThumbOnlyHit, AFaderIsHitOnlyOnItsThumb)
{
    // An 80 x 300 fader at half value with a 40 x 60 thumb: the thumb's centre is at 150,
    // mapped onto [30, 270].
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBounds (0, 0, 80, 300);
    slider.thumbOnlyHit = true;
    slider.thumbWidth = 40;
    slider.thumbHeight = 60;
    slider.setValue (0.5, juce::dontSendNotification);

    // The 40 × 60 thumb centred at (40, 150) spans x 20–60 and y 120–180, and only points strictly
    // inside it hit.
    EXPECT_EQ (slider.hitTest (GetParam().x, GetParam().y), GetParam().hit);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Points, ThumbOnlyHit,
    ::testing::Values (HitCase { "ThumbCentre", 40, 150, true }, HitCase { "JustInsideTheTop", 40, 121, true },
                       HitCase { "OnTheTopEdge", 40, 120, false }, HitCase { "JustInsideTheBottom", 40, 179, true },
                       HitCase { "OnTheBottomEdge", 40, 180, false }, HitCase { "OnTheLeftEdge", 20, 150, false },
                       HitCase { "JustInsideTheLeft", 21, 150, true }, HitCase { "OnTheRightEdge", 60, 150, false },
                       HitCase { "TrackAboveTheThumb", 40, 40, false }),
    brolk::test::CaseName());
// clang-format on

TEST_F (SliderFixture, AThumbOnlyFaderAtTheTopIsHitAtTheTop)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBounds (0, 0, 80, 300);
    slider.thumbOnlyHit = true;
    slider.thumbWidth = 40;
    slider.thumbHeight = 60;
    slider.setValue (1.0, juce::dontSendNotification);

    // At the value 1.0, the thumb's centre is at the top of the mapped span, y 30, so a point at
    // 30 hits and the middle no longer does.
    EXPECT_TRUE (slider.hitTest (40, 30));
    EXPECT_FALSE (slider.hitTest (40, 150));
}

//==============================================================================
// Two-value sliders.
TEST_F (SliderFixture, TwoValueSlidersWorkOnTheNearerThumb)
{
    slider.setSliderStyle (juce::Slider::TwoValueHorizontal);
    slider.setMinAndMaxValues (0.2, 0.7, juce::dontSendNotification);
    slider.minDefault = 0.1f;
    slider.maxDefault = 0.9f;

    // The thumbs are at x 20 and 70, so 30 is nearer the minimum, 60 is nearer the maximum, and 45
    // is exactly between them.
    EXPECT_EQ (slider.getNearerThumb ({ 30.0f, 50.0f }), 1);
    EXPECT_EQ (slider.getNearerThumb ({ 60.0f, 50.0f }), 2);
    EXPECT_EQ (slider.getNearerThumb ({ 45.0f, 50.0f }), 2) << "a tie goes to the maximum";

    slider.mouseMove (at (25, 50));
    EXPECT_EQ (slider.hoveredThumb, 1);
    // A reset moves only the thumb last hovered, here the minimum to its 0.1 default, leaving the
    // maximum at 0.7.
    slider.resetToDefault();
    EXPECT_NEAR (slider.getMinValue(), 0.1, 1e-6);
    EXPECT_NEAR (slider.getMaxValue(), 0.7, 1e-6);

    slider.mouseMove (at (75, 50));
    EXPECT_EQ (slider.hoveredThumb, 2);
    slider.resetToDefault();
    EXPECT_NEAR (slider.getMaxValue(), 0.9, 1e-6);
}

//==============================================================================
// The parameter context menu, through the dialog service.
TEST_F (BoundSlider, ARightClickShowsTheParameterMenuAndItsChoicesAct)
{
    brolk::test::RecordingDialogService dialogs;
    slider.contextMenuEnabled = true;
    slider.contextMenu.lockEnabled = true;
    slider.contextMenu.midiLearnEnabled = true;
    // The lock item's tick comes from this callback, read when the menu is built.
    slider.contextMenu.isLocked = [] { return true; };

    std::vector<juce::VDQMidiMapping> learned;
    int toggles = 0;
    slider.contextMenu.onMidiLearn = [&] (juce::VDQMidiMapping m) { learned.push_back (m); };
    slider.contextMenu.onToggleLock = [&] { ++toggles; };

    slider.mouseDown (at (50, 50, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    // The menu opens through the dialog service, so the recording double captures it without
    // showing anything.
    slider.mouseUp (at (50, 50));

    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    const auto& menu = dialogs.openMenus.front().menu;
    // The header names the bound parameter, and a separator follows each group.
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (menu),
               juce::StringArray ({ "Param: Level", "---", "Lock parameter", "---", "MIDI learn..." }));

    bool lockTicked = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().itemID == ParameterContextMenu::lockItemId)
            lockTicked = it.getItem().isTicked;
    EXPECT_TRUE (lockTicked);

    // The right click starts no drag, so the parameter sees no begin or end.
    EXPECT_TRUE (log.events.empty()) << "the right click starts no drag and no gesture";

    dialogs.answerMenu (ParameterContextMenu::midiLearnItemId);
    ASSERT_EQ (learned.size(), 1u);
    // Choosing MIDI learn passes a mapping built for this parameter: its id in data1, the fields
    // checked here as −1, and not momentary.
    EXPECT_EQ (learned[0].type, 1);
    EXPECT_EQ (learned[0].signal, 0);
    EXPECT_EQ (learned[0].data1, "paramLevel");
    EXPECT_EQ (learned[0].customValue, -1);
    EXPECT_EQ (learned[0].number, -1);
    EXPECT_EQ (learned[0].value, -1);
    EXPECT_FALSE (learned[0].isMomentary);

    slider.mouseDown (at (50, 50, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    // Choosing lock calls the toggle callback and does not change the lock itself.
    dialogs.answerMenu (ParameterContextMenu::lockItemId);
    EXPECT_EQ (toggles, 1);

    slider.mouseDown (at (50, 50, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    // An answer of 0, a dismissed menu, calls neither callback.
    dialogs.answerMenu (0);
    EXPECT_EQ (toggles, 1);
    EXPECT_EQ (learned.size(), 1u);
}

TEST_F (SliderFixture, WithoutTheContextMenuARightClickDragsAsJucesDoes)
{
    brolk::test::RecordingDialogService dialogs;
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    slider.mouseDown (at (50, 50, right));
    slider.mouseDrag (mouseEvent (slider, { 50.0f, 30.0f }, right, centre, 1, true));
    slider.mouseUp (at (50, 30));

    EXPECT_TRUE (dialogs.openMenus.empty());
    // With the context menu off, the right button drags like the left: 20 pixels up give 0.2.
    EXPECT_NEAR (slider.getValue(), 0.2, 1e-6);
}

TEST (ParameterContextMenu, AnAnswerForADeletedSliderIsDropped)
{
    brolk::test::RecordingDialogService dialogs;
    auto slider = std::make_unique<VDQSlider>();
    slider->setBounds (0, 0, 50, 50);
    slider->contextMenuEnabled = true;
    slider->contextMenu.midiLearnEnabled = true;

    // The count is kept in shared ownership, so it outlives the slider that holds the callback.
    auto toggled = std::make_shared<int> (0);
    slider->contextMenu.lockEnabled = true;
    slider->contextMenu.onToggleLock = [toggled] { ++*toggled; };

    slider->contextMenu.show ({ 0, 0, 50, 50 }, nullptr);
    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    // Without a bound parameter, the menu has no header.
    EXPECT_EQ (brolk::test::RecordingDialogService::describe (dialogs.openMenus.front().menu),
               juce::StringArray ({ "Lock parameter", "---", "MIDI learn..." }))
        << "no header without a parameter (and JUCE adds no separator at the top)";

    slider.reset();
    // The answer still arrives after the slider is deleted, but it reaches no callback, so the
    // count stays 0.
    EXPECT_TRUE (dialogs.answerMenu (ParameterContextMenu::lockItemId));
    EXPECT_EQ (*toggled, 0);
}

//==============================================================================
TEST (InvisibleSlider, InvertedItMapsTheTopOfItsDragToTheMinimumAndDrawsNothing)
{
    InvisibleSlider slider;
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setBounds (0, 0, 50, 30);
    slider.setRange (1.0, 960.0, 1.0);
    slider.inverted = true;

    // Inverted, a proportion of 1 maps to the minimum and 0 to the maximum of the 1..960 range.
    EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (1.0), 1.0);
    EXPECT_DOUBLE_EQ (slider.proportionOfLengthToValue (0.0), 960.0);
    EXPECT_DOUBLE_EQ (slider.valueToProportionOfLength (960.0), 0.0);

    slider.setValue (480.0, juce::dontSendNotification);
    MouseDrag drag (slider, { 25.0f, 15.0f });
    drag.by (0, -20);
    drag.release();
    EXPECT_LT (slider.getValue(), 480.0) << "dragging up runs towards the minimum";

    const auto image = brolk::test::snapshot (slider);
    // Its snapshot contains no painted pixel.
    EXPECT_EQ (brolk::test::countPixels (image, image.getBounds(), brolk::test::isPainted), 0);
}

//==============================================================================
// On the desktop (virtual X server).
namespace
{
struct DesktopSlider : public ::testing::Test
{
    // Needs a display. The window goes on the desktop at (200, 200), and "other" can take the
    // keyboard focus away from the editor. The message loop runs 50 ms so the window settles
    // before each test.
    void SetUp() override
    {
        BROLK_REQUIRE_DISPLAY();
        window.setBounds (200, 200, 300, 200);
        VDQSlider::setUp (slider, &window, &look, juce::Slider::RotaryVerticalDrag);
        slider.setBounds (20, 20, 100, 100);
        slider.setRange (0.0, 1.0);
        other.setBounds (180, 20, 80, 30);
        other.setWantsKeyboardFocus (true);
        window.addAndMakeVisible (other);
        window.addToDesktop (0);
        window.setVisible (true);
        brolk::test::runMessageLoopFor (50);
    }

    // Removes the window from the desktop, then runs the loop briefly so the window's events are
    // handled before the next test.
    void TearDown() override
    {
        window.removeFromDesktop();
        brolk::test::runMessageLoopFor (20);
    }

    VDQLookAndFeel look { {}, 0 };
    juce::Component window;
    VDQSlider slider;
    juce::TextButton other { "other" };
};
} // namespace

TEST_F (DesktopSlider, WithoutAParentTheBubbleIsAWindowThatIgnoresTheMouseAndCloses)
{
    slider.popupEnabled = true;
    slider.setValue (0.25, juce::dontSendNotification);
    // No popupParent is set here, so the bubble becomes its own desktop window.
    slider.showValuePopup();

    auto* bubble = slider.getValuePopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_TRUE (bubble->isOnDesktop());
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_TRUE (bubble->isAlwaysOnTop());
    ASSERT_NE (bubble->getPeer(), nullptr);
    // The bubble's window lets mouse clicks pass through and is marked temporary.
    EXPECT_NE (bubble->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIgnoresMouseClicks, 0);
    EXPECT_NE (bubble->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsTemporary, 0);
    EXPECT_EQ (bubble->getText(), slider.getTextFromValue (0.25));

    slider.hideValuePopup();
    EXPECT_EQ (slider.getValuePopup(), nullptr);

    slider.showValuePopup(); // a slider that goes while its bubble is open takes the bubble along
}

TEST_F (DesktopSlider, WithoutAParentTheBubbleHidesWhenAHostHidesTheWindowOfItsSlider)
{
    slider.popupEnabled = true;
    // With no timer of its own, only the host hiding the window can close the bubble.
    slider.popupHoverTimeout = -1; // no timer of its own closes it
    slider.showValuePopup();
    auto* bubble = slider.getValuePopup();
    ASSERT_NE (bubble, nullptr);
    ASSERT_TRUE (bubble->isVisible());

    brolk::test::HostsXConnection host;
    ASSERT_TRUE (host.isOpen());
    // The separate X connection unmaps the slider's window, as a host hiding it would.
    host.map (window, false);

    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return ! bubble->isVisible(); }, 2000))
        << "the bubble stays on the screen beside a window that cannot be seen";
    // The bubble is hidden, not deleted: the slider still holds the same one.
    EXPECT_EQ (slider.getValuePopup(), bubble);
}

// A value typed into the slider's editor from the keyboard: its caret exists (and blinks on a
// timer of JUCE's) only while the editor is open.
namespace
{
enum class EditEnd
{
    returnKey,
    escapeKey,
    focusElsewhere
};

struct TypingCase
{
    std::string name;
    EditEnd end;
    double valueAfter;
};

std::ostream& operator<< (std::ostream& out, const TypingCase& c) { return out << c.name; }

class TypingIntoTheSlider : public DesktopSlider, public ::testing::WithParamInterface<TypingCase>
{};
} // namespace

TEST_P (TypingIntoTheSlider, ShowsACaretOnlyWhileTheValueIsTypedAndEndsAsBefore)
{
    const auto& c = GetParam();
    slider.setValue (0.25, juce::dontSendNotification);
    // findWidgetTimers reports the widget timers running in the window. An empty result means no
    // caret exists.
    EXPECT_EQ (brolk::test::findWidgetTimers (window).joinIntoString ("\n"), "") << "before anything is typed";

    // A double click opens the editor, as the double-click defaults do.
    slider.mouseDoubleClick (brolk::test::mouseEvent (slider, centre, brolk::test::leftButton(), centre, 2));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    auto& editor = *slider.getValueEditor();
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.hasKeyboardFocus (true); }, 1000));
    // The editor's caret is its only timer while it is open.
    brolk::test::runMessageLoopFor (50); // keys come through the loop, after the text it opened with has settled
    EXPECT_EQ (brolk::test::findWidgetTimers (window).size(), 1) << "one caret while a value is typed";

    // The whole text is selected when the editor opens: typing replaces it.
    for (const auto character : juce::String ("0.75"))
        editor.keyPressed (juce::KeyPress (0, {}, character));

    EXPECT_EQ (editor.getText(), "0.75");

    switch (c.end)
    {
        case EditEnd::returnKey:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            break;
        case EditEnd::escapeKey:
            editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            break;
        case EditEnd::focusElsewhere:
            other.grabKeyboardFocus();
            break;
    }

    // The editor goes with the edit (it may no longer be touched).
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([this] { return slider.getValueEditor() == nullptr; }, 1000));
    // Only Return applies the typed 0.75. Escape and a focus change keep 0.25.
    EXPECT_DOUBLE_EQ (slider.getValue(), c.valueAfter);
    EXPECT_EQ (brolk::test::findWidgetTimers (window).joinIntoString ("\n"), "") << "the caret outlives the edit";

    // And it opens again as before.
    slider.mouseDoubleClick (brolk::test::mouseEvent (slider, centre, brolk::test::leftButton(), centre, 2));
    ASSERT_NE (slider.getValueEditor(), nullptr);
    EXPECT_TRUE (slider.getValueEditor()->isVisible());
    // A second edit starts as the first did, with exactly one caret.
    EXPECT_EQ (brolk::test::findWidgetTimers (window).size(), 1);
}

INSTANTIATE_TEST_SUITE_P (Ends, TypingIntoTheSlider,
                          ::testing::Values (TypingCase { "ReturnSetsTheTypedValue", EditEnd::returnKey, 0.75 },
                                             TypingCase { "EscapeKeepsTheValue", EditEnd::escapeKey, 0.25 },
                                             TypingCase { "AFocusElsewhereKeepsTheValue", EditEnd::focusElsewhere, 0.25 }),
                          brolk::test::CaseName());

// The same editor in a plug-in's window inside a window of the host's own, which has the X input
// focus (the host's keyboard shortcuts work while it has). Opening the editor takes the focus,
// so that the keys typed reach it, and however the edit ends the focus goes back to the host.
namespace
{
class TypingIntoTheSliderInAHostsWindow : public ::testing::TestWithParam<TypingCase>
{
protected:
    // The host's X window gets the input focus first, then the plug-in window is embedded in it
    // through its native handle and waited for until mapped.
    void SetUp() override
    {
        BROLK_REQUIRE_DISPLAY();
        ASSERT_TRUE (host.isOpen());
        hostsWindow = host.createWindow ({ 200, 200, 300, 200 });
        host.setInputFocus (hostsWindow);

        VDQSlider::setUp (slider, &window, &look, juce::Slider::RotaryVerticalDrag);
        slider.setBounds (20, 20, 100, 100);
        slider.setRange (0.0, 1.0);
        other.setBounds (180, 20, 80, 30);
        other.setWantsKeyboardFocus (true);
        window.addAndMakeVisible (other);
        window.setBounds (0, 0, 300, 200);
        window.setVisible (true);
        window.addToDesktop (0, (void*) (juce::pointer_sized_uint) hostsWindow);
        ASSERT_TRUE (host.waitUntilMapped (window));
    }

    void TearDown() override
    {
        window.removeFromDesktop();
        brolk::test::runMessageLoopFor (20);
    }

    // Polls the X input focus for up to 1000 ms, as focus changes go through the server.
    bool focusIsOn (unsigned long expected)
    {
        return brolk::test::runMessageLoopUntil ([&] { return host.getInputFocus() == expected; }, 1000);
    }

    brolk::test::HostsXConnection host;
    unsigned long hostsWindow = 0;
    VDQLookAndFeel look { {}, 0 };
    juce::Component window;
    VDQSlider slider;
    juce::TextButton other { "other" };
};
} // namespace

TEST_P (TypingIntoTheSliderInAHostsWindow, TakesTheKeyboardWhileTheValueIsTypedAndGivesItBackWhenTheEditEnds)
{
    const auto& c = GetParam();
    slider.setValue (0.25, juce::dontSendNotification);

    slider.mouseDoubleClick (brolk::test::mouseEvent (slider, centre, brolk::test::leftButton(), centre, 2));
    auto* editor = slider.getValueEditor();
    ASSERT_TRUE (editor != nullptr && editor->isVisible());
    // Opening the editor must move the X input focus to the plug-in's own window, or the typed
    // keys would not arrive.
    ASSERT_TRUE (focusIsOn (brolk::test::HostsXConnection::windowOf (window))) << "the value editor has no keyboard";
    brolk::test::runMessageLoopFor (50);

    // Real keys, through the X server: the whole text is selected when the editor opens.
    for (const auto* key : { "0", "period", "7", "5" })
        ASSERT_TRUE (host.pressKey (key)) << "the X server offers no XTEST extension";

    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return editor->getText() == "0.75"; }, 1000)) << editor->getText();

    switch (c.end)
    {
        case EditEnd::returnKey:
            host.pressKey ("Return");
            break;
        case EditEnd::escapeKey:
            host.pressKey ("Escape");
            break;
        case EditEnd::focusElsewhere:
            other.grabKeyboardFocus();
            break;
    }

    // The value editor goes once the edit ends.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([this] { return slider.getValueEditor() == nullptr; }, 1000));
    EXPECT_DOUBLE_EQ (slider.getValue(), c.valueAfter);
    // However the edit ends, the X input focus must return to the host's window.
    EXPECT_TRUE (focusIsOn (hostsWindow)) << "the keyboard stayed with the plug-in's window";
}

INSTANTIATE_TEST_SUITE_P (Ends, TypingIntoTheSliderInAHostsWindow,
                          ::testing::Values (TypingCase { "ReturnSetsTheTypedValue", EditEnd::returnKey, 0.75 },
                                             TypingCase { "EscapeKeepsTheValue", EditEnd::escapeKey, 0.25 },
                                             TypingCase { "AFocusElsewhereKeepsTheValue", EditEnd::focusElsewhere, 0.25 }),
                          brolk::test::CaseName());

TEST_F (DesktopSlider, TheValueEditorKeepsItsOwnFocusAndClosesWhenTheFocusMovesOn)
{
    // Opens the editor directly rather than by double click, then runs the loop 100 ms before
    // checking it.
    slider.showValueEditor (brolk::test::mouseEvent (slider, centre, brolk::test::leftButton(), centre, 2));
    brolk::test::runMessageLoopFor (100);

    ASSERT_NE (slider.getValueEditor(), nullptr);
    auto& editor = *slider.getValueEditor();
    EXPECT_TRUE (editor.isVisible()) << "its own focus does not close it";
    EXPECT_TRUE (editor.hasKeyboardFocus (true));

    other.grabKeyboardFocus();
    // Moving the focus to another component closes the editor within a second.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return slider.getValueEditor() == nullptr; }, 1000));
}
