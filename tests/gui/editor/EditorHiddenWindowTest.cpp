// The editor in a window that a host hides without closing it: it unmaps its own window around
// the editor's, or the editor's window itself, and keeps the view to show it again later.

#include "EditorFixture.h"
#include "support/HostsXConnection.h"

#include "engine/ParameterLayout.h"

#include <thread>

using brolk::test::EditorFixture;

namespace
{
// One case of the suite: the window that the host unmaps. The name labels the case in the test
// output.
struct UnmappedWindow
{
    std::string name;
    bool hostsWindow; // else the editor's own window
};

// GoogleTest finds this by argument-dependent lookup and prints only the case's name, not the
// flag.
void PrintTo (const UnmappedWindow& c, std::ostream* out)
{
    *out << c.name;
}

/** The editor opened in a window of its own inside a window of the host, as a VST3 host shows
    it, on the filter page (whose response view has timers of its own). */
class HiddenEditor : public EditorFixture,
                     public ::testing::WithParamInterface<UnmappedWindow>
{
protected:
    // The steps run in this order: open the editor on the filter tab, embed it in a window of the
    // host, then wait for the response view's timers and the tooltip window. Each test therefore
    // starts from an editor that is fully running and under the pointer.
    void SetUp() override
    {
        BROLK_REQUIRE_DISPLAY();

        auto& editor = open();
        // The filter page's response view has timers of its own, which the tests expect to stop
        // and start with the window.
        editor.root.editPanel.selectTab (halvorand::gui::RemakeEditComponent::filterTab);

        hostsWindow = hostsConnection.makeWindow ({ 50, 50, editor.getWidth(), editor.getHeight() });
        editor.setVisible (true);
        // JUCE's addToDesktop with a native parent gives the editor a peer window of its own
        // inside the host's, which is what the "ItsOwnWindow" case unmaps.
        editor.addToDesktop (0, hostsWindow);

        // The view starts ticking only after the editor is on screen, so this waits up to 2000 ms
        // rather than checking at once.
        ASSERT_TRUE (brolk::test::runMessageLoopUntil ([this] { return responseViewTicks(); }, 2000));

        // The user's pointer rests on it: it shows tooltips.
        hostsConnection.movePointer (editor.getScreenBounds().getCentre());
        ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.tooltipWindow != nullptr; }, 2000));
    }

    // The editor's peer is removed before the host window that contains it is destroyed. Both
    // checks cover a SetUp that stopped early; the fixture's destructor later closes the editor
    // and releases the processor.
    void TearDown() override
    {
        if (current != nullptr)
            current->removeFromDesktop();

        if (hostsWindow != nullptr)
            hostsConnection.destroyWindow (hostsWindow);
    }

    /** Unmaps or maps the window as the host does, on a connection of its own: JUCE's
        components keep their visibility. */
    void map (bool shouldBeMapped)
    {
        // The host unmaps either its own window or the native handle of the editor's peer, chosen
        // by the case.
        hostsConnection.map (GetParam().hostsWindow ? hostsWindow : current->getPeer()->getNativeHandle(), shouldBeMapped);
    }

    bool responseViewTicks() const
    {
        auto& page = current->root.editPanel.filterPage;
        // All three timers must run: the view's own and both of the container's, the tick and the
        // repaint.
        return page.view.isTimerRunning() && page.container.isTimerRunning (halvorand::gui::RemakeEQContainer::tickTimer)
               && page.container.isTimerRunning (halvorand::gui::RemakeEQContainer::repaintTimer);
    }

    /** The editor's timers, its own and its panels'. */
    std::vector<std::pair<std::string, bool>> timers() const
    {
        auto& editor = *current;
        // Each timer is paired with a name, so a failing expectation in the loops below says which
        // one.
        return { { "tick", editor.isTimerRunning() },
                 { "speaker", editor.root.mainFace.speaker.isTimerRunning() },
                 { "response view", responseViewTicks() } };
    }

    brolk::test::HostsXConnection hostsConnection;
    void* hostsWindow = nullptr; // the host's own, not JUCE's

    /** On the screen, beside the host's window ("Medium", 960 x 802, at 50, 50). */
    const juce::Point<int> awayFromTheEditor { 1200, 950 };
};
} // namespace

TEST_P (HiddenEditor, RunsNoTimerAndPaintsNothingUntilItsWindowIsMappedAgainAndThenShowsWhatChanged)
{
    auto& editor = *current;
    auto& tree = processor->getParameterTree();
    auto& samplePage = editor.root.editPanel.samplePage;

    // The host unmaps on its own connection, so JUCE learns of it only from window events; hence
    // the waits that follow.
    map (false);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return ! editor.isTimerRunning(); }, 2000))
        << "the editor's tick goes on in a window that cannot be seen";

    for (const auto& [name, running] : timers())
        EXPECT_FALSE (running) << name;

    EXPECT_EQ (editor.tooltipWindow, nullptr) << "the tooltips' timers watch the pointer";

    // While it is hidden the host plays a note, loads a sample and automates the loop from its
    // own thread.
    processor->keyboardState.noteOn (1, 48, 1.0f);
    // The recorder is attached only after the editor is hidden, so it records just the repaints
    // asked for from here on.
    auto& recorder = brolk::test::RepaintRecorder::attachTo (editor);
    // 44100 samples make one second of sine at 44.1 kHz.
    const auto sample = brolk::test::writeSineWav (data.userSamples().getChildFile ("Hidden Kick.wav"), 44100);
    ASSERT_TRUE (processor->setSamplePath (sample.getFullPathName()));
    const auto loopBefore = samplePage.waveformView.loopPosition;
    // The parameter is set from another thread and joined, so the new value is stored before the
    // message loop runs again. The editor may only show it once it is mapped.
    std::thread ([&tree] { tree.getParameter (ParameterIDs::sampleLoop)->setValueNotifyingHost (0.6f); }).join();
    const auto loopNow = tree.getRawParameterValue (ParameterIDs::sampleLoop)->load();
    ASSERT_NE (loopNow, loopBefore);

    // 300 ms of message loop gives any timer or pending update the chance to run and paint.
    brolk::test::runMessageLoopFor (300);
    EXPECT_TRUE (recorder.areas.isEmpty()) << "painted while hidden: " << recorder.areas.getBounds().toString();
    // No tick ran, so the waveform view still holds the loop from before the change.
    EXPECT_EQ (samplePage.waveformView.loopPosition, loopBefore);

    map (true);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.isTimerRunning(); }, 2000))
        << "the editor's tick did not come back with its window";

    for (const auto& [name, running] : timers())
        EXPECT_TRUE (running) << name;

    // At once, not a tick later.
    EXPECT_EQ (editor.root.mainFace.sampleSelector.nameLabel.getText(), "Hidden Kick");
    // The sample page's selector must show the new sample as well as the face's selector.
    EXPECT_EQ (samplePage.sampleSelector.nameLabel.getText(), "Hidden Kick");
    EXPECT_EQ (samplePage.waveformView.loopPosition, loopNow);
    // The note was played while the window was hidden, so the speaker shows no level for it when
    // it comes back.
    EXPECT_EQ (editor.root.mainFace.speaker.level.load(), 0.0f) << "no flash for a note long past";
    // The recorded areas must cover the editor's whole bounds, not only the parts that changed.
    EXPECT_TRUE (recorder.areas.containsRectangle (editor.getLocalBounds())) << "the whole window is painted again";

    // The tooltips, under the pointer, by the tick that finds it there (JUCE hears of the
    // pointer on its own connection, maybe after the mapping).
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.tooltipWindow != nullptr; }, 1000));
}

TEST_P (HiddenEditor, TheFrameworksPresetMenuWhichLiesInNoWindowRunsNoTimerOpenOrHidden)
{
    auto& editor = *current;
    // The preset menu lies in no window of its own, so its timer must stay stopped whatever
    // happens to the editor's window.
    EXPECT_FALSE (editor.presetMenu.isTimerRunning()) << "the open editor";

    map (false);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return ! editor.isTimerRunning(); }, 2000));
    map (true);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.isTimerRunning(); }, 2000));
    EXPECT_FALSE (editor.presetMenu.isTimerRunning()) << "the editor shown again";
}

TEST_P (HiddenEditor, RunsNoCaretAndNoProgressBarWhileNothingIsTypedOpenOrHidden)
{
    auto& editor = *current;
    // Each running caret or progress-bar timer gives one line; an empty string means none runs.
    const auto widgetTimers = [&editor] { return brolk::test::findWidgetTimers (editor).joinIntoString ("\n"); };

    EXPECT_EQ (widgetTimers(), "") << "the open editor";

    map (false);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return ! editor.isTimerRunning(); }, 2000));
    EXPECT_EQ (widgetTimers(), "") << "the hidden editor";

    map (true);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.isTimerRunning(); }, 2000));
    EXPECT_EQ (widgetTimers(), "") << "the editor shown again";
}

TEST_P (HiddenEditor, NothingWatchesTheMouseThroughTheDesktopWhileThePointerIsElsewhereOrTheWindowHidden)
{
    auto& editor = *current;
    const auto watchers = [&editor] { return brolk::test::findDesktopMouseWatchers (editor).joinIntoString ("\n"); };
    // Waits up to 1000 ms for the watchers to equal the expected string exactly, since JUCE hears
    // of pointer moves asynchronously.
    const auto whenShown = [&watchers] (const juce::String& expected) {
        return brolk::test::runMessageLoopUntil ([&] { return watchers() == expected; }, 1000);
    };
    // The one watcher expected while the pointer rests on the shown editor.
    const juce::String tooltips = "a tooltip window in VornalisHalvorandAudioProcessorEditor";

    // The knobs' value editors exist only while a value is typed (in this product, never).
    EXPECT_TRUE (whenShown (tooltips)) << "the open editor under the pointer:\n"
                                       << watchers();

    // With the window at 50, 50 and 960 x 802, it ends at 1010 and 852, so 1200, 950 lies to the
    // right of it and below it.
    hostsConnection.movePointer (awayFromTheEditor);
    EXPECT_TRUE (whenShown ({})) << "the pointer elsewhere:\n"
                                 << watchers();

    hostsConnection.movePointer (editor.getScreenBounds().getCentre());
    EXPECT_TRUE (whenShown (tooltips)) << "the pointer back:\n"
                                       << watchers();

    map (false);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return ! editor.isTimerRunning(); }, 2000));
    EXPECT_EQ (watchers(), "") << "the hidden editor";

    map (true);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.isTimerRunning(); }, 2000));
    EXPECT_TRUE (whenShown (tooltips)) << "the editor shown again, under the pointer:\n"
                                       << watchers();
}

TEST_P (HiddenEditor, TheCalibrationBarRunsOnlyWhileItsOverlayShowsInAWindowThatCanBeSeen)
{
    auto& editor = *current;
    auto& overlay = editor.inputCalibration;
    // The overlay needs bounds, or it would be shown with no size.
    overlay.setBounds (editor.mainContainer.getLocalBounds());

    // JUCE's bar animates exactly while its own visibility is set.
    overlay.setVisible (true);
    EXPECT_TRUE (overlay.progressBar.isVisible()) << "the overlay shows its bar";

    map (false);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return ! editor.isTimerRunning(); }, 2000));
    // The overlay keeps its own visibility while hidden; only the bar's is cleared, which stops
    // its animation.
    EXPECT_FALSE (overlay.progressBar.isVisible()) << "animates in a window that cannot be seen";

    map (true);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.isTimerRunning(); }, 2000));
    EXPECT_TRUE (overlay.progressBar.isVisible()) << "the overlay is shown again with its bar";

    // Cancelled directly through the listener call, with no click on the screen.
    overlay.buttonClicked (&overlay.cancelButton);
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.progressBar.isVisible()) << "the bar of an overlay that was cancelled";
}

TEST_P (HiddenEditor, ClosesTheWindowsItOpenedUnansweredAndLeavesAnotherEditorsOpen)
{
    auto& editor = *current;
    auto& face = editor.root.mainFace;

    // A second editor on the same processor, made directly rather than through the fixture. Its
    // info menu must survive the other editor being hidden.
    VornalisHalvorandAudioProcessorEditor another (*processor, processor->getParameterTree());
    another.showInfoMenu (&another.root.mainFace.infoButton);

    editor.toggleSizeList();
    face.sampleSelector.openChooser();
    const auto notAudio = data.userSamples().getChildFile ("Not Audio.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio"));
    editor.loadChosenSample (notAudio.getFullPathName());
    // Two menus: the other editor's info menu and this editor's size list.
    ASSERT_EQ (dialogs.openMenus.size(), 2u);
    ASSERT_EQ (dialogs.openChoosers.size(), 1u);
    // Loading the text file as a sample is refused with an alert, the third kind of open window.
    ASSERT_EQ (dialogs.openAlerts.size(), 1u) << "the sample's refusal";
    ASSERT_TRUE (editor.isSizeListOpen());

    map (false);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return ! editor.isTimerRunning(); }, 2000));

    ASSERT_EQ (dialogs.openMenus.size(), 1u);
    EXPECT_EQ (dialogs.openMenus.front().owner.getComponent(), &another) << "the other editor's menu stays open";
    EXPECT_TRUE (dialogs.openChoosers.empty());
    EXPECT_TRUE (dialogs.openAlerts.empty());
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return ! editor.isSizeListOpen(); }, 2000))
        << "the size list answered as dismissed";
    // A dismissed size list leaves the size setting at 3.
    EXPECT_EQ (editor.settings.getGuiSize(), 3);

    map (true);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&editor] { return editor.isTimerRunning(); }, 2000));
    EXPECT_EQ (dialogs.openMenus.size(), 1u) << "nothing comes back with the window";
    EXPECT_TRUE (dialogs.openChoosers.empty());
    EXPECT_TRUE (dialogs.openAlerts.empty());

    // The list was answered as dismissed, so one toggle opens it rather than closing a list that
    // no longer exists.
    editor.toggleSizeList();
    EXPECT_TRUE (editor.isSizeListOpen()) << "the size list opens at the first click again";
}

// Two cases, one per window that is unmapped, named through CaseName.
INSTANTIATE_TEST_SUITE_P (Unmapped, HiddenEditor,
                          ::testing::Values (UnmappedWindow { "TheHostsWindow", true }, UnmappedWindow { "ItsOwnWindow", false }),
                          brolk::test::CaseName());
