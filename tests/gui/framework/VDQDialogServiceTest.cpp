/*
 * Tests VDQ::DialogService in two ways: first its rules through RecordingDialogService, which
 * stores each menu, alert and chooser request and answers it on demand without showing anything,
 * then VDQ::SystemDialogService opening real JUCE windows. The recorded tests show that menu item
 * actions are stripped from what would be shown and run just before the callback, and only for the
 * chosen item. They also show that nothing answers an owner already deleted, and that a service
 * object is the default for exactly its lifetime. The system tests drive real windows through the
 * message loop from a desktop owner that the SystemDialogs fixture creates and then tears down
 * along with every modal component. A parameterised table then checks that each of six kinds of
 * window closes at once and unanswered when its owner is deleted, or when closeWindowsOf names a
 * component the window was opened for.
 */
#include "framework/gui/VDQDialogService.h"
#include "framework/gui/VDQFileOpener.h"
#include "support/GuiTestDoubles.h"
#include "support/GuiTestSupport.h"
#include "support/TestNames.h"

using brolk::test::RecordingDialogService;

//==============================================================================
// The service's own rules, with the recording stand-in (no display needed).
TEST (DialogService, AMenusItemActionRunsBeforeTheCallbackAndOnlyForTheChosenItem)
{
    // The recording service shows nothing: showMenu stores the request, and answerMenu later plays
    // the user's choice into it.
    RecordingDialogService dialogs;
    juce::Component owner;
    std::vector<std::string> calls;

    juce::PopupMenu menu;
    // Item 5 is never chosen, so an "open" entry in calls would mean an action ran for the wrong
    // item.
    menu.addItem (juce::PopupMenu::Item ("Open manual").setID (5).setAction ([&] { calls.push_back ("open"); }));
    juce::PopupMenu sub;
    // A submenu item: answering 7 shows that actions are found below the top level too.
    sub.addItem (juce::PopupMenu::Item ("Nested").setID (7).setAction ([&] { calls.push_back ("nested"); }));
    menu.addSubMenu ("More", sub);

    dialogs.showMenu (owner, menu, {}, [&] (int result) { calls.push_back ("result " + std::to_string (result)); });

    // What would be shown carries no actions: JUCE would post them unchecked.
    for (juce::PopupMenu::MenuItemIterator it (dialogs.openMenus.front().menu, true); it.next();)
        EXPECT_EQ (it.getItem().action, nullptr) << it.getItem().text;

    // The nested item's action runs first, then the callback with the same id.
    dialogs.answerMenu (7);
    EXPECT_EQ (calls, (std::vector<std::string> { "nested", "result 7" }));

    calls.clear();
    dialogs.showMenu (owner, menu, {}, [&] (int result) { calls.push_back ("result " + std::to_string (result)); });
    // 0 is a dismissal: no item matches it, so only the callback runs.
    dialogs.answerMenu (0);
    EXPECT_EQ (calls, (std::vector<std::string> { "result 0" }));
}

TEST (DialogService, NoAnswerReachesAnOwnerThatIsGone)
{
    RecordingDialogService dialogs;
    // Held in a unique_ptr so it can be deleted while all three of its requests are still open.
    auto owner = std::make_unique<juce::Component>();
    int answers = 0;

    juce::PopupMenu menu;
    menu.addItem (juce::PopupMenu::Item ("Act").setID (1).setAction ([&] { ++answers; }));
    dialogs.showMenu (*owner, menu, {}, [&] (int) { ++answers; });
    dialogs.showAlert (*owner, VDQ::AlertRequest().withButton ("OK", 1), [&] (const VDQ::AlertAnswer&) { ++answers; });
    dialogs.chooseFiles (*owner, {}, [&] (const juce::Array<juce::File>&) { ++answers; });

    owner.reset();
    // After the owner goes, each answer call still returns true, yet neither the menu item's
    // action nor any callback runs.
    EXPECT_TRUE (dialogs.answerMenu (1));
    EXPECT_TRUE (dialogs.answerAlert (1));
    EXPECT_TRUE (dialogs.answerChooser ({ juce::File ("/tmp/x") }));
    EXPECT_EQ (answers, 0);
}

TEST (DialogService, TheRecordingServiceAnswersFieldsByNameAndKeepsTheRestAsTheyStarted)
{
    RecordingDialogService dialogs;
    juce::Component owner;
    VDQ::AlertAnswer answer;

    VDQ::AlertRequest request;
    request.title = "New preset";
    // A combo box field and a text field, each with a name, a label and a starting text; Save is
    // also bound to Return.
    request.withField ({ VDQ::AlertField::Kind::comboBox, "bank_name", "Bank", "Bank 1", {}, true, nullptr })
        .withField ({ VDQ::AlertField::Kind::textEditor, "preset_name", "Preset", "New Preset", {}, true, nullptr })
        .withButton ("Cancel", 0)
        .withButton ("Save", 1, { juce::KeyPress (juce::KeyPress::returnKey) });

    dialogs.showAlert (owner, request, [&] (const VDQ::AlertAnswer& a) { answer = a; });
    ASSERT_EQ (dialogs.openAlerts.size(), 1u);
    // findButton looks up by result id and findField by name; an id with no button gives nullptr.
    EXPECT_EQ (dialogs.openAlerts.front().request.findButton (1)->text, "Save");
    EXPECT_EQ (dialogs.openAlerts.front().request.findField ("preset_name")->label, "Preset");
    EXPECT_EQ (dialogs.openAlerts.front().request.findButton (7), nullptr);

    // Only preset_name is answered: bank_name keeps its starting text, and an unknown name reads
    // as an empty string.
    dialogs.answerAlert (1, { { "preset_name", "Sub Boom" } });
    EXPECT_EQ (answer.result, 1);
    EXPECT_EQ (answer.getField ("preset_name"), "Sub Boom");
    EXPECT_EQ (answer.getField ("bank_name"), "Bank 1");
    EXPECT_EQ (answer.getField ("missing"), "");
}

TEST (DialogService, AScopedDefaultIsUndoneWhenItGoes)
{
    // Captured before any recording service exists; the check below shows it is a
    // SystemDialogService.
    auto& system = VDQ::DialogService::getDefault();
    {
        // Constructing a recording service makes it the default, and nesting stacks: each one's
        // destruction restores the one before it.
        RecordingDialogService dialogs;
        EXPECT_EQ (&VDQ::DialogService::getDefault(), &dialogs);
        {
            RecordingDialogService inner;
            EXPECT_EQ (&VDQ::DialogService::getDefault(), &inner);
        }
        EXPECT_EQ (&VDQ::DialogService::getDefault(), &dialogs);
    }
    EXPECT_EQ (&VDQ::DialogService::getDefault(), &system);
    EXPECT_NE (dynamic_cast<VDQ::SystemDialogService*> (&system), nullptr);

    // FileOpener follows the same scoped-default rule, with a SystemFileOpener underneath.
    auto& systemOpener = VDQ::FileOpener::getDefault();
    {
        brolk::test::RecordingFileOpener opener;
        EXPECT_EQ (&VDQ::FileOpener::getDefault(), &opener);
    }
    EXPECT_NE (dynamic_cast<VDQ::SystemFileOpener*> (&systemOpener), nullptr);
    EXPECT_EQ (&VDQ::FileOpener::getDefault(), &systemOpener);
}

//==============================================================================
// The system's dialogs, on the virtual X server.
namespace
{
struct SystemDialogs : public ::testing::Test
{
    void SetUp() override
    {
        BROLK_REQUIRE_DISPLAY();
        // The owner is its own desktop window, so dialogs have a shown component to open for, and
        // a test can delete it.
        owner = std::make_unique<juce::Component>();
        owner->setBounds (100, 100, 400, 300);
        owner->addToDesktop (0);
        owner->setVisible (true);
    }

    void TearDown() override
    {
        // Clean-up order: menus first, then each modal component is ended and given 20 ms of
        // message loop to go away.
        juce::PopupMenu::dismissAllActiveMenus();

        while (auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0))
        {
            modal->exitModalState (0);
            brolk::test::runMessageLoopFor (20);

            // If ending the modal state left the same component on top, stop rather than loop
            // forever.
            if (juce::ModalComponentManager::getInstance()->getModalComponent (0) == modal)
                break;
        }

        // The owner goes last, with a short loop so pending deletions and callbacks run before the
        // next test.
        owner.reset();
        brolk::test::runMessageLoopFor (20);
    }

    static juce::AlertWindow* openAlertWindow()
    {
        // Scans every modal component, not just the top one, and returns the first alert window
        // found.
        for (int i = 0; i < juce::ModalComponentManager::getInstance()->getNumModalComponents(); ++i)
            if (auto* window = dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (i)))
                return window;

        return nullptr;
    }

    static juce::Button* buttonOf (juce::AlertWindow& window, const juce::String& text)
    {
        // Finds a TextButton child by its caption; nullptr if none matches.
        for (auto* child : window.getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
                return button;

        return nullptr;
    }

    static VDQ::AlertRequest newPresetRequest()
    {
        VDQ::AlertRequest request;
        request.title = "New preset";
        request.withField ({ VDQ::AlertField::Kind::comboBox, "bank_name", "Bank", "Bank 1", {}, true, nullptr })
            .withField ({ VDQ::AlertField::Kind::textEditor, "preset_name", "Preset", "New Preset", {}, true, nullptr })
            .withButton ("Cancel", 0)
            .withButton ("Save", 1, { juce::KeyPress (juce::KeyPress::returnKey) });
        // The preset field gets focus 100 ms after opening, so tests that close the window sooner
        // must run the loop past that delay.
        request.focusField = "preset_name";
        request.focusDelayMs = 100;
        return request;
    }

    // One system service per test; owner is made fresh in SetUp.
    VDQ::SystemDialogService service;
    std::unique_ptr<juce::Component> owner;
};
} // namespace

TEST_F (SystemDialogs, ADismissedMenuAnswersZero)
{
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    int result = -1;

    service.showMenu (*owner, menu, juce::PopupMenu::Options().withTargetComponent (owner.get()), [&] (int r) { result = r; });
    // dismissAllActiveMenus returns true only once a menu is open to dismiss, so this waits for
    // the menu to appear and then closes it.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000));
    // The answer arrives through the message loop, hence the second wait, this time for 0.
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] { return result == 0; }, 2000));
}

TEST_F (SystemDialogs, AMenuWhoseOwnerIsDeletedAnswersNothing)
{
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    int calls = 0;

    service.showMenu (*owner, menu, juce::PopupMenu::Options().withTargetComponent (owner.get()), [&] (int) { ++calls; });
    // The owner is deleted before the dismissal, so the menu's later answer finds it gone; the 100
    // ms lets that answer come through.
    owner.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    brolk::test::runMessageLoopFor (100);

    EXPECT_EQ (calls, 0);
}

TEST_F (SystemDialogs, AnAlertReturnsTheButtonPressedAndTheTextsOfItsFields)
{
    VDQ::AlertAnswer answer;
    bool answered = false;

    service.showAlert (*owner, newPresetRequest(), [&] (const VDQ::AlertAnswer& a) { answer = a; answered = true; });

    // The test looks for the window right after showAlert, without running the message loop.
    auto* window = openAlertWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "New preset");
    ASSERT_NE (window->getComboBoxComponent ("bank_name"), nullptr);
    EXPECT_EQ (window->getComboBoxComponent ("bank_name")->getText(), "Bank 1") << "no banks: the starting text";
    EXPECT_TRUE (window->getComboBoxComponent ("bank_name")->isTextEditable());
    EXPECT_EQ (window->getTextEditorContents ("preset_name"), "New Preset");

    // The text is edited as a user would before Save (result 1) is clicked; the answer carries the
    // fields' texts as they are at that moment.
    window->getTextEditor ("preset_name")->setText ("Sub Boom");
    auto* save = buttonOf (*window, "Save");
    ASSERT_NE (save, nullptr);
    save->triggerClick();

    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return answered; }, 2000));
    EXPECT_EQ (answer.result, 1);
    EXPECT_EQ (answer.getField ("preset_name"), "Sub Boom");
    EXPECT_EQ (answer.getField ("bank_name"), "Bank 1");
}

TEST_F (SystemDialogs, ReturnPressesTheButtonItIsAShortcutOfAndEscapeAnswersZero)
{
    std::vector<int> results;

    service.showAlert (*owner, newPresetRequest(), [&] (const VDQ::AlertAnswer& a) { results.push_back (a.result); });
    ASSERT_NE (openAlertWindow(), nullptr);
    // Return is Save's shortcut, so it answers 1; the key is sent through the juce::Component base
    // pointer.
    static_cast<juce::Component*> (openAlertWindow())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return results.size() == 1; }, 2000));

    service.showAlert (*owner, newPresetRequest(), [&] (const VDQ::AlertAnswer& a) { results.push_back (a.result); });
    ASSERT_NE (openAlertWindow(), nullptr);
    // Escape answers 0, Cancel's result, though Cancel was given no shortcut.
    static_cast<juce::Component*> (openAlertWindow())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return results.size() == 2; }, 2000));

    // The 200 ms loop below outlasts newPresetRequest's 100 ms focus delay, so the delayed focus
    // runs inside this test against a closed window.
    EXPECT_EQ (results, (std::vector<int> { 1, 0 }));

    // The delayed focus finds the window closed and does nothing.
    brolk::test::runMessageLoopFor (200);
}

TEST_F (SystemDialogs, AnAlertClosesWithoutAnsweringWhenItsOwnerIsDeleted)
{
    juce::LookAndFeel_V4 lentLook; // outlives nothing but the owner in real use
    auto request = newPresetRequest();
    // The alert borrows this look-and-feel; the check below shows it is the one in use.
    request.lookAndFeel = &lentLook;
    int calls = 0;

    service.showAlert (*owner, request, [&] (const VDQ::AlertAnswer&) { ++calls; });
    ASSERT_NE (openAlertWindow(), nullptr);
    EXPECT_EQ (&openAlertWindow()->getLookAndFeel(), &lentLook);

    // Deleting the owner closes the alert without a callback; the extra 50 ms gives a late answer
    // time to show up.
    owner.reset();
    EXPECT_TRUE (brolk::test::runMessageLoopUntil ([] { return openAlertWindow() == nullptr; }, 2000));
    brolk::test::runMessageLoopFor (50);
    EXPECT_EQ (calls, 0);
}

TEST_F (SystemDialogs, AMessageBoxShowsItsTitleAndText)
{
    // A message box takes no callback; it opens as an AlertWindow named by its title.
    service.showMessage (*owner, juce::MessageBoxIconType::WarningIcon, "Warning", "Help file does not exist!");

    // This waits up to 2 s for the window, rather than looking at once.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([] { return openAlertWindow() != nullptr; }, 2000));
    EXPECT_EQ (openAlertWindow()->getName(), "Warning");
}

TEST_F (SystemDialogs, ACancelledChooserAnswersNoFiles)
{
    VDQ::FileChooserRequest request;
    request.title = "Load preset";
    request.initialLocation = juce::File::getSpecialLocation (juce::File::tempDirectory);
    request.pattern = "*.vornalis";
    request.flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
    // JUCE's own dialog, so it appears as a modal component the test can find and end.
    request.useNativeDialog = false;

    bool answered = false;
    // Starts non-empty, so an empty array afterwards proves the callback overwrote it.
    juce::Array<juce::File> chosen { juce::File ("/placeholder") };
    service.chooseFiles (*owner, request, [&] (const juce::Array<juce::File>& files) { chosen = files; answered = true; });

    juce::Component* dialog = nullptr;
    // The dialog is taken as the top modal component and is named by the request's title.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return (dialog = juce::ModalComponentManager::getInstance()->getModalComponent (0)) != nullptr; }, 2000));
    EXPECT_EQ (dialog->getName(), "Load preset");

    // Ending it with 0, as a cancel would, answers with no files.
    dialog->exitModalState (0);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] { return answered; }, 2000));
    EXPECT_TRUE (chosen.isEmpty());
}

//==============================================================================
// Every window the system's service opens for an owner goes when the owner is deleted: at once,
// unanswered, and before the looks that the owner may have lent it. (A host deletes an editor
// and may delete the instance right after, which shuts the module's JUCE down: nothing may be
// left for JUCE's modal-component manager to delete then.) A menu is JUCE's to delete: it is
// dismissed at once, and JUCE deletes it after its answer, which finds the owner gone.
namespace
{
// A table row: a name, a way to open one kind of window for an owner, and whether that window is a
// menu, which is judged closed rather than deleted.
struct OwnedWindow
{
    std::string name;

    /** Opens the window; answers counts the answers that choose something (a menu dismissed
        answers 0, which chooses nothing). */
    std::function<void (VDQ::DialogService&, juce::Component& owner, int& answers)> open;
    bool isMenu = false;
};

/** The window has gone, or (a menu) is dismissed: hidden and modal no more. */
bool isClosed (const juce::Component::SafePointer<juce::Component>& window)
{
    // A SafePointer reads as null once its component is deleted.
    return window == nullptr || (! window->isVisible() && ! window->isCurrentlyModal());
}

void openMenu (VDQ::DialogService& s, juce::Component& owner, int& answers)
{
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    menu.addItem (2, "Two");
    // Counts only results that pick an item, so a dismissal's 0 is not counted.
    s.showMenu (owner, menu, juce::PopupMenu::Options().withTargetComponent (&owner), [&answers] (int result) {
        if (result != 0)
            ++answers;
    });
}

// gtest prints a row by its name.
void PrintTo (const OwnedWindow& c, std::ostream* out)
{
    *out << c.name;
}

// A chooser request that differs only in its flags, shared by the open, save and folder rows.
VDQ::FileChooserRequest juceChooser (int flags)
{
    VDQ::FileChooserRequest request;
    request.title = "Load Sample...";
    request.initialLocation = juce::File::getSpecialLocation (juce::File::tempDirectory);
    request.pattern = "*.wav";
    request.flags = flags;
    request.useNativeDialog = false; // JUCE's own dialog box, as where neither zenity nor kdialog is installed
    return request;
}

class SystemWindowsOfAnOwner : public SystemDialogs,
                               public ::testing::WithParamInterface<OwnedWindow>
{
protected:
    /** The components on the desktop that are shown. */
    static juce::Array<juce::Component*> shownOnTheDesktop()
    {
        // Visible top-level components only; comparing this with a snapshot taken before opening
        // tells which windows a request added.
        juce::Array<juce::Component*> shown;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c->isVisible())
                shown.add (c);

        return shown;
    }
};
} // namespace

TEST_P (SystemWindowsOfAnOwner, GoAtOnceAndUnansweredWhenTheOwnerIsDeleted)
{
    // Snapshot before opening, so any visible desktop component missing from it belongs to the
    // request.
    const auto before = shownOnTheDesktop();
    int answers = 0;

    GetParam().open (service, *owner, answers);

    juce::Array<juce::Component*> opened;
    // Waits up to 2 s for at least one new visible component, rebuilding opened on each pass.
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([&] {
        opened.clear();

        for (auto* c : shownOnTheDesktop())
            if (! before.contains (c))
                opened.add (c);

        return ! opened.isEmpty();
    },
                                                   2000))
        << "nothing opened";

    // SafePointers, so a window deleted along with the owner reads as null instead of dangling.
    juce::Array<juce::Component::SafePointer<juce::Component>> windows;

    for (auto* c : opened)
        windows.add (c);

    // No message loop runs between this deletion and the checks, so the windows must close during
    // the deletion itself.
    owner.reset();

    for (auto& window : windows)
    {
        // A menu is JUCE's to delete later, so it only has to be hidden and no longer modal; every
        // other window must already be deleted.
        if (GetParam().isMenu)
            EXPECT_TRUE (isClosed (window)) << "a menu is still open after its owner went";
        else
            EXPECT_EQ (window.getComponent(), nullptr) << "a window is still there after its owner went";
    }

    // Nothing may be left for JUCE's modal-component manager.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The loop gives any late answer the chance to arrive; none may come.
    brolk::test::runMessageLoopFor (100);
    EXPECT_EQ (answers, 0);
}

// An editor closes the windows it opened, and its components opened, when its window cannot be
// seen any more: at once and unanswered. Another editor's stay open.
TEST_P (SystemWindowsOfAnOwner, CloseAtOnceAndUnansweredForTheComponentTheyLieInAndNoOther)
{
    // A child of owner, so windows opened for it count as lying in owner.
    juce::Component inside;
    owner->addAndMakeVisible (inside);
    inside.setBounds (10, 10, 100, 50);

    juce::Component another;
    another.setBounds (600, 100, 200, 100);
    // A second, unrelated desktop window whose dialogs must survive.
    another.addToDesktop (0);
    another.setVisible (true);

    // JUCE closes a menu while no window of the process has the focus; a user's click on the
    // window gives it, and so does this.
    another.toFront (true);
    ASSERT_TRUE (brolk::test::runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }, 2000));

    int answers = 0;
    // Opens one window for the given component and returns a SafePointer to a newly shown desktop
    // component, or null if none appears within 2 s.
    const auto openFor = [&] (juce::Component& component) {
        const auto before = shownOnTheDesktop();
        GetParam().open (service, component, answers);

        juce::Component::SafePointer<juce::Component> opened;
        EXPECT_TRUE (brolk::test::runMessageLoopUntil ([&] {
            for (auto* c : shownOnTheDesktop())
                if (! before.contains (c))
                    opened = c;

            return opened != nullptr;
        },
                                                       2000));
        return opened;
    };

    // Another's window is opened first, so the second snapshot already contains it and only
    // inside's window is new; both stay open together.
    const auto anothers = openFor (another);
    const auto insides = openFor (inside);
    ASSERT_NE (anothers, nullptr);
    ASSERT_NE (insides, nullptr);

    // Closing for owner must reach the window opened for its child inside, but not the one opened
    // for another.
    service.closeWindowsOf (*owner);

    EXPECT_TRUE (GetParam().isMenu ? isClosed (insides) : insides == nullptr) << "the window opened inside the component";
    ASSERT_NE (anothers, nullptr);
    EXPECT_TRUE (anothers->isVisible()) << "another component's window";
    // Another's window must stay visible and modal, not merely exist.
    EXPECT_TRUE (anothers->isCurrentlyModal());

    // After 100 ms of message loop there is still no answer, and another's window is still shown.
    brolk::test::runMessageLoopFor (100);
    EXPECT_EQ (answers, 0);
    EXPECT_TRUE (anothers != nullptr && anothers->isVisible()) << "another component's window, a moment later";

    // Closing for another now closes its window in the same way.
    service.closeWindowsOf (another);
    EXPECT_TRUE (GetParam().isMenu ? isClosed (anothers) : anothers == nullptr);
}

// Six rows: a menu, an alert, a message box with no answer to count, and JUCE's chooser in
// open-file, save-file and folder modes.
INSTANTIATE_TEST_SUITE_P (
    Table, SystemWindowsOfAnOwner,
    ::testing::Values (OwnedWindow { "AMenu", openMenu, true },
                       OwnedWindow { "AnAlert",
                                     [] (VDQ::DialogService& s, juce::Component& owner, int& answers) {
                                         s.showAlert (owner, VDQ::AlertRequest().withButton ("OK", 1), [&answers] (const VDQ::AlertAnswer&) { ++answers; });
                                     } },
                       OwnedWindow { "AMessage",
                                     [] (VDQ::DialogService& s, juce::Component& owner, int&) {
                                         s.showMessage (owner, juce::MessageBoxIconType::WarningIcon, "Warning", "Help file does not exist!");
                                     } },
                       OwnedWindow { "AChooserOfAFileToOpen",
                                     [] (VDQ::DialogService& s, juce::Component& owner, int& answers) {
                                         s.chooseFiles (owner, juceChooser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles),
                                                        [&answers] (const juce::Array<juce::File>&) { ++answers; });
                                     } },
                       OwnedWindow { "AChooserOfAFileToSave",
                                     [] (VDQ::DialogService& s, juce::Component& owner, int& answers) {
                                         s.chooseFiles (owner, juceChooser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting),
                                                        [&answers] (const juce::Array<juce::File>&) { ++answers; });
                                     } },
                       OwnedWindow { "AChooserOfAFolder",
                                     [] (VDQ::DialogService& s, juce::Component& owner, int& answers) {
                                         s.chooseFiles (owner, juceChooser (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories),
                                                        [&answers] (const juce::Array<juce::File>&) { ++answers; });
                                     } }),
    brolk::test::RowName());
