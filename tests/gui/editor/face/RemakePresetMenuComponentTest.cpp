#include "editor/face/RemakePresetMenuComponent.h"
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
        model.loadPreset (mine, false);
        bar = std::make_unique<RemakePresetMenuComponent> (model);
        bar->setBounds (0, 0, 350, 35);
    }

    /** A press on the name as JUCE delivers it: to the label, then to the bar, which listens
        to the label's mouse. */
    void pressOnName (int clicks = 1)
    {
        const juce::Point<float> p { 150.0f, 17.0f };
        const auto event = brolk::test::mouseEvent (bar->nameLabel, p, brolk::test::leftButton(), p, clicks);
        auto& label = static_cast<juce::Component&> (bar->nameLabel);

        label.mouseDown (event);
        bar->mouseDown (event);
        label.mouseUp (event);

        if (clicks > 1)
            label.mouseDoubleClick (event);
    }

    brolk::test::RecordingDialogService dialogs;
    std::unique_ptr<RemakePresetMenuComponent> bar;
};
} // namespace

TEST_F (ProductPresetBar, ShowsTheNameCentredBetweenTheArrowsAndNoneOfTheBasesButtons)
{
    EXPECT_EQ (bar->nameLabel.getText(), "Mine");
    EXPECT_EQ (bar->nameLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (bar->nameLabel.getBounds(), juce::Rectangle<int> (20, 0, 310, 35));
    EXPECT_EQ (bar->previousPresetButton.getBounds(), juce::Rectangle<int> (0, 0, 75, 35));
    EXPECT_EQ (bar->nextPresetButton.getBounds(), juce::Rectangle<int> (275, 0, 75, 35));
    EXPECT_EQ (bar->previousPresetButton.getName(), "Previous Preset");
    EXPECT_EQ (bar->nextPresetButton.getName(), "Next Preset");

    // Previous first, then next: both in front of the name.
    EXPECT_LT (bar->getIndexOfChildComponent (&bar->nameLabel), bar->getIndexOfChildComponent (&bar->previousPresetButton));
    EXPECT_LT (bar->getIndexOfChildComponent (&bar->previousPresetButton), bar->getIndexOfChildComponent (&bar->nextPresetButton));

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
    EXPECT_FALSE (bar->nameLabel.isBeingEdited());
    EXPECT_EQ (bar->nameLabel.getText(), "Mine");
}

TEST_F (ProductPresetBar, TheArrowsStepThroughTheBarsOrderAndStopAtBothEnds)
{
    // The order: the default preset, the factory presets (folders first), the user presets.
    model.loadPreset (init, false);
    bar->previousPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (model.getCurrentPresetFile(), init) << "the left arrow on the first keeps the first";

    bar->nextPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (model.getCurrentPresetFile(), bassA);
    EXPECT_EQ (bar->nameLabel.getText(), "Bass A");

    model.loadPreset (mine, false);
    const auto loadsOfMine = loadsOf (mine);
    bar->nextPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (model.getCurrentPresetFile(), mine) << "the right arrow on the last keeps the last";
    EXPECT_EQ (loadsOf (mine), loadsOfMine) << "and does not load it again";

    bar->previousPresetButton.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    EXPECT_EQ (model.getCurrentPresetFile(), plainA);
}

TEST_F (ProductPresetBar, DrawsAThinOutlineWithASeparatorBesideEachArrow)
{
    // The bar's own drawing, without the arrows on it (the face shows them on a clear
    // background).
    bar->previousPresetButton.setVisible (false);
    bar->nextPresetButton.setVisible (false);
    const auto image = brolk::test::snapshot (*bar);
    const auto grey = [] (juce::Colour c) { return brolk::test::isNear (c, juce::Colour (0xff484a54), 16); };

    // The separators at a fifth and four fifths of the width, top to bottom.
    EXPECT_GE (brolk::test::countPixels (image, { 70, 0, 1, 35 }, grey), 30);
    EXPECT_GE (brolk::test::countPixels (image, { 280, 0, 1, 35 }, grey), 30);
    EXPECT_EQ (brolk::test::countPixels (image, { 100, 5, 150, 25 }, grey), 0) << "nothing but the name in the middle";

    // The outline along the edges, one pixel in.
    EXPECT_GE (brolk::test::countPixels (image, { 10, 1, 330, 1 }, grey), 300);
    EXPECT_GE (brolk::test::countPixels (image, { 10, 33, 330, 1 }, grey), 300);
}
