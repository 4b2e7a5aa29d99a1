#include "framework/gui/ViewableWindows.h"
#include "support/GuiTestSupport.h"
#include "support/HostsXConnection.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <poll.h>

// The watcher of native windows as a host treats them: it unmaps its own windows and moves the
// editor's window into another of its windows, on a connection of its own, while JUCE knows of
// none of it.
namespace
{
struct ToldBy : public VDQ::ViewableWindows::Listener
{
    explicit ToldBy (std::function<void()> onChange) : action (std::move (onChange)) {}
    void viewableWindowsChanged() override { action(); }
    std::function<void()> action;
};

/** A top-level window on the desktop, mapped. */
void putOnTheDesktop (juce::Component& window, int x)
{
    window.setBounds (x, 100, 200, 150);
    window.addToDesktop (0);
    window.setVisible (true);
}

/** A window that JUCE makes inside another's native window, as an editor's in a host's. */
void putInside (juce::Component& window, juce::Component& host)
{
    window.setBounds (0, 0, 200, 150);
    window.setVisible (true);
    window.addToDesktop (0, host.getPeer()->getNativeHandle());
}

/** Waits until every descriptor has something to read (false after a while: a watchdog). */
bool allReadable (const std::vector<int>& descriptors)
{
    std::vector<pollfd> polled;

    for (const auto fd : descriptors)
        polled.push_back ({ fd, POLLIN, 0 });

    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (poll (polled.data(), (nfds_t) polled.size(), 10) < 0)
            return false;

        if (std::all_of (polled.begin(), polled.end(), [] (const pollfd& p) { return (p.revents & POLLIN) != 0; }))
            return true;
    }

    return false;
}
} // namespace

// JUCE's loop gathers every ready descriptor's callback first and then calls them one after
// the other; a callback can thus end another watcher whose callback is still to come in the
// same round.
TEST (ViewableWindows, AWatcherEndedByAnotherOnesListenerReadsNothingWhenItsTurnComesInTheSameRound)
{
    BROLK_REQUIRE_DISPLAY();
    brolk::test::HostsXConnection host;
    ASSERT_TRUE (host.isOpen());

    juce::Component window;
    putOnTheDesktop (window, 100);
    ASSERT_TRUE (host.waitUntilMapped (window));

    const auto descriptorsBefore = juce::LinuxEventLoopInternal::getRegisteredFds();
    auto first = std::make_unique<VDQ::ViewableWindows>();
    auto second = std::make_unique<VDQ::ViewableWindows>();
    EXPECT_FALSE (first->isInHiddenWindow (window));
    EXPECT_FALSE (second->isInHiddenWindow (window));

    std::vector<int> watchersDescriptors;

    for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        if (std::find (descriptorsBefore.begin(), descriptorsBefore.end(), fd) == descriptorsBefore.end())
            watchersDescriptors.push_back (fd);

    ASSERT_EQ (watchersDescriptors.size(), 2u) << "each watcher reads a connection of its own";

    // Whichever is told first ends the other.
    int told = 0;
    ToldBy endSecond ([&] { ++told, second.reset(); });
    ToldBy endFirst ([&] { ++told, first.reset(); });
    first->addListener (&endSecond);
    second->addListener (&endFirst);

    host.map (window, false);
    ASSERT_TRUE (allReadable (watchersDescriptors)) << "the unmapping did not reach both watchers";

    // One round of JUCE's loop serves both descriptors.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

    EXPECT_EQ (told, 1);
    ASSERT_NE ((first == nullptr), (second == nullptr)) << "exactly one watcher is left";
    auto& left = first != nullptr ? *first : *second;
    EXPECT_TRUE (left.isInHiddenWindow (window));

    left.removeListener (first != nullptr ? &endSecond : &endFirst);
    first.reset();
    second.reset();
    window.removeFromDesktop();
}

//==============================================================================
namespace
{
struct Reparenting
{
    std::string name;
    // clang-format off
    int otherEditors;  // followed, each in a host's window of its own
    int newParentDepth; // windows from the new parent up to the root
    // clang-format on
};

void PrintTo (const Reparenting& c, std::ostream* out)
{
    *out << c.name;
}

class ReparentedWindow : public ::testing::TestWithParam<Reparenting>
{
};
} // namespace

// Moving one window into another changes what lies around that window alone: what it costs the
// host's thread follows the new chain of windows above it, not the number of windows followed.
TEST_P (ReparentedWindow, CostsOneRoundTripPerLevelOfTheChangedChainWhateverElseIsFollowed)
{
    BROLK_REQUIRE_DISPLAY();
    brolk::test::HostsXConnection host;
    ASSERT_TRUE (host.isOpen());

    VDQ::ViewableWindows watcher;
    auto hidden = false;
    ToldBy listener ([&] { hidden = true; });
    watcher.addListener (&listener);

    std::vector<std::unique_ptr<juce::Component>> others;

    for (int i = 0; i < GetParam().otherEditors; ++i)
    {
        auto& hostsWindow = *others.emplace_back (std::make_unique<juce::Component>());
        auto& editor = *others.emplace_back (std::make_unique<juce::Component>());
        putOnTheDesktop (hostsWindow, 100 + 20 * i);
        putInside (editor, hostsWindow);
        ASSERT_TRUE (host.waitUntilMapped (editor));
        EXPECT_FALSE (watcher.isInHiddenWindow (editor));
    }

    juce::Component moved, newHost, inner;
    putOnTheDesktop (moved, 500);
    ASSERT_TRUE (host.waitUntilMapped (moved));
    EXPECT_FALSE (watcher.isInHiddenWindow (moved));

    // The window it goes into lies in a host's window that is unmapped: the moved window
    // cannot be seen there, which tells when the watcher has taken the move in.
    putOnTheDesktop (newHost, 700);
    auto* newParent = &newHost;

    if (GetParam().newParentDepth == 2)
    {
        putInside (inner, newHost);
        newParent = &inner;
    }

    ASSERT_TRUE (host.waitUntilMapped (*newParent));

    host.map (newHost, false);
    const auto before = watcher.getRepliesAwaited();

    host.reparent (moved, *newParent);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return hidden; }, 2000)) << "the move was not seen";
    EXPECT_TRUE (watcher.isInHiddenWindow (moved));

    // One answer per level of the new chain, and the new parent's state, read once for each
    // reading of the events that the move brings (unmap, reparent and map: one or two readings).
    const auto roundTrips = watcher.getRepliesAwaited() - before;
    EXPECT_LE (roundTrips, GetParam().newParentDepth + 2) << "with " << GetParam().otherEditors << " other editors followed";

    watcher.removeListener (&listener);
    moved.removeFromDesktop();
    inner.removeFromDesktop();
    newHost.removeFromDesktop();

    for (auto it = others.rbegin(); it != others.rend(); ++it)
        (*it)->removeFromDesktop();
}

INSTANTIATE_TEST_SUITE_P (Reparented, ReparentedWindow,
                          ::testing::Values (Reparenting { "IntoAHostsWindowWithOneOtherEditorFollowed", 1, 1 },
                                             Reparenting { "IntoAHostsWindowWithSixOtherEditorsFollowed", 6, 1 },
                                             Reparenting { "IntoAWindowInAHostsWindowWithSixOtherEditorsFollowed", 6, 2 }),
                          brolk::test::CaseName());
