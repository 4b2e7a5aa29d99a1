/*
 * Test doubles for GUI tests that record what the code under test asks for and let the test answer
 * it. RecordingDialogService queues each menu, alert and chooser in its own deque; each answer
 * call takes the oldest request out of its queue and calls that request's stored callback.
 * Messages and the history of shown menus are only logged. RecordingFileOpener logs files and
 * answers at once with its `opens` flag. ParameterLog counts a parameter's values and gestures,
 * and MouseDrag sends a press, moves and one release to a component, keeping the last local and
 * screen positions between steps.
 */
#include "GuiTestDoubles.h"

#include <algorithm>

namespace brolk::test
{

ParameterLog::ParameterLog (juce::RangedAudioParameter& parameterToHear)
    : parameter (parameterToHear)
{
    // The log stays registered until its destructor runs, so the parameter must outlive it.
    parameter.addListener (this);
}

// Looks the parameter up by its ID and hears it through the other constructor.
ParameterLog::ParameterLog (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID)
    : ParameterLog (*parameters.getParameter (parameterID))
{
}

ParameterLog::~ParameterLog()
{
    parameter.removeListener (this);
}

//==============================================================================
RecordingDialogService::RecordingDialogService()
    : installed (*this)
{
}

RecordingDialogService::~RecordingDialogService() = default;

// Each menu goes to two places: openMenus holds it until answered, while menusShown keeps it for
// good.
void RecordingDialogService::launchMenu (juce::Component& owner, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                                         std::function<void (int)> onResult)
{
    openMenus.push_back ({ &owner, menu, options, std::move (onResult) });
    menusShown.push_back (menu);
}

void RecordingDialogService::launchAlert (juce::Component& owner, const VDQ::AlertRequest& request,
                                          std::function<void (const VDQ::AlertAnswer&)> onAnswer)
{
    openAlerts.push_back ({ &owner, request, std::move (onAnswer) });
}

void RecordingDialogService::launchMessage (juce::Component& owner, juce::MessageBoxIconType icon, const juce::String& title,
                                            const juce::String& message)
{
    // Messages need no answer, so they are only logged.
    messages.push_back ({ &owner, icon, title, message });
}

void RecordingDialogService::launchChooser (juce::Component& owner, const VDQ::FileChooserRequest& request,
                                            std::function<void (const juce::Array<juce::File>&)> onChosen)
{
    openChoosers.push_back ({ &owner, request, std::move (onChosen) });
}

bool RecordingDialogService::answerMenu (int result)
{
    if (openMenus.empty())
        return false;

    // The request is taken out of the queue before it is answered, so a response that opens or
    // closes dialogs sees the queue without it.
    auto request = std::move (openMenus.front());
    openMenus.pop_front();
    request.respond (result);
    return true;
}

bool RecordingDialogService::answerAlert (int result, std::map<juce::String, juce::String> typed)
{
    if (openAlerts.empty())
        return false;

    auto call = std::move (openAlerts.front());
    openAlerts.pop_front();

    VDQ::AlertAnswer answer;
    answer.result = result;

    // Each field of the request gets the typed text under its name, or else its starting text;
    // typed names that match no field are ignored. With fields "name" (starting "Untitled") and
    // "tag", and typed {name: "Kick"}, the answer holds name "Kick" and tag with its starting
    // text.
    for (const auto& field : call.request.fields)
        answer.fields[field.name] = typed.count (field.name) != 0 ? typed[field.name] : field.text;

    call.respond (answer);
    return true;
}

bool RecordingDialogService::answerChooser (const juce::Array<juce::File>& files)
{
    if (openChoosers.empty())
        return false;

    auto call = std::move (openChoosers.front());
    openChoosers.pop_front();
    call.respond (files);
    return true;
}

void RecordingDialogService::closeWindowsOf (juce::Component& component)
{
    const auto isOfComponent = [&component] (const auto& call) {
        // A request whose owner is gone has a null SafePointer and never matches, so it stays
        // queued.
        return call.owner != nullptr && (call.owner == &component || component.isParentOf (call.owner));
    };

    std::vector<MenuRequest> dismissed;

    for (auto it = openMenus.begin(); it != openMenus.end();)
    {
        if (isOfComponent (*it))
        {
            dismissed.push_back (std::move (*it));
            it = openMenus.erase (it);
        }
        else
        {
            ++it;
        }
    }

    openAlerts.erase (std::remove_if (openAlerts.begin(), openAlerts.end(), isOfComponent), openAlerts.end());
    openChoosers.erase (std::remove_if (openChoosers.begin(), openChoosers.end(), isOfComponent), openChoosers.end());

    // Later, as JUCE answers a dismissed menu: the owner may be on its way out.
    for (auto& menu : dismissed)
        juce::MessageManager::callAsync ([respond = std::move (menu.respond)] { respond (0); });
}

int RecordingDialogService::findItemId (const juce::PopupMenu& menu, const juce::String& text)
{
    // The `true` makes the iterator walk submenus too. Items that open a submenu are skipped, and
    // the first match in walking order wins.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu == nullptr)
            return it.getItem().itemID;

    return 0;
}

juce::StringArray RecordingDialogService::describe (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    // Without the recursive flag only the top level is listed.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().isSeparator ? juce::String ("---") : it.getItem().text);

    return texts;
}

//==============================================================================
RecordingFileOpener::RecordingFileOpener()
    : installed (*this)
{
}

void RecordingFileOpener::open (const juce::File& file, std::function<void (bool)> onOutcome)
{
    opened.add (file);

    // The outcome is reported before open returns, and a null callback is allowed.
    if (onOutcome != nullptr)
        onOutcome (opens);
}

void RecordingFileOpener::reveal (const juce::File& fileOrFolder)
{
    revealed.add (fileOrFolder);
}

//==============================================================================
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition, int clicks, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    // The same time stamp serves as both the event time and the press time, and the component is
    // both the event component and the original one.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now, clicks,
                             wasDragged);
}

juce::ModifierKeys leftButton (int extraFlags)
{
    // Extra flags are ORed in, so passing shiftModifier gives a left-button drag with shift held.
    return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extraFlags);
}

MouseDrag::MouseDrag (juce::Component& componentToDrag, juce::Point<float> startPosition, int keys)
    : component (componentToDrag), start (startPosition), last (startPosition), lastOnScreen (componentToDrag.localPointToGlobal (startPosition)), lastKeys (keys)
{
    // The press goes straight to the component's mouseDown, not through a peer. The start's screen
    // position is kept for byOnScreen.
    component.mouseDown (mouseEvent (component, start, leftButton (keys), start));
}

void MouseDrag::to (juce::Point<float> position, int keys)
{
    last = position;
    // The screen position is saved along with the local one so the next byOnScreen starts from
    // where the hand is.
    lastOnScreen = component.localPointToGlobal (position);
    lastKeys = keys;
    component.mouseDrag (mouseEvent (component, position, leftButton (keys), start, 1, true));
}

void MouseDrag::by (float dx, float dy, int keys)
{
    to (last + juce::Point<float> (dx, dy), keys);
}

void MouseDrag::byOnScreen (float dx, float dy, int keys)
{
    // The offset is added on screen and the result is converted back through the component's
    // current position and transform. Under a scale transform of 2, a screen step of 10 becomes a
    // local step of 5.
    to (component.getLocalPoint (nullptr, lastOnScreen + juce::Point<float> (dx, dy)), keys);
}

void MouseDrag::release()
{
    // Only the first release sends a mouseUp.
    if (released)
        return;

    released = true;
    // The modifiers omit the left button because it is no longer held. wasDragged is true only
    // when the pointer ends away from where it started.
    component.mouseUp (mouseEvent (component, last, juce::ModifierKeys (lastKeys), start, 1, last != start));
}

} // namespace brolk::test
