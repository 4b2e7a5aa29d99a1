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

void DialogService::showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    launchMessage (icon, title, message);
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
/**
    Keeps an open alert window and its owner apart: when the owner is deleted first, the
    window drops the looks the owner lent it and closes without answering.
*/
class AlertSession : private juce::ComponentListener
{
public:
    AlertSession (juce::Component& ownerToWatch, juce::AlertWindow& windowToClose)
        : owner (&ownerToWatch), window (&windowToClose)
    {
        owner->addComponentListener (this);
    }

    ~AlertSession() override
    {
        if (owner != nullptr)
            owner->removeComponentListener (this);
    }

private:
    void componentBeingDeleted (juce::Component&) override
    {
        owner->removeComponentListener (this);
        owner = nullptr;

        if (window == nullptr)
            return;

        // The window and its fields may use looks that die with the owner.
        window->setLookAndFeel (nullptr);

        for (auto* child : window->getChildren())
            child->setLookAndFeel (nullptr);

        window->exitModalState (0);
        window->setVisible (false);
    }

    juce::Component* owner;
    juce::Component::SafePointer<juce::AlertWindow> window;
};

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

SystemDialogService::SystemDialogService() = default;
SystemDialogService::~SystemDialogService() = default;

void SystemDialogService::launchMenu (juce::Component&, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                      std::function<void (int)> onResult)
{
    auto shown = menu;
    shown.showMenuAsync (options, std::move (onResult));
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

    auto session = std::make_shared<AlertSession> (owner, *window);

    // The manager deletes the window after the callback, so the fields can still be read.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([window, request, session, onAnswer = std::move (onAnswer)] (int result) {
                                 if (onAnswer != nullptr)
                                     onAnswer (readAnswer (*window, request, result));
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

void SystemDialogService::launchMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (icon, title, message);
}

void SystemDialogService::launchChooser (juce::Component&, const FileChooserRequest& request,
                                         std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    openChoosers.push_back (std::make_unique<juce::FileChooser> (request.title, request.initialLocation, request.pattern,
                                                                 request.useNativeDialog));
    auto* chooser = openChoosers.back().get();

    chooser->launchAsync (request.flags, [this, onChosen = std::move (onChosen)] (const juce::FileChooser& finished) {
        if (onChosen != nullptr)
            onChosen (finished.getResults());

        // A chooser must not be deleted inside its own callback.
        juce::MessageManager::callAsync ([this, done = &finished] {
            openChoosers.erase (std::remove_if (openChoosers.begin(), openChoosers.end(),
                                                [done] (const auto& c) { return c.get() == done; }),
                                openChoosers.end());
        });
    });
}

} // namespace VDQ
