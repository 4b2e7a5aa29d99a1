#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace brolk::screenshot
{

/** Settings of one picture beyond its scale, as "key=value" pairs from the command line (a
    subject reads the keys it knows, e.g. view=compact or size=3 for the whole editor). */
using SubjectOptions = juce::StringPairArray;

/**
    Something the screenshot tool can draw: a name, a line of description, and a factory that
    builds the component at its design size. The component is painted without a window, so
    anything drawn in its paint routines (and its children's) shows; what opens its own window
    (menus, alerts) is drawn here by calling the look-and-feel directly.

    To add a subject, append it to the list in ScreenshotSubjects.cpp.
*/
struct Subject
{
    juce::String name;
    juce::String description;
    std::function<std::unique_ptr<juce::Component> (const SubjectOptions&)> create;

    /** The subject builds real windows (alert windows, say), which JUCE can only create with
        an X display: without one it draws nothing. */
    bool needsDisplay = false;
};

/** True when JUCE can reach an X display (run the tool under xvfb-run -a for the subjects that
    need one). */
bool hasDisplay();

/** Every subject, in the order the tool lists them. */
const std::vector<Subject>& getSubjects();

/** The subject of that name, or null. */
const Subject* findSubject (const juce::String& name);

/** Builds the subject's component and paints it at a scale (design pixels x scale = image
    pixels). A null image when the subject is unknown, builds nothing, or needs a display that
    is not there. */
juce::Image renderSubject (const juce::String& name, float scale, const SubjectOptions& options = {});

/** The scales the editor offers (0.6 to 1.0) and a 2x display at full size. */
const std::vector<float>& getStandardScales();

/** A picture of the editor set: the file it goes to, its subject and options, drawn at scale 1. */
struct EditorPicture
{
    juce::String fileName;
    juce::String subject;
    SubjectOptions options;
};

/** Every picture of the editor, as a producer sees it: the compact and the expanded view at
    each of the five GUI sizes (the window's own pixels), each edit page and the browser in
    each mode (design size). */
std::vector<EditorPicture> getEditorPictures();

/** The picture at the top of the README: the expanded view as the window opens at "Medium"
    (960 x 802) on a fresh installation (no user presets), its file named from the root of the
    source tree. A test draws it again and
    holds the committed file to it, so that the README never shows an older editor. */
EditorPicture getReadmePicture();

/** Draws a picture of the editor set, as the tool writes it. */
juce::Image renderPicture (const EditorPicture& picture);

} // namespace brolk::screenshot
