#include "editor/look/RemakeDefaultLookAndFeel.h"
#include "support/GuiTestSupport.h"

namespace
{
/** What an editor does with its desktop look: owns one and installs it while it is open. A
    child with no look of its own draws with the desktop's. */
struct EditorStandIn : public juce::Component
{
    EditorStandIn()
    {
        look = std::make_unique<RemakeDefaultLookAndFeel>();
        look->installAsDesktopDefault();
        addAndMakeVisible (menuButton);
        setSize (100, 40);
        menuButton.setBounds (0, 0, 100, 40);
    }

    std::unique_ptr<RemakeDefaultLookAndFeel> look;
    juce::TextButton menuButton { "Menu" };
};

bool isJucesOwnDefault (juce::LookAndFeel& look)
{
    // Any look that is not a RemakeDefaultLookAndFeel counts as JUCE's own, so this shows only
    // that no product look is left installed.
    return dynamic_cast<RemakeDefaultLookAndFeel*> (&look) == nullptr;
}
} // namespace

TEST (DesktopLookAndFeel, ClosingOneOfTwoEditorsLeavesTheOtherWithALivingProductLook)
{
    auto first = std::make_unique<EditorStandIn>();
    auto second = std::make_unique<EditorStandIn>();
    auto* firstLook = first->look.get();

    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), second->look.get());

    second.reset();

    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), firstLook);
    EXPECT_EQ (&first->menuButton.getLookAndFeel(), firstLook);

    // And it still draws: with the product's button colours, not with a destroyed object.
    const auto image = brolk::test::snapshot (*first);
    // A positive count of painted pixels shows the button was drawn through the first look after
    // the second was destroyed.
    EXPECT_GT (brolk::test::countPixels (image, image.getBounds(), brolk::test::isPainted), 0);

    first.reset();
    EXPECT_TRUE (isJucesOwnDefault (juce::Desktop::getInstance().getDefaultLookAndFeel()));
}

TEST (DesktopLookAndFeel, ClosingTheOlderEditorFirstKeepsTheNewerOnesLook)
{
    auto first = std::make_unique<EditorStandIn>();
    auto second = std::make_unique<EditorStandIn>();
    auto* secondLook = second->look.get();

    first.reset();
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), secondLook);

    second.reset();
    EXPECT_TRUE (isJucesOwnDefault (juce::Desktop::getInstance().getDefaultLookAndFeel()));
}

TEST (DesktopLookAndFeel, ALookNotInstalledLeavesTheDesktopAlone)
{
    EditorStandIn editor;
    {
        RemakeDefaultLookAndFeel unused;
    }
    EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), editor.look.get());
}

TEST (DesktopLookAndFeel, MenusOfTheRemainingEditorOpenWithItsLook)
{
    BROLK_REQUIRE_DISPLAY();

    auto first = std::make_unique<EditorStandIn>();
    auto second = std::make_unique<EditorStandIn>();
    first->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    first->setVisible (true);
    second.reset();

    auto& desktop = juce::Desktop::getInstance();
    const auto windowsBefore = desktop.getNumComponents();

    juce::PopupMenu menu;
    menu.addItem (1, "Open manual");
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&first->menuButton));

    // The menu opens as a window of its own on the desktop.
    juce::Component* window = nullptr;
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] {
        // The newest desktop component is taken as the menu's window once the count rises above
        // the one read before showMenuAsync.
        window = desktop.getNumComponents() > windowsBefore ? desktop.getComponent (desktop.getNumComponents() - 1) : nullptr;
        return window != nullptr;
    },
                                                   3000));

    ASSERT_NE (window, nullptr);
    EXPECT_EQ (&window->getLookAndFeel(), first->look.get());

    juce::PopupMenu::dismissAllActiveMenus();
    // A short message loop lets the dismissed menu's window go before the editor leaves the
    // desktop.
    brolk::test::runMessageLoopFor (50);
    first->removeFromDesktop();
}
