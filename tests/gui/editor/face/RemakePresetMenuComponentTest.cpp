/*
 * Checks the preset bar component as the product sets it up: its layout, its response to presses
 * on the name, arrow stepping through the preset order, its own outline drawing, and how preset
 * names of three lengths fit at five editor scales. The fixture loads the user preset mine into
 * the PresetTree model and only then builds the bar at 350 x 35, so each test starts with "Mine"
 * on the label. The drawing tests hide both arrows, rasterise the bar and count or locate pixels
 * near a given colour.
 */
#include "editor/face/RemakePresetMenuComponent.h"
#include "editor/look/ProductResources.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/PresetTree.h"

using halvorand::gui::RemakePresetMenuComponent;

namespace
{
/** The product's preset bar over the preset tree of the tests (see PresetTree), 350 x 35. */
struct ProductPresetBar : public ::testing::Test,
                          public brolk::test::PresetTree
{
    ProductPresetBar()
    {
        // The bar is built after this load, so the "Mine" that the first test reads must come from
        // the model's state when the bar is constructed.
        model.loadPreset (mine, false);
        bar = std::make_unique<RemakePresetMenuComponent> (model);
        // At 350 wide, a fifth and four fifths of the width fall at x = 70 and x = 280, where the
        // tests expect the separators.
        bar->setBounds (0, 0, 350, 35);
    }

    /** A press on the name as JUCE delivers it: to the label, then to the bar, which listens
        to the label's mouse. */
    void pressOnName (int clicks = 1)
    {
        // This point lies inside the label, which spans x 71 to 280 and the full 35 px of height.
        const juce::Point<float> p { 150.0f, 17.0f };
        const auto event = brolk::test::mouseEvent (bar->nameLabel, p, brolk::test::leftButton(), p, clicks);
        // The label's mouse handlers are reached through juce::Component, where they are public,
        // and virtual dispatch still runs the label's overrides.
        auto& label = static_cast<juce::Component&> (bar->nameLabel);

        // The label gets the down first, then the bar as its listener, then the up, so any
        // handling of the bar runs between a real down and up.
        label.mouseDown (event);
        bar->mouseDown (event);
        label.mouseUp (event);

        // JUCE delivers a double click after the second up, so it comes last here.
        if (clicks > 1)
            label.mouseDoubleClick (event);
    }

    // Records menus opened through it, so tests can show that a press opens none.
    brolk::test::RecordingDialogService dialogs;
    std::unique_ptr<RemakePresetMenuComponent> bar;
};
} // namespace

TEST_F (ProductPresetBar, ShowsTheNameCentredBetweenTheArrowsAndNoneOfTheBasesButtons)
{
    EXPECT_EQ (bar->nameLabel.getText(), "Mine");
    EXPECT_EQ (bar->nameLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    // The label's width is 280 - 71 = 209; each arrow overlaps it by 4 or 5 px at its edges.
    EXPECT_EQ (bar->nameLabel.getBounds(), juce::Rectangle<int> (71, 0, 209, 35)) << "between the separators";
    EXPECT_EQ (bar->previousPresetButton.getBounds(), juce::Rectangle<int> (0, 0, 75, 35));
    EXPECT_EQ (bar->nextPresetButton.getBounds(), juce::Rectangle<int> (275, 0, 75, 35));
    EXPECT_EQ (bar->previousPresetButton.getName(), "Previous Preset");
    EXPECT_EQ (bar->nextPresetButton.getName(), "Next Preset");

    // Previous first, then next: both in front of the name.
    EXPECT_LT (bar->getIndexOfChildComponent (&bar->nameLabel), bar->getIndexOfChildComponent (&bar->previousPresetButton));
    // A higher child index is drawn in front, so the arrows cover the name's edges and take the
    // clicks there.
    EXPECT_LT (bar->getIndexOfChildComponent (&bar->previousPresetButton), bar->getIndexOfChildComponent (&bar->nextPresetButton));

    // These buttons exist on the component but must never be added to the bar.
    for (auto* button : { bar->loadButton.get(), bar->saveButton.get(), bar->previousButton.get(), bar->nextButton.get() })
        EXPECT_EQ (button->getParentComponent(), nullptr);

    EXPECT_FALSE (bar->showBankSelector);
    EXPECT_TRUE (bar->showTypeAndGenre);
}

TEST_F (ProductPresetBar, APressOnTheNameRaisesTheCallbackAndOpensNoMenu)
{
    int clicks = 0;
    bar->onPresetNameClicked = [&] { ++clicks; };

    pressOnName();
    EXPECT_EQ (clicks, 1);
    // The callback is the press's only effect; no menu is opened.
    EXPECT_TRUE (dialogs.openMenus.empty());

    // Without a callback a press does nothing at all.
    bar->onPresetNameClicked = nullptr;
    pressOnName();
    EXPECT_TRUE (dialogs.openMenus.empty());
}

TEST_F (ProductPresetBar, ADoubleClickOnTheNameOpensNoTextEditor)
{
    EXPECT_FALSE (bar->nameLabel.isEditableOnSingleClick());
    EXPECT_FALSE (bar->nameLabel.isEditableOnDoubleClick());

    pressOnName (2);
    // The label is not editable, so a double click leaves no editor open and the text unchanged.
    EXPECT_FALSE (bar->nameLabel.isBeingEdited());
    EXPECT_EQ (bar->nameLabel.getText(), "Mine");
}

TEST_F (ProductPresetBar, TheArrowsStepThroughTheBarsOrderAndStopAtBothEnds)
{
    // The order: the default preset, the factory presets (folders first), the user presets.
    model.loadPreset (init, false);
    // triggerClick acts asynchronously, so the dispatch loop runs briefly to let the click reach
    // the bar before the model is read.
    bar->previousPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (model.getCurrentPresetFile(), init) << "the left arrow on the first keeps the first";

    bar->nextPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (model.getCurrentPresetFile(), bassA);
    EXPECT_EQ (bar->nameLabel.getText(), "Bass A");

    model.loadPreset (mine, false);
    // Counting loads before the click lets the check below show that the last preset is not loaded
    // again.
    const auto loadsOfMine = loadsOf (mine);
    bar->nextPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (model.getCurrentPresetFile(), mine) << "the right arrow on the last keeps the last";
    EXPECT_EQ (loadsOf (mine), loadsOfMine) << "and does not load it again";

    bar->previousPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    // Stepping back from mine lands on plainA, the preset just before it in the order.
    EXPECT_EQ (model.getCurrentPresetFile(), plainA);
}

TEST_F (ProductPresetBar, DrawsAThinOutlineWithASeparatorBesideEachArrow)
{
    // The bar's own drawing, without the arrows on it (the face shows them on a clear
    // background).
    bar->previousPresetButton.setVisible (false);
    bar->nextPresetButton.setVisible (false);
    const auto image = brolk::test::snapshot (*bar);
    // A pixel counts as outline grey when it lies within a tolerance of 16 of this colour.
    const auto grey = [] (juce::Colour c) { return brolk::test::isNear (c, juce::Colour (0xff484a54), 16); };

    // The separators at a fifth and four fifths of the width, top to bottom.
    EXPECT_GE (brolk::test::countPixels (image, { 70, 0, 1, 35 }, grey), 30);
    EXPECT_GE (brolk::test::countPixels (image, { 280, 0, 1, 35 }, grey), 30);
    // The middle, x 100 to 250 and y 5 to 30, holds no grey pixel at all.
    EXPECT_EQ (brolk::test::countPixels (image, { 100, 5, 150, 25 }, grey), 0) << "nothing but the name in the middle";

    // The outline along the edges, one pixel in.
    EXPECT_GE (brolk::test::countPixels (image, { 10, 1, 330, 1 }, grey), 300);
    EXPECT_GE (brolk::test::countPixels (image, { 10, 33, 330, 1 }, grey), 300);
}

//==============================================================================
namespace
{
struct NameCase
{
    std::string name;
    juce::String presetName;
    // Chooses the check at the end: long names must fill the space, short ones must be centred.
    bool isLong;
};

struct EditorSize
{
    std::string name;
    // Passed to snapshot, so the bar is drawn at this multiple of 350 x 35.
    float scale;
};

// clang-format off
void PrintTo (const NameCase& c, std::ostream* out)     { *out << c.name; }
void PrintTo (const EditorSize& s, std::ostream* out)   { *out << s.name; }
// clang-format on

class PresetNameOnTheBar : public ProductPresetBar,
                           public ::testing::WithParamInterface<std::tuple<NameCase, EditorSize>>
{
};

std::string nameAndSize (const ::testing::TestParamInfo<std::tuple<NameCase, EditorSize>>& row)
{
    // Gives test names such as "Short_Mini".
    return std::get<0> (row.param).name + "_" + std::get<1> (row.param).name;
}
} // namespace

TEST_P (PresetNameOnTheBar, StaysBetweenTheSeparatorsAndShowsItsWholeNameAsTheTooltip)
{
    const auto& [name, size] = GetParam();
    const juce::Colour textColour (0xffdbdcde);

    // The name as the main face shows it.
    const auto font = halvorand::gui::ProductResources::createTextFont (19.52f);
    bar->setNameFonts (font, font);
    bar->nameLabel.setColour (juce::Label::textColourId, textColour);

    // The file is named after the case, so the label, checked next, must show that name and carry
    // it whole as the tooltip.
    const auto file = writePreset (user.getChildFile (name.presetName + ".vornalis"));
    model.loadPreset (file, false);
    ASSERT_EQ (bar->nameLabel.getText(), name.presetName);
    EXPECT_EQ (bar->nameLabel.getTooltip(), name.presetName);

    // The bar alone (the arrows aside), drawn at the size of the editor.
    bar->previousPresetButton.setVisible (false);
    bar->nextPresetButton.setVisible (false);
    const auto image = brolk::test::snapshot (*bar, size.scale);
    // The file name is built from a TestParamInfo made of the current parameters and index 0.
    brolk::test::keepImageIfAsked (image, "PresetNameOnTheBar_" + juce::String (nameAndSize ({ GetParam(), 0 })));

    // The columns with text in them, between the outline's top and bottom lines.
    int left = image.getWidth(), right = -1;

    // Rows within 3 * scale of the top and bottom are skipped, which leaves out the outline rows;
    // at 0.6 that is int (1.8) = 1 row. A pixel counts as text when its alpha is above 0x30 and
    // its opaque colour is within 40 of the text colour.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = (int) (3.0f * size.scale); y < image.getHeight() - (int) (3.0f * size.scale); ++y)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 0x30 && brolk::test::isNear (c.withAlpha ((juce::uint8) 0xff), textColour, 40))
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

    // right stays at -1 when no text pixel is found, so this fails when nothing is drawn.
    ASSERT_GE (right, left) << "the name is drawn";

    // The separators at a fifth and four fifths of the width.
    const auto separatorLeft = 70.0f * size.scale;
    const auto separatorRight = 280.0f * size.scale;
    EXPECT_GT ((float) left, separatorLeft + 1.0f) << "the name begins right of the left separator";
    EXPECT_LT ((float) right + 1.0f, separatorRight) << "and ends left of the right one";

    if (name.isLong)
    {
        // At scale 1.0 the span must exceed 0.85 * (210 - 10) = 170 px; at 0.6, 0.85 * (126 - 6) =
        // 102 px.
        EXPECT_GT ((float) (right - left), 0.85f * (separatorRight - separatorLeft - 10.0f * size.scale)) << "a long name fills the space";
    }
    else
    {
        // The midpoint of the text columns must sit within 2 px of 175 * scale, the bar's centre:
        // 175 at 1.0, 105 at 0.6.
        EXPECT_NEAR ((float) (left + right + 1) * 0.5f, 175.0f * size.scale, 2.0f) << "a short name is centred";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (EverySize, PresetNameOnTheBar,
    ::testing::Combine (::testing::Values (NameCase { "Short", "Mine", false },
                                           NameCase { "TwentyFiveCharacters", "Deep Sub Bass With A Tail", true },
                                           NameCase { "VeryLong", "A Very Long Preset Name That Goes On And On Past Every Edge", true }),
                        ::testing::Values (EditorSize { "Mini", 0.6f }, EditorSize { "Small", 0.7f }, EditorSize { "Medium", 0.8f },
                                           EditorSize { "Large", 0.9f }, EditorSize { "VeryLarge", 1.0f })),
    nameAndSize);
// clang-format on
