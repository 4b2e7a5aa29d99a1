// Draws a part of the GUI into PNG files, without a window (it runs headless as well as under
// Xvfb):
//
//     brolk-screenshot --list
//     brolk-screenshot <subject> [--scale S] [--set key=value ...] [--crop x,y,w,h] --out picture.png
//     brolk-screenshot <subject> --standard-scales --out-dir folder
//     brolk-screenshot --all --out-dir folder
//     brolk-screenshot --editor-pictures --out-dir folder
//     brolk-screenshot --readme-picture --out-dir source-tree
//
// The scale multiplies the subject's design pixels (0.6 to 1.0 are the editor's five sizes, 2
// a full-size window on a 2x display). --standard-scales and --all write
// <subject>@<scale>.png for each of 0.6, 0.7, 0.8, 0.9, 1.0 and 2. Subjects are listed in
// ScreenshotSubjects.cpp; --set passes settings that a subject reads (view, size, ...). --crop
// keeps a part of the picture (in its pixels), for looking closely at a detail.
// --editor-pictures writes the editor's set: compact and expanded at the five GUI sizes, each
// edit page and the browser in each mode (getEditorPictures); the test command runs it into the
// build folder. --readme-picture draws the README's picture of the editor into its place below
// the source tree's root (getReadmePicture), where a test holds it to the editor of the day.

#include "ScreenshotSubjects.h"

#include <iostream>

#include <dlfcn.h>

namespace
{
using namespace brolk::screenshot;

int usage (int result)
{
    std::cerr << "usage: brolk-screenshot --list\n"
                 "       brolk-screenshot <subject> [--scale S] [--set key=value ...] [--crop x,y,w,h] --out picture.png\n"
                 "       brolk-screenshot <subject> --standard-scales --out-dir folder\n"
                 "       brolk-screenshot --all --out-dir folder\n"
                 "       brolk-screenshot --editor-pictures --out-dir folder\n"
                 "       brolk-screenshot --readme-picture --out-dir source-tree\n";
    return result;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;

    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::String scaleText (float scale)
{
    return juce::String (scale, 1);
}

/** Writes a subject's picture, or says why there is none. */
bool save (const juce::Image& image, const juce::String& subject, float scale, const juce::File& file)
{
    if (! image.isValid() && findSubject (subject) != nullptr && findSubject (subject)->needsDisplay && ! hasDisplay())
    {
        std::cerr << subject << " builds windows and needs an X display (run the tool under xvfb-run -a)\n";
        return false;
    }

    if (! writePng (image, file))
    {
        std::cerr << "could not draw " << subject << " at " << scale << " into " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return true;
}

bool render (const juce::String& subject, float scale, const SubjectOptions& options, const juce::File& file,
             juce::Rectangle<int> crop = {})
{
    auto image = renderSubject (subject, scale, options);

    if (image.isValid() && ! crop.isEmpty())
        image = image.getClippedImage (crop.getIntersection (image.getBounds())).createCopy();

    return save (image, subject, scale, file);
}

int run (const juce::StringArray& args)
{
    if (args.isEmpty())
        return usage (1);

    if (args[0] == "--editor-pictures" || args[0] == "--readme-picture")
    {
        if (args.size() != 3 || args[1] != "--out-dir")
            return usage (1);

        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);
        const auto pictures = args[0] == "--readme-picture" ? std::vector<EditorPicture> { getReadmePicture() } : getEditorPictures();
        auto ok = true;

        for (const auto& picture : pictures)
            ok = save (renderPicture (picture), picture.subject, 1.0f, folder.getChildFile (picture.fileName)) && ok;

        return ok ? 0 : 1;
    }

    if (args[0] == "--list")
    {
        for (const auto& subject : getSubjects())
            std::cout << subject.name << ": " << subject.description << "\n";
        return 0;
    }

    juce::StringArray subjects;
    float scale = 1.0f;
    bool standardScales = false;
    SubjectOptions options;
    juce::Rectangle<int> crop;
    juce::File out, outDir;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        auto next = [&] { return ++i < args.size() ? args[i] : juce::String(); };

        if (arg == "--all")
            for (const auto& subject : getSubjects())
                subjects.add (subject.name);
        else if (arg == "--scale")
            scale = next().getFloatValue();
        else if (arg == "--standard-scales")
            standardScales = true;
        else if (arg == "--set")
        {
            const auto pair = next();
            options.set (pair.upToFirstOccurrenceOf ("=", false, false), pair.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (arg == "--crop")
        {
            const auto values = juce::StringArray::fromTokens (next(), ",", {});
            crop = { values[0].getIntValue(), values[1].getIntValue(), values[2].getIntValue(), values[3].getIntValue() };
        }
        else if (arg == "--out")
            out = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg == "--out-dir")
            outDir = juce::File::getCurrentWorkingDirectory().getChildFile (next());
        else if (arg.startsWith ("--"))
            return usage (1);
        else
            subjects.add (arg);
    }

    for (const auto& subject : subjects)
    {
        if (findSubject (subject) == nullptr)
        {
            std::cerr << "unknown subject " << subject << " (see --list)\n";
            return 1;
        }
    }

    if (subjects.isEmpty() || ! (scale > 0.0f && scale <= 8.0f))
        return usage (1);

    // One picture to a named file.
    if (subjects.size() == 1 && ! standardScales && out != juce::File())
        return render (subjects[0], scale, options, out, crop) ? 0 : 1;

    if (outDir == juce::File())
        return usage (1);

    const auto scales = standardScales || subjects.size() > 1 ? getStandardScales() : std::vector<float> { scale };
    auto ok = true;

    for (const auto& subject : subjects)
        for (const auto s : scales)
            ok = render (subject, s, options, outDir.getChildFile (subject + "@" + scaleText (s) + ".png")) && ok;

    return ok ? 0 : 1;
}

/** JUCE sets an X error handler only in standalone applications. Without a window manager Xvfb
    answers some of JUCE's requests for the windows that subjects build (alert windows, say)
    with harmless errors (BadAtom), which Xlib's own handler would turn into an exit. */
void ignoreHarmlessXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* xlib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (xlib, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
} // namespace

int main (int argc, char** argv)
{
    ignoreHarmlessXErrors();
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
