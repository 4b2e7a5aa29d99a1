#include "VDQDialogService.h"

namespace VDQ
{

//==============================================================================
AlertRequest& AlertRequest::withButton (const juce::String& text, int result, juce::Array<juce::KeyPress> shortcuts)
{
    buttons.push_back ({ text, result, std::move (shortcuts) });
    return *this;
}

AlertRequest& AlertRequest::withField (AlertField field)
{
    fields.push_back (std::move (field));
    return *this;
}

const AlertButton* AlertRequest::findButton (int result) const
{
    for (const auto& button : buttons)
        if (button.result == result)
            return &button;

    return nullptr;
}

const AlertField* AlertRequest::findField (const juce::String& name) const
{
    for (const auto& field : fields)
        if (field.name == name)
            return &field;

    return nullptr;
}

juce::String AlertAnswer::getField (const juce::String& name) const
{
    const auto found = fields.find (name);
    return found != fields.end() ? found->second : juce::String();
}

//==============================================================================
namespace
{
DialogService* installedDefault = nullptr;

template <typename... Args>
std::function<void (Args...)> guardedBy (juce::Component& owner, std::function<void (Args...)> callback)
{
    return [safeOwner = juce::Component::SafePointer<juce::Component> (&owner), callback = std::move (callback)] (Args... args) {
        if (safeOwner != nullptr && callback != nullptr)
            callback (args...);
    };
}

void stripActions (juce::PopupMenu& menu, std::map<int, std::function<void()>>& actions)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();

        if (item.subMenu != nullptr)
            stripActions (*item.subMenu, actions);

        if (item.action != nullptr)
        {
            if (item.itemID != 0 && item.itemID != -1 && actions.count (item.itemID) == 0)
                actions[item.itemID] = item.action;

            item.action = nullptr;
        }
    }
}
} // namespace

DialogService::~DialogService() = default;

juce::PopupMenu DialogService::withoutActions (const juce::PopupMenu& menu, std::map<int, std::function<void()>>& actions)
{
    auto copy = menu;
    stripActions (copy, actions);
    return copy;
}

void DialogService::showMenu (juce::Component& owner, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                              std::function<void (int)> onResult)
{
    std::map<int, std::function<void()>> actions;
    const auto shown = withoutActions (menu, actions);

    launchMenu (owner, shown, options.withDeletionCheck (owner),
                guardedBy<int> (owner, std::function<void (int)> ([actions = std::move (actions), onResult = std::move (onResult)] (int result) {
                                    const auto action = actions.find (result);

                                    if (action != actions.end())
                                        action->second();

                                    if (onResult != nullptr)
                                        onResult (result);
                                })));
}

void DialogService::showAlert (juce::Component& owner, const AlertRequest& request, std::function<void (const AlertAnswer&)> onAnswer)
{
    launchAlert (owner, request, guardedBy<const AlertAnswer&> (owner, std::move (onAnswer)));
}

void DialogService::showMessage (juce::Component& owner, juce::MessageBoxIconType icon, const juce::String& title,
                                 const juce::String& message)
{
    launchMessage (owner, icon, title, message);
}

void DialogService::chooseFiles (juce::Component& owner, const FileChooserRequest& request,
                                 std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    launchChooser (owner, request, guardedBy<const juce::Array<juce::File>&> (owner, std::move (onChosen)));
}

DialogService& DialogService::getDefault()
{
    if (installedDefault != nullptr)
        return *installedDefault;

    static SystemDialogService system;
    return system;
}

DialogService::ScopedDefault::ScopedDefault (DialogService& service)
    : previous (installedDefault)
{
    installedDefault = &service;
}

DialogService::ScopedDefault::~ScopedDefault()
{
    installedDefault = previous;
}

//==============================================================================
namespace
{
void addField (juce::AlertWindow& window, const AlertField& field)
{
    if (field.kind == AlertField::Kind::comboBox)
    {
        window.addComboBox (field.name, field.items, field.label);

        if (auto* box = window.getComboBoxComponent (field.name))
        {
            box->setEditableText (field.editable);

            if (field.lookAndFeel != nullptr)
                box->setLookAndFeel (field.lookAndFeel);

            const auto index = field.items.indexOf (field.text);

            if (index >= 0)
                box->setSelectedItemIndex (index, juce::dontSendNotification);
            else if (field.text.isNotEmpty() || field.items.isEmpty())
                box->setText (field.text, juce::dontSendNotification);
        }

        return;
    }

    window.addTextEditor (field.name, field.text, field.label);

    if (field.lookAndFeel != nullptr)
        if (auto* editor = window.getTextEditor (field.name))
            editor->setLookAndFeel (field.lookAndFeel);
}

AlertAnswer readAnswer (const juce::AlertWindow& window, const AlertRequest& request, int result)
{
    AlertAnswer answer;
    answer.result = result;

    for (const auto& field : request.fields)
    {
        if (field.kind == AlertField::Kind::comboBox)
        {
            if (auto* box = window.getComboBoxComponent (field.name))
                answer.fields[field.name] = box->getText();
        }
        else
        {
            answer.fields[field.name] = window.getTextEditorContents (field.name);
        }
    }

    return answer;
}
} // namespace

//==============================================================================
/**
    A window open for an owner. When the owner is deleted first, or the window is closed for it,
    the window goes at once.
*/
class SystemDialogService::Session : private juce::ComponentListener
{
public:
    explicit Session (juce::Component& ownerToWatch)
        : owner (&ownerToWatch)
    {
        owner->addComponentListener (this);
    }

    ~Session() override { stopWatching(); }

    /** Opened for the component or for one inside it, and not closed yet. */
    bool isOpenedFor (const juce::Component& component) const
    {
        return owner != nullptr && (owner == &component || component.isParentOf (owner));
    }

    /** Closes the window at once, unanswered (a menu as dismissed). */
    void close()
    {
        stopWatching();
        closeWindow();
    }

    /** The window has gone: the session can be forgotten. */
    virtual bool isClosed() const = 0;

protected:
    virtual void closeWindow() = 0;

    /** The window has closed by itself: it no longer belongs to the owner. */
    void stopWatching()
    {
        if (owner != nullptr)
            owner->removeComponentListener (this);

        owner = nullptr;
    }

private:
    void componentBeingDeleted (juce::Component&) override { close(); }

    juce::Component* owner;
};

/** A menu's window, JUCE's own: it is the front modal component from its opening on, and
    JUCE deletes it after its answer. */
class SystemDialogService::MenuSession : public Session
{
public:
    MenuSession (juce::Component& ownerToWatch, juce::Component& menuWindow)
        : Session (ownerToWatch), window (&menuWindow)
    {
    }

    bool isClosed() const override { return window == nullptr; }

private:
    void closeWindow() override
    {
        if (window == nullptr)
            return;

        // As PopupMenu::dismissAllActiveMenus does it, for this one menu: its look may go with
        // the owner, and Escape dismisses it (with its submenus) the way JUCE dismisses any.
        window->setLookAndFeel (nullptr);
        window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    juce::Component::SafePointer<juce::Component> window;
};

/** An alert window; the modal-component manager deletes it after its answer. */
class SystemDialogService::AlertSession : public Session
{
public:
    AlertSession (juce::Component& ownerToWatch, juce::AlertWindow& windowToClose)
        : Session (ownerToWatch), window (&windowToClose)
    {
    }

    bool isClosed() const override { return window == nullptr; }

private:
    void closeWindow() override
    {
        if (window == nullptr)
            return;

        // The window and its fields may use looks that die with the owner.
        window->setLookAndFeel (nullptr);

        for (auto* child : window->getChildren())
            child->setLookAndFeel (nullptr);

        // Deleted now, not left hidden for the modal-component manager to delete later: the
        // owner's going may be the host closing the editor just before it deletes the instance,
        // which shuts JUCE down. The manager lets go of a window deleted under it, and its
        // callback then finds the window gone and answers nothing.
        window.deleteAndZero();
    }

    juce::Component::SafePointer<juce::AlertWindow> window;
};

/**
    An open file chooser. Closed, the chooser goes without answering: FileChooser's destructor
    drops its callback, then closes its window (JUCE's own dialog box, or ends the system's
    chooser program).
*/
class SystemDialogService::ChooserSession : public Session
{
public:
    ChooserSession (juce::Component& ownerToWatch, std::unique_ptr<juce::FileChooser> chooserToOwn)
        : Session (ownerToWatch), chooser (std::move (chooserToOwn))
    {
    }

    juce::FileChooser& getChooser() const { return *chooser; }

    /** The chooser is answering: its window has closed, and the chooser is deleted later,
        outside its own callback (where neither the owner's going nor another launch may
        delete it). */
    void answering() { stopWatching(); }
    void answered() { finished = true; }

    bool isClosed() const override { return finished || chooser == nullptr; }

private:
    void closeWindow() override { chooser.reset(); }

    std::unique_ptr<juce::FileChooser> chooser;
    bool finished = false;
};

//==============================================================================
SystemDialogService::SystemDialogService() = default;
SystemDialogService::~SystemDialogService() = default;

template <typename SessionType>
SessionType& SystemDialogService::keep (std::unique_ptr<SessionType> session)
{
    openWindows.erase (std::remove_if (openWindows.begin(), openWindows.end(), [] (const auto& open) { return open->isClosed(); }),
                       openWindows.end());

    auto& kept = *session;
    openWindows.push_back (std::move (session));
    return kept;
}

void SystemDialogService::closeWindowsOf (juce::Component& component)
{
    std::vector<Session*> opened;

    for (const auto& session : openWindows)
        if (session->isOpenedFor (component))
            opened.push_back (session.get());

    for (auto* session : opened)
        session->close();
}

void SystemDialogService::launchMenu (juce::Component& owner, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                      std::function<void (int)> onResult)
{
    auto* frontBefore = juce::Component::getCurrentlyModalComponent();

    auto shown = menu;
    shown.showMenuAsync (options, std::move (onResult));

    // JUCE makes the menu's window the front modal component before it returns (an empty menu
    // opens none).
    if (auto* window = juce::Component::getCurrentlyModalComponent(); window != nullptr && window != frontBefore)
        keep (std::make_unique<MenuSession> (owner, *window));
}

std::unique_ptr<juce::AlertWindow> createAlertWindow (const AlertRequest& request)
{
    auto window = std::make_unique<juce::AlertWindow> (request.title, request.message, request.icon, nullptr);

    if (request.lookAndFeel != nullptr)
        window->setLookAndFeel (request.lookAndFeel);

    for (const auto& field : request.fields)
        addField (*window, field);

    for (const auto& button : request.buttons)
    {
        window->addButton (button.text, button.result);

        // addButton takes at most two keys and no way to reach the button afterwards but its
        // place among the window's children.
        if (! button.shortcuts.isEmpty())
        {
            juce::Button* added = nullptr;

            for (auto* child : window->getChildren())
                if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == button.text)
                    added = b;

            if (added != nullptr)
                for (const auto& key : button.shortcuts)
                    added->addShortcut (key);
        }
    }

    window->setOpaque (request.opaque);
    return window;
}

void SystemDialogService::launchAlert (juce::Component& owner, const AlertRequest& request,
                                       std::function<void (const AlertAnswer&)> onAnswer)
{
    // Owned by the modal manager from enterModalState on.
    auto* window = createAlertWindow (request).release();

    if (auto* centre = request.centreAround.getComponent())
        window->centreAroundComponent (centre, window->getWidth(), window->getHeight());

    keep (std::make_unique<AlertSession> (owner, *window));
    juce::Component::SafePointer<juce::AlertWindow> answered (window);

    // The manager deletes the window after the callback, so the fields can still be read; a
    // window closed for its owner answers nothing.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([answered, request, onAnswer = std::move (onAnswer)] (int result) {
                                 if (answered != nullptr && onAnswer != nullptr)
                                     onAnswer (readAnswer (*answered, request, result));
                             }),
                             true);

    if (request.focusField.isNotEmpty())
    {
        juce::Component::SafePointer<juce::AlertWindow> safeWindow (window);
        const auto name = request.focusField;

        juce::Timer::callAfterDelay (juce::jmax (0, request.focusDelayMs), [safeWindow, name] {
            if (safeWindow == nullptr || ! safeWindow->isCurrentlyModal())
                return;

            if (auto* editor = safeWindow->getTextEditor (name))
                editor->grabKeyboardFocus();
            else if (auto* box = safeWindow->getComboBoxComponent (name))
                box->grabKeyboardFocus();
        });
    }
}

void SystemDialogService::launchMessage (juce::Component& owner, juce::MessageBoxIconType icon, const juce::String& title,
                                         const juce::String& message)
{
    // An alert of its own rather than JUCE's message box, which nothing but a click closes.
    // One button, which Return and Escape press, as on JUCE's.
    AlertRequest request;
    request.title = title;
    request.message = message;
    request.icon = icon;
    request.withButton (TRANS ("OK"), 0, { juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey) });

    launchAlert (owner, request, nullptr);
}

void SystemDialogService::launchChooser (juce::Component& owner, const FileChooserRequest& request,
                                         std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    auto chooser = std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.pattern, request.useNativeDialog);
    auto* session = &keep (std::make_unique<ChooserSession> (owner, std::move (chooser)));

    // The session owns the chooser, so it exists whenever the chooser calls back.
    session->getChooser().launchAsync (request.flags, [session, onChosen = std::move (onChosen)] (const juce::FileChooser& finished) {
        session->answering();

        if (onChosen != nullptr)
            onChosen (finished.getResults());

        session->answered();
    });
}

} // namespace VDQ
