#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace VDQ
{

/** A button of an alert window: its text, the result it gives, and keys that press it. */
struct AlertButton
{
    juce::String text;
    int result = 0;
    juce::Array<juce::KeyPress> shortcuts;
};

/** A field of an alert window: an editable combo box or a text editor, named so that its text
    can be read back from the answer. */
struct AlertField
{
    enum class Kind
    {
        comboBox,
        textEditor
    };

    Kind kind = Kind::textEditor;
    juce::String name;
    juce::String label;

    /** The text the field starts with (a combo box selects the item of that text when it has
        one, otherwise shows the text). */
    juce::String text;

    /** A combo box's items, given ids 1, 2, ... in order. */
    juce::StringArray items;

    /** A combo box's text can be typed as well as chosen. */
    bool editable = true;

    /** Drawn with this look instead of the window's (not owned; must outlive the window). */
    juce::LookAndFeel* lookAndFeel = nullptr;
};

/** Everything an alert window shows and asks, in the order it is built. */
struct AlertRequest
{
    juce::String title;
    juce::String message;
    juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
    std::vector<AlertField> fields;
    std::vector<AlertButton> buttons;

    /** The window's look (not owned). The window closes when its owner goes, so a look owned
        by the owner is never used after it is gone. */
    juce::LookAndFeel* lookAndFeel = nullptr;

    /** When set, the window is centred over this component at its own size. */
    juce::Component::SafePointer<juce::Component> centreAround;

    bool opaque = true;

    /** The field that gets the keyboard focus, focusDelayMs after the window opens (only if
        the window is still open then). Empty: JUCE's default focus. */
    juce::String focusField;
    int focusDelayMs = 0;

    AlertRequest& withButton (const juce::String& text, int result, juce::Array<juce::KeyPress> shortcuts = {});
    AlertRequest& withField (AlertField field);

    /** The button of a result, or null. */
    const AlertButton* findButton (int result) const;

    /** The field of a name, or null. */
    const AlertField* findField (const juce::String& name) const;
};

/** How an alert window was answered: the result of the button pressed (0 for Escape) and the
    texts of its fields by name. */
struct AlertAnswer
{
    int result = 0;
    std::map<juce::String, juce::String> fields;

    juce::String getField (const juce::String& name) const;
};

/** A file chooser: its title, where it starts, its pattern and JUCE's FileBrowserComponent
    flags. */
struct FileChooserRequest
{
    juce::String title;
    juce::File initialLocation;
    juce::String pattern;
    int flags = 0;
    bool useNativeDialog = true;
};

/**
    The one way the framework's GUI opens menus, alert windows and file choosers. Everything
    runs asynchronously: a host may close the editor while a dialog is open, so no code waits
    in a modal loop, and every answer is handed over only while the component that asked is
    still alive (each call takes that owner and checks a SafePointer to it before it calls
    back). An answer for an owner that is gone is dropped, and the system's windows close
    with their owner (see SystemDialogService). Each window is its owner's: an editor closes
    those opened for it and for its components (closeWindowsOf), and no other editor's.

    Menus: answer with the chosen item's id (0 when dismissed). The items' own actions are
    not left to JUCE, which would post them without a check: the service takes them off the
    menu it shows and runs the chosen item's action itself, guarded like the callback, before
    the callback.

    The system's service is the default; tests install one that records what would have been
    shown and answers it (ScopedDefault).

    Message thread only.
*/
class DialogService
{
public:
    virtual ~DialogService();

    void showMenu (juce::Component& owner, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                   std::function<void (int result)> onResult);

    void showAlert (juce::Component& owner, const AlertRequest& request, std::function<void (const AlertAnswer&)> onAnswer);

    /** A message that needs no answer, with one "OK" button; it closes with its owner. */
    void showMessage (juce::Component& owner, juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    /** The chosen files, or none when the chooser was cancelled. */
    void chooseFiles (juce::Component& owner, const FileChooserRequest& request,
                      std::function<void (const juce::Array<juce::File>&)> onChosen);

    /** Closes at once every window opened for the component or for a component inside it, and
        none opened for another: alerts, messages and file choosers without an answer, menus as
        dismissed (they answer 0, as when the user dismisses one, so that an owner that follows
        its menu knows it closed). For an editor whose window goes or cannot be seen. */
    virtual void closeWindowsOf (juce::Component& component) = 0;

    //==============================================================================
    /** The service in use: the system's unless a ScopedDefault has replaced it. */
    static DialogService& getDefault();

    /** Makes another service the default for its lifetime. */
    class ScopedDefault
    {
    public:
        explicit ScopedDefault (DialogService& service);
        ~ScopedDefault();

    private:
        DialogService* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedDefault)
    };

    /** A copy of the menu without item actions, and the actions it had by item id (ids of 0
        and -1 cannot be chosen, so their actions are dropped). */
    static juce::PopupMenu withoutActions (const juce::PopupMenu& menu, std::map<int, std::function<void()>>& actions);

protected:
    /** The callbacks handed to these are already guarded by the owner's liveness. */
    virtual void launchMenu (juce::Component& owner, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                             std::function<void (int)> onResult) = 0;
    virtual void launchAlert (juce::Component& owner, const AlertRequest& request,
                              std::function<void (const AlertAnswer&)> onAnswer) = 0;
    virtual void launchMessage (juce::Component& owner, juce::MessageBoxIconType icon, const juce::String& title,
                                const juce::String& message) = 0;
    virtual void launchChooser (juce::Component& owner, const FileChooserRequest& request,
                                std::function<void (const juce::Array<juce::File>&)> onChosen) = 0;
};

/**
    The alert window that a request describes, not yet shown: its title, message and icon,
    its fields and buttons (with their keys) in order, its look and its opacity. The system's
    service shows it; the screenshot tool paints it.

    Message thread only (the window is created on the desktop, as JUCE's alert windows are).
*/
std::unique_ptr<juce::AlertWindow> createAlertWindow (const AlertRequest& request);

/**
    The real dialogs: juce::PopupMenu::showMenuAsync, juce::AlertWindow::enterModalState with
    a callback (messages too) and juce::FileChooser::launchAsync.

    Every window goes when its owner is deleted, at once: alerts, messages and file choosers
    without answering, menus dismissed (their answer finds the owner gone). A host may close the
    editor with a dialog open and then delete the instance, and JUCE's modal-component manager,
    when the module's last instance shuts JUCE down, would delete what is still open itself (a
    file chooser's dialog box, which the chooser owns, is not its to delete: the process
    aborts). An alert or a menu drops the looks its owner may have lent it before they go.

    It keeps each window with its owner until the window has closed, so that closeWindowsOf
    finds them; JUCE knows no menu's owner and dismisses menus only all together
    (PopupMenu::dismissAllActiveMenus), also the menus of other instances' editors.
*/
class SystemDialogService : public DialogService
{
public:
    SystemDialogService();
    ~SystemDialogService() override;

    void closeWindowsOf (juce::Component& component) override;

protected:
    void launchMenu (juce::Component& owner, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> onResult) override;
    void launchAlert (juce::Component& owner, const AlertRequest& request,
                      std::function<void (const AlertAnswer&)> onAnswer) override;
    void launchMessage (juce::Component& owner, juce::MessageBoxIconType icon, const juce::String& title,
                        const juce::String& message) override;
    void launchChooser (juce::Component& owner, const FileChooserRequest& request,
                        std::function<void (const juce::Array<juce::File>&)> onChosen) override;

private:
    class Session;
    class MenuSession;
    class AlertSession;
    class ChooserSession;

    /** Keeps a window with its owner until it has closed, forgetting those that have. */
    template <typename SessionType>
    SessionType& keep (std::unique_ptr<SessionType> session);

    std::vector<std::unique_ptr<Session>> openWindows;

    JUCE_DECLARE_NON_COPYABLE (SystemDialogService)
};

} // namespace VDQ
