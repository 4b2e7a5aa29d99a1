/*
 * Holds the tool's table of subjects and the functions that look a subject up by name and paint it
 * into an image. Each subject has a name, a description and a factory that reads key=value
 * options. A factory returns a null component for options it rejects, and renderSubject turns
 * that, an unknown name, a bad scale or a missing display into a null image. The editor picture
 * set and the README picture are just subject names with options, so renderPicture goes down the
 * same path at scale 1. The subject list and the scale list are each built once, on first call,
 * and stay alive for the rest of the run.
 */
#include "ScreenshotSubjects.h"

#include "ControlSamples.h"
#include "EditPageSamples.h"
#include "EditorSamples.h"
#include "LookSamples.h"
#include "ResponseSamples.h"
#include "PresetSamples.h"

#include <cstdlib>
#include <optional>

namespace brolk::screenshot
{

namespace
{
// Factory for subjects that take no options: the options are ignored and the component is
// default-constructed, so it must give itself a size in its constructor or renderSubject refuses
// it for empty bounds.
template <typename ComponentType>
std::function<std::unique_ptr<juce::Component> (const SubjectOptions&)> make()
{
    return [] (const SubjectOptions&) { return std::make_unique<ComponentType>(); };
}

/** The user presets a subject's browser lists: the examples unless asked for a fresh
    installation's (presets=factory); nothing for any other value. */
std::optional<EditorSample::UserPresets> userPresetsOf (const SubjectOptions& options)
{
    // An absent key means the example presets; the comparison below is case-sensitive, so only the
    // exact text factory selects no user presets.
    if (! options.containsKey ("presets"))
        return EditorSample::UserPresets::examples;

    if (options["presets"] == "factory")
        return EditorSample::UserPresets::none;

    // Any other value gives no result, which the editor and browser factories turn into a null
    // component.
    return std::nullopt;
}

/** The expanded editor showing a page of the edit panel. */
std::function<std::unique_ptr<juce::Component> (const SubjectOptions&)> editorOnPage (const juce::String& page)
{
    // The page name is captured by value because the returned function outlives the argument; size
    // defaults to 5 when absent, and no other option is read, so presets, view and browser have no
    // effect on these subjects.
    return [page] (const SubjectOptions& options) {
        return std::make_unique<EditorSample> (true, options.containsKey ("size") ? options["size"].getIntValue() : 5, page);
    };
}
} // namespace

const std::vector<Subject>& getSubjects()
{
    // Built once, on first call, as a function-local static, so the reference returned below stays
    // valid for the whole run; the order here is the order the tool lists, and findSubject takes
    // the first entry of a name, so names must stay unique.
    static const std::vector<Subject> subjects {
        { "knobs", "the edit pages' rotary knobs at 0, 50 and 100 %, centred, greyed out and disabled", make<KnobSamples>() },
        { "arc-knobs", "the main face's four arc knobs at 0, 50, 75 and 100 %", make<ArcKnobSamples>() },
        { "faders", "linear faders, vertical and horizontal, at 0, 50 and 100 % and centred", make<FaderSamples>() },
        { "buttons", "text buttons and tabs off, on and under the mouse, and toggle switches", make<ButtonSamples>() },
        { "bubbles", "value bubbles of the framework and of the product, and the hint bubble", make<BubbleSamples>() },
        { "shadows", "layered shadows and glows: drop, glow, offset and inner", make<ShadowSamples>() },
        { "menus", "the product's popup menu, scroll bar and size list", make<MenuSamples>() },
        { "looks", "every sample sheet on one page", make<AllSamples>() },
        { "controls", "the framework's knobs, faders, bubbles, buttons, tempo box and preset bar", make<ControlSamples>() },
        { "response", "the response display: a bell, the voice filter's resonant LP24, a band-pass and three bands, each node selected", make<ResponseSamples>() },
        { "overlays", "about, input calibration, MIDI mappings and MIDI learn over the face (size=expanded for 1200 x 1003)",
          [] (const SubjectOptions& options) { return std::make_unique<OverlaySamples> (options["size"] == "expanded"); } },
        { "preset-bar", "the maker's preset bar, unchanged and changed, with its preset menu and save menu", make<PresetBarSamples>() },
        { "preset-dialogs", "the maker's and the framework's preset dialogs, as the system's dialog service builds them (needs a display)",
          make<PresetDialogSamples>(), true },
        { "editor",
          "the whole editor, expanded (view=compact for the compact view; size=1..5 for the window at a GUI size, default 5: design pixels; "
          "page=sample|envelopes|width|noise|filter; browser=all|type|genre|favorites; preset=<name> shows a user preset of that name; "
          "missing=<name> names a missing sample of that name, as a project opened without its sample; "
          "presets=factory without the example user presets, as a fresh installation shows it)",
          [] (const SubjectOptions& options) -> std::unique_ptr<juce::Component> {
              // Rejects an unknown page before anything is built; an absent page passes this check
              // and reaches the constructor as an empty string, since operator[] of a
              // StringPairArray yields an empty string for a missing key.
              if (options.containsKey ("page") && ! EditorSample::pageNames.contains (options["page"]))
                  return {};

              const auto userPresets = userPresetsOf (options);

              // A presets value other than factory ends the build here.
              if (! userPresets.has_value())
                  return {};

              // An absent view counts as expanded: only the exact value compact selects the
              // compact view.
              auto editor = std::make_unique<EditorSample> (options["view"] != "compact", options.containsKey ("size") ? options["size"].getIntValue() : 5,
                                                            options["page"], *userPresets);

              // The browser, preset and missing options are applied to the built editor in this
              // order; each call returns false for a name it cannot show, and the whole subject is
              // then refused rather than drawn without it.
              if (options.containsKey ("browser") && ! editor->showBrowserMode (options["browser"]))
                  return {};

              if (options.containsKey ("preset") && ! editor->showPreset (options["preset"]))
                  return {};

              if (options.containsKey ("missing") && ! editor->showMissingSample (options["missing"]))
                  return {};

              return editor;
          } },
        { "browser",
          "the preset browser alone, as the expanded editor shows it (mode=all|type|genre|favorites; presets=factory as for editor)",
          [] (const SubjectOptions& options) -> std::unique_ptr<juce::Component> {
              // The browser defaults to the all mode; an unknown mode or presets value gives a
              // null component.
              const auto mode = options.containsKey ("mode") ? options["mode"] : juce::String ("all");
              const auto userPresets = userPresetsOf (options);

              if (! EditorSample::browserModeNames.contains (mode) || ! userPresets.has_value())
                  return {};

              return std::make_unique<BrowserSample> (mode, *userPresets);
          } },
        { "filter-page", "the expanded editor on the FILTER page (size=1..5; mouse=over or dragging on the node; paramFilterType=1 and the like)",
          [] (const SubjectOptions& options) { return EditPageSample::create ("filter", options); } },
        { "noise-page", "the expanded editor on the NOISE page (size=1..5; mouse=over or dragging on the node; paramNoiseAmount=70 and the like)",
          [] (const SubjectOptions& options) { return EditPageSample::create ("noise", options); } },
        { "envelopes-page",
          "the expanded editor on the ENVELOPES page (size=1..5; paramEnvelopeVolumeAttack=1200 and the like, in the parameters' own units)",
          [] (const SubjectOptions& options) { return EditPageSample::create ("envelopes", options); } },
        { "editor-compact", "the whole editor in the compact view (size=1..5 as for editor)",
          [] (const SubjectOptions& options) {
              // Only size is read; view, page and presets have no effect on this subject.
              return std::make_unique<EditorSample> (false, options.containsKey ("size") ? options["size"].getIntValue() : 5);
          } },
        { "editor-sample", "the whole editor, expanded, on the SAMPLE page (size=1..5 as for editor)", editorOnPage ("sample") },
        { "sample-refusal",
          "the expanded editor just after a sample was refused, with its alert (size=1..5 as for editor; reason=long for the longest reason) "
          "(needs a display)",
          [] (const SubjectOptions& options) {
              // Any reason value other than exactly long draws the default reason.
              return std::make_unique<SampleRefusalSample> (options.containsKey ("size") ? options["size"].getIntValue() : 5, options["reason"] == "long");
          },
          true },
        { "editor-envelopes", "the whole editor, expanded, on the ENVELOPES page (size=1..5 as for editor)", editorOnPage ("envelopes") },
        { "editor-width", "the whole editor, expanded, on the WIDTH page, its scope fed by a moment of the 808 (size=1..5 as for editor)",
          editorOnPage ("width") },
    };

    return subjects;
}

// Linear scan of the list; the first subject with a matching name wins, and no match gives null.
const Subject* findSubject (const juce::String& name)
{
    for (const auto& subject : getSubjects())
        if (subject.name == name)
            return &subject;

    return nullptr;
}

bool hasDisplay()
{
    // With no DISPLAY variable, or an empty one, the check stops before JUCE's desktop is asked
    // about its displays.
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
        return false;

    // A primary display must also exist and cover some area.
    const auto* primary = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return primary != nullptr && ! primary->totalArea.isEmpty();
}

juce::Image renderSubject (const juce::String& name, float scale, const SubjectOptions& options)
{
    const auto* subject = findSubject (name);

    // The scale must be finite and positive, and NaN fails the isfinite test. The display check
    // runs only for subjects that ask for it, so every other subject renders without one.
    if (subject == nullptr || ! std::isfinite (scale) || scale <= 0.0f || (subject->needsDisplay && ! hasDisplay()))
        return {};

    auto component = subject->create (options);

    // A factory's null result and a component that never set its size both give a null image,
    // never a zero-sized snapshot.
    if (component == nullptr || component->getLocalBounds().isEmpty())
        return {};

    // Snapshot of the whole component, clipped to its bounds, at the given scale: at 2.0 a 580 x
    // 177 component gives a 1160 x 354 image.
    return component->createComponentSnapshot (component->getLocalBounds(), true, scale);
}

const std::vector<float>& getStandardScales()
{
    // Built once; callers walk the scales in this order.
    static const std::vector<float> scales { 0.6f, 0.7f, 0.8f, 0.9f, 1.0f, 2.0f };
    return scales;
}

namespace
{
// A later pair with the same key replaces an earlier one, since set amends an existing key.
SubjectOptions makeOptions (std::initializer_list<std::pair<const char*, juce::String>> pairs)
{
    SubjectOptions result;

    for (const auto& [key, value] : pairs)
        result.set (key, value);

    return result;
}

/** The whole window as it opens at a GUI size, in either view. */
EditorPicture windowAtSize (bool expanded, int size)
{
    const auto view = juce::String (expanded ? "expanded" : "compact");
    // For expanded at size 3 this gives editor-expanded-size3.png with size=3; the compact view
    // also sets view=compact, the only value the editor subject reads as compact.
    auto options = makeOptions ({ { "size", juce::String (size) } });

    if (! expanded)
        options.set ("view", "compact");

    return { "editor-" + view + "-size" + juce::String (size) + ".png", "editor", options };
}
} // namespace

std::vector<EditorPicture> getEditorPictures()
{
    std::vector<EditorPicture> pictures;

    // Ten window pictures, compact then expanded at each size, followed by one per edit page and
    // one per browser mode; the page pictures carry no size and so take the editor subject's
    // default of 5.
    for (int size = 1; size <= 5; ++size)
    {
        pictures.push_back (windowAtSize (false, size));
        pictures.push_back (windowAtSize (true, size));
    }

    for (const auto& page : EditorSample::pageNames)
        pictures.push_back ({ "editor-page-" + page + ".png", "editor", makeOptions ({ { "page", page } }) });

    for (const auto& mode : EditorSample::browserModeNames)
        pictures.push_back ({ "browser-" + mode + ".png", "browser", makeOptions ({ { "mode", mode } }) });

    return pictures;
}

EditorPicture getReadmePicture()
{
    // What a new user sees: the factory content alone.
    auto picture = windowAtSize (true, 3);
    // Only the file name changes: the subject and size=3 from windowAtSize stay, and
    // presets=factory makes userPresetsOf choose no user presets.
    picture.fileName = "docs/screenshots/editor-expanded.png";
    picture.options.set ("presets", "factory");
    return picture;
}

juce::Image renderPicture (const EditorPicture& picture)
{
    // Always scale 1, so the window pictures come out in the window's own pixels.
    return renderSubject (picture.subject, 1.0f, picture.options);
}

} // namespace brolk::screenshot
