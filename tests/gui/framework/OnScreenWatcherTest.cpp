#include "framework/gui/OnScreenWatcher.h"
#include "support/GuiTestSupport.h"
#include "support/HostsXConnection.h"

#include <vector>

// Whether a component lies where a window can show it, and the watcher that tells its owner
// when that changes (the owner starts and stops its timer with it).
namespace
{
/** A window on the desktop holding a page that holds a view, as the editor holds its pages. */
struct InAWindow : public ::testing::Test
{
    void SetUp() override
    {
        BROLK_REQUIRE_DISPLAY();

        window.setBounds (100, 100, 400, 300);
        page.setBounds (0, 0, 400, 300);
        view.setBounds (20, 20, 100, 50);
        page.addAndMakeVisible (view);
        window.addAndMakeVisible (page);
        watcher = std::make_unique<VDQ::OnScreenWatcher> (view, [this] (bool inWindow) { told.push_back (inWindow); });
    }

    void TearDown() override
    {
        watcher.reset();
        window.removeFromDesktop();
    }

    void putOnTheDesktop()
    {
        window.addToDesktop (0);
        window.setVisible (true);
    }

    juce::Component window, page, view;
    std::unique_ptr<VDQ::OnScreenWatcher> watcher;
    std::vector<bool> told;
};
} // namespace

TEST (LiesInWindow, NeedsEveryParentVisibleTheTopOneOnTheDesktopAndSomeOfItInsideEachParent)
{
    juce::Component top, page, view;
    top.setBounds (0, 0, 400, 300);
    page.setBounds (0, 0, 400, 600);
    view.setBounds (10, 400, 100, 50);
    page.addAndMakeVisible (view);
    top.addAndMakeVisible (page);

    EXPECT_FALSE (VDQ::liesInWindow (view)) << "the top one is on no desktop";
    EXPECT_FALSE (VDQ::liesInWindow (juce::Component())) << "alone and hidden";

    BROLK_REQUIRE_DISPLAY();
    top.addToDesktop (0);
    top.setVisible (true);
    EXPECT_FALSE (VDQ::liesInWindow (view)) << "inside its page, but below the window's area";
    EXPECT_TRUE (VDQ::liesInWindow (page));

    view.setTopLeftPosition (10, 280);
    EXPECT_TRUE (VDQ::liesInWindow (view)) << "partly inside";

    page.setVisible (false);
    EXPECT_FALSE (VDQ::liesInWindow (view)) << "its page is hidden";
    top.removeFromDesktop();
}

TEST_F (InAWindow, TellsNothingUntilTheWindowIsOnTheDesktopAndThenThatItLiesInIt)
{
    EXPECT_FALSE (watcher->isInWindow());
    EXPECT_TRUE (told.empty());

    putOnTheDesktop();
    EXPECT_TRUE (watcher->isInWindow());
    EXPECT_EQ (told, std::vector<bool> { true });
}

TEST_F (InAWindow, TellsOnceEachTimeAParentIsHiddenOrShownAgain)
{
    putOnTheDesktop();
    told.clear();

    page.setVisible (false);
    page.setVisible (false);
    page.setVisible (true);
    view.setVisible (false);
    view.setVisible (true);

    EXPECT_EQ (told, (std::vector<bool> { false, true, false, true }));
}

TEST_F (InAWindow, TellsWhenAParentMovesTheViewOutOfTheWindowAndBack)
{
    putOnTheDesktop();
    told.clear();

    // As the compact view leaves the edit panel below the window's area.
    page.setTopLeftPosition (0, 300);
    page.setTopLeftPosition (0, 285);
    EXPECT_EQ (told, (std::vector<bool> { false })) << "15 pixels of the page in the window, none of the view";

    page.setTopLeftPosition (0, 0);
    page.setTopLeftPosition (0, 250);
    EXPECT_EQ (told, (std::vector<bool> { false, true })) << "the view's top edge is still in the window";
}

TEST_F (InAWindow, FollowsAViewPutIntoAnotherParent)
{
    putOnTheDesktop();
    told.clear();

    juce::Component elsewhere;
    elsewhere.setBounds (0, 0, 400, 300);
    elsewhere.addAndMakeVisible (view);
    EXPECT_EQ (told, std::vector<bool> { false }) << "taken out of the window";

    // The old page no longer counts; the new parent does.
    page.setVisible (false);
    window.addAndMakeVisible (elsewhere);
    EXPECT_EQ (told, (std::vector<bool> { false, true }));

    elsewhere.setVisible (false);
    EXPECT_EQ (told, (std::vector<bool> { false, true, false }));
    window.removeChildComponent (&elsewhere);
}

TEST_F (InAWindow, APageDeletedBeforeTheWatcherIsForgotten)
{
    putOnTheDesktop();

    {
        juce::Component inner;
        inner.setBounds (0, 0, 200, 200);
        page.addAndMakeVisible (inner);
        inner.addAndMakeVisible (view);
        EXPECT_TRUE (watcher->isInWindow());
    } // The view is left without a parent, and JUCE tells it nothing.

    page.addAndMakeVisible (view);
    page.setVisible (false);
    EXPECT_FALSE (watcher->isInWindow());
}

//==============================================================================
// A plug-in's editor lies in a window of its own inside a window of the host, which hides it by
// unmapping either window and keeping it; JUCE tells the editor nothing of either.
namespace
{
struct UnmappedWindow
{
    std::string name;
    bool hostsWindow; // else the view's own window
};

void PrintTo (const UnmappedWindow& c, std::ostream* out)
{
    *out << c.name;
}

/** A host's window on the desktop, and in it the native window of a page that holds a view. */
class InAHostsWindow : public ::testing::TestWithParam<UnmappedWindow>
{
protected:
    void SetUp() override
    {
        BROLK_REQUIRE_DISPLAY();

        host.setBounds (100, 100, 400, 300);
        host.addToDesktop (0);
        host.setVisible (true);

        window.setBounds (0, 0, 400, 300);
        page.setBounds (0, 0, 400, 300);
        view.setBounds (20, 20, 100, 50);
        page.addAndMakeVisible (view);
        window.addAndMakeVisible (page);
        window.setVisible (true);
        window.addToDesktop (0, host.getPeer()->getNativeHandle());

        watcher = std::make_unique<VDQ::OnScreenWatcher> (view, [this] (bool inWindow) { told.push_back (inWindow); });
        ASSERT_TRUE (brolk::test::runMessageLoopUntil ([this] { return watcher->isInWindow(); }, 2000));
        told.clear();
    }

    void TearDown() override
    {
        watcher.reset();
        window.removeFromDesktop();
        host.removeFromDesktop();
    }

    /** Unmaps or maps the window as the host does, on its own connection: the components keep
        their visibility. */
    void map (bool shouldBeMapped)
    {
        auto& unmapped = GetParam().hostsWindow ? host : window;
        hostsConnection.map (unmapped, shouldBeMapped);
    }

    brolk::test::HostsXConnection hostsConnection;
    juce::Component host, window, page, view;
    std::unique_ptr<VDQ::OnScreenWatcher> watcher;
    std::vector<bool> told;
};
} // namespace

TEST_P (InAHostsWindow, TellsWhenTheWindowIsUnmappedAndWhenItIsMappedAgain)
{
    map (false);
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return ! told.empty(); }, 2000)) << "the unmapping was not seen";
    EXPECT_FALSE (watcher->isInWindow());
    EXPECT_TRUE (view.isShowing()) << "JUCE sees no change";

    map (true);
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([this] { return told.size() >= 2; }, 2000)) << "the mapping was not seen";
    EXPECT_EQ (told, (std::vector<bool> { false, true }));
    EXPECT_TRUE (watcher->isInWindow());
}

INSTANTIATE_TEST_SUITE_P (Unmapped, InAHostsWindow,
                          ::testing::Values (UnmappedWindow { "TheHostsWindow", true }, UnmappedWindow { "ItsOwnWindow", false }),
                          brolk::test::CaseName());
