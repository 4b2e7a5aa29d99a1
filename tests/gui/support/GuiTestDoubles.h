#pragma once

#include "framework/gui/VDQDialogService.h"
#include "framework/gui/VDQFileOpener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <string>
#include <vector>

// Stand-ins for the system's dialogs and file opener: they record what would have been shown
// or opened, and the test answers. Install them for a test with the ScopedDefault members.
namespace brolk::test
{

/**
    A dialog service that shows nothing. Every menu, alert and chooser is kept as a pending
    request until the test answers it; answers go through the service's own guard, so an
    answer for a component that has been deleted is dropped as in the real service.
*/
class RecordingDialogService : public VDQ::DialogService
{
public:
    struct MenuRequest
    {
        juce::Component::SafePointer<juce::Component> owner;
        juce::PopupMenu menu;
        juce::PopupMenu::Options options;
        std::function<void (int)> respond;
    };

    struct AlertCall
    {
        juce::Component::SafePointer<juce::Component> owner;
        VDQ::AlertRequest request;
        std::function<void (const VDQ::AlertAnswer&)> respond;
    };

    struct Message
    {
        juce::Component::SafePointer<juce::Component> owner;
        juce::MessageBoxIconType icon;
        juce::String title, message;
    };

    struct ChooserCall
    {
        juce::Component::SafePointer<juce::Component> owner;
        VDQ::FileChooserRequest request;
        std::function<void (const juce::Array<juce::File>&)> respond;
    };

    RecordingDialogService();
    ~RecordingDialogService() override;

    /** Answers the oldest open menu with an item id (0: dismissed); false when none is open. */
    bool answerMenu (int result);

    /** Answers the oldest open alert with a button's result and the texts the user typed
        (fields not named keep the text they started with). */
    bool answerAlert (int result, std::map<juce::String, juce::String> typed = {});

    /** Answers the oldest open chooser with files (none: cancelled). */
    bool answerChooser (const juce::Array<juce::File>& files);

    /** As the system's service closes them: the open menus of the component or of one inside
        it are answered 0 (dismissed) from the message loop, as JUCE answers them; its open
        alerts and choosers are dropped unanswered. */
    void closeWindowsOf (juce::Component& component) override;

    /** Item ids of a menu by their text, searched recursively; 0 when absent. */
    static int findItemId (const juce::PopupMenu& menu, const juce::String& text);

    /** The texts of a menu's items at its top level ("---" for separators, headers as they
        read). */
    static juce::StringArray describe (const juce::PopupMenu& menu);

    std::deque<MenuRequest> openMenus;
    std::deque<AlertCall> openAlerts;
    std::deque<ChooserCall> openChoosers;
    std::vector<Message> messages;

    /** Every menu shown so far, in order (also the answered ones). */
    std::vector<juce::PopupMenu> menusShown;

protected:
    void launchMenu (juce::Component& owner, const juce::PopupMenu& menu, const juce::PopupMenu::Options& options,
                     std::function<void (int)> onResult) override;
    void launchAlert (juce::Component& owner, const VDQ::AlertRequest& request,
                      std::function<void (const VDQ::AlertAnswer&)> onAnswer) override;
    void launchMessage (juce::Component& owner, juce::MessageBoxIconType icon, const juce::String& title,
                        const juce::String& message) override;
    void launchChooser (juce::Component& owner, const VDQ::FileChooserRequest& request,
                        std::function<void (const juce::Array<juce::File>&)> onChosen) override;

private:
    VDQ::DialogService::ScopedDefault installed;
};

/** A file opener that records what would have been opened or shown, and answers at once that
    a program took the file (or not: opens); installs itself as the default while it exists. */
class RecordingFileOpener : public VDQ::FileOpener
{
public:
    RecordingFileOpener();

    void open (const juce::File& file, std::function<void (bool)> onOutcome) override;
    void reveal (const juce::File& fileOrFolder) override;

    juce::Array<juce::File> opened, revealed;
    bool opens = true;

private:
    VDQ::FileOpener::ScopedDefault installed;
};

//==============================================================================
/** Hears one parameter while it exists: its gestures in order ("begin", "end") and how many
    values arrived. */
struct ParameterLog : public juce::AudioProcessorParameter::Listener
{
    explicit ParameterLog (juce::RangedAudioParameter& parameterToHear);
    ParameterLog (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterID);
    ~ParameterLog() override;

    void parameterValueChanged (int, float) override { ++values; }
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting ? "begin" : "end"); }

    juce::RangedAudioParameter& parameter;
    std::vector<std::string> gestures;
    int values = 0;
};

//==============================================================================
/** A mouse event on a component at a position in its coordinates, as JUCE would deliver it. */
juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                             juce::Point<float> downPosition, int clicks = 1, bool wasDragged = false);

/** Left-button modifiers, with extra keys. */
juce::ModifierKeys leftButton (int extraFlags = 0);

/**
    Drives a drag on a component the way JUCE's mouse source does: a press, moves with the
    button held (each with the keys then down), and a release.
*/
class MouseDrag
{
public:
    MouseDrag (juce::Component& component, juce::Point<float> start, int keys = 0);

    /** Moves to a position with these keys held (the button stays down). */
    void to (juce::Point<float> position, int keys = 0);

    /** Moves by an offset from the last position. */
    void by (float dx, float dy, int keys = 0);

    /** Moves by an offset on the screen, as the hand does: whatever the component's transform
        (the GUI scale) and wherever the component has moved since the last step. */
    void byOnScreen (float dx, float dy, int keys = 0);

    void release();

    juce::Point<float> position() const noexcept { return last; }

private:
    juce::Component& component;
    juce::Point<float> start, last, lastOnScreen;
    int lastKeys = 0;
    bool released = false;
};

} // namespace brolk::test
