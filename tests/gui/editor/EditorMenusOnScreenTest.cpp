// The editor's menus as the X server shows them. Where windows cannot be translucent (X11
// without a compositing window manager, as on this virtual server) JUCE makes a menu's window
// opaque and fills it white before the look draws; the menu must still look as it does over the
// editor: dark to its edges, its text, the greyed version line included, easy to read.

#include "EditorFixture.h"

#include "editor/look/RemakeDefaultLookAndFeel.h"
#include "framework/gui/VDQDialogService.h"
#include "support/TestNames.h"

using brolk::test::EditorFixture;

namespace
{
struct MenuCase
{
    std::string name;
    std::function<juce::Button&(VornalisHalvorandAudioProcessorEditor&)> button;
    int sizeId; // the editor's size, from 1 "Mini" to 5 "Very Large"
};

void PrintTo (const MenuCase& c, std::ostream* out)
{
    *out << c.name;
}

class EditorMenuOnScreen : public EditorFixture,
                           public ::testing::WithParamInterface<MenuCase>
{
protected:
    void SetUp() override { BROLK_REQUIRE_DISPLAY(); }

    /** Clicks the button and returns the menu window that opens on the desktop: a new window
        that holds the menu's items. */
    juce::Component* openMenu (juce::Button& button)
    {
        auto& desktop = juce::Desktop::getInstance();
        juce::Array<juce::Component*> before;

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            before.add (desktop.getComponent (i));

        button.triggerClick();

        juce::Component* window = nullptr;
        brolk::test::runMessageLoopUntil ([&] {
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* c = desktop.getComponent (i); ! before.contains (c) && c->isVisible() && c->getNumChildComponents() > 0)
                    window = c;

            return window != nullptr;
        },
                                          3000);

        if (window == nullptr)
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                ADD_FAILURE() << "on the desktop: " << typeid (*desktop.getComponent (i)).name() << " "
                              << desktop.getComponent (i)->getBounds().toString() << (before.contains (desktop.getComponent (i)) ? " (before)" : "");

        return window;
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        brolk::test::runMessageLoopFor (50);

        if (current != nullptr)
            current->removeFromDesktop();
    }

    VDQ::SystemDialogService system;
    std::unique_ptr<VDQ::DialogService::ScopedDefault> useSystem;
};

int brightness (juce::Colour c)
{
    return juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
}
} // namespace

TEST_P (EditorMenuOnScreen, IsDarkToItsEdgesAndItsTextStandsOutWhereTheWindowCannotBeTranslucent)
{
    useSystem = std::make_unique<VDQ::DialogService::ScopedDefault> (system);

    auto& editor = open();
    editor.scaleBox.setSelectedId (GetParam().sizeId, juce::sendNotificationSync);
    editor.addToDesktop (0);
    editor.setVisible (true);

    // A menu closes itself while none of the process's windows has the focus.
    editor.toFront (true);
    brolk::test::runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }, 2000);

    auto* window = openMenu (GetParam().button (editor));
    ASSERT_NE (window, nullptr) << "no menu opened";

    auto* look = dynamic_cast<RemakeDefaultLookAndFeel*> (&window->getLookAndFeel());
    ASSERT_NE (look, nullptr) << "the menu takes the product's look";

    if (juce::Desktop::canUseSemiTransparentWindows())
        GTEST_SKIP() << "this desktop composites windows: run under xvfb-run -a";

    ASSERT_TRUE (window->isOpaque()) << "JUCE makes the window opaque here";

    // What the window's pixels become: JUCE's own painting, white fill first, then the look, at
    // the scale of the editor it opens from.
    const auto scale = window->getDesktopScaleFactor();
    const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, scale);
    brolk::test::keepImageIfAsked (image, "menu-on-screen-" + GetParam().name);

    const auto toImage = [scale] (juce::Rectangle<int> area) { return (area.toFloat() * scale).getSmallestIntegerContainer(); };
    const auto at = [&] (int x, int y) { return image.getPixelAt (juce::roundToInt ((float) x * scale), juce::roundToInt ((float) y * scale)); };

    // The translucent panel as it shows over the editor's middle background.
    const auto panel = juce::Colour (0xff2b2d34).overlaidWith (look->findColour (juce::PopupMenu::backgroundColourId));
    const auto w = image.getWidth(), h = image.getHeight();

    EXPECT_EQ (brolk::test::countPixels (image, image.getBounds(), [] (juce::Colour c) { return brightness (c) >= 0xf0; }), 0)
        << "nothing of JUCE's white fill shows";

    // The corners lie outside the rounded outline (a fraction of it at a small size).
    for (const auto& corner : { juce::Point<int> (0, 0), { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
        EXPECT_TRUE (brolk::test::isNear (image.getPixelAt (corner.x, corner.y), panel, 8))
            << "corner " << corner.toString() << " is " << image.getPixelAt (corner.x, corner.y).toDisplayString (true);

    // Inside the outline, above the first item: the panel itself.
    EXPECT_TRUE (brolk::test::isNear (at (6, 4), panel, 3)) << at (6, 4).toDisplayString (true);

    // Every item's text stands out from the panel, the greyed one too.
    for (auto* item : window->getChildren())
    {
        if (item->getHeight() <= 20) // separators are thin and meant to be faint
            continue;

        const auto area = toImage (item->getBounds().reduced (10, 0)).getIntersection (image.getBounds()); // inside the outline
        const auto around = brightness (at (6, item->getBounds().getCentreY()));                           // left of the text
        auto strongest = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                strongest = juce::jmax (strongest, brightness (image.getPixelAt (x, y)) - around);

        EXPECT_GE (strongest, 40) << "an item at " << item->getBounds().toString() << " can hardly be read: its text is " << strongest
                                  << " levels brighter than the panel";
    }
}

std::vector<MenuCase> menuCases()
{
    using Editor = VornalisHalvorandAudioProcessorEditor;
    const std::vector<std::pair<std::string, std::function<juce::Button&(Editor&)>>> menus {
        { "SizeList", [] (Editor& e) -> juce::Button& { return e.root.mainFace.resizeButton; } },
        { "InfoMenu", [] (Editor& e) -> juce::Button& { return e.root.mainFace.infoButton; } },
        { "SaveMenu", [] (Editor& e) -> juce::Button& { return e.root.mainFace.saveButton; } }
    };
    const std::vector<std::pair<std::string, int>> sizes { { "Mini", 1 }, { "Medium", 3 }, { "VeryLarge", 5 } };

    std::vector<MenuCase> cases;

    for (const auto& [menu, button] : menus)
        for (const auto& [size, id] : sizes)
            cases.push_back ({ menu + "At" + size, button, id });

    return cases;
}

INSTANTIATE_TEST_SUITE_P (Menus, EditorMenuOnScreen, ::testing::ValuesIn (menuCases()), brolk::test::RowName());
