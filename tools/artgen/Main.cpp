// Makes every picture of the editor from code: the panel backgrounds and the two button icons as
// PNG files (each also at twice the size, "name@2x.png", for high-density displays and the larger
// window sizes), and the wordmarks, arrows, stars and save glyph as SVG files.
//
//     brolk-artgen [--out <folder>] [--fonts <folder>] [--preview <folder>] [--check]
//
// --out defaults to the project's resources/images, --fonts to resources/fonts. With --preview it
// also writes a contact sheet and mock-ups of the editor window there, to be looked at, not
// embedded. With --check it writes nothing and fails when a file in the output folder differs
// from what it would write. The output is the same, byte for byte, on every run.

#include "Fonts.h"
#include "Icons.h"
#include "Panels.h"
#include "Preview.h"
#include "Vectors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::File resourcesFolder()
{
    return juce::File (BROLK_RESOURCES_DIR);
}

juce::String argumentAfter (const juce::StringArray& args, const juce::String& option, const juce::String& fallback)
{
    const auto index = args.indexOf (option);
    return index >= 0 && index + 1 < args.size() ? args[index + 1] : fallback;
}

bool checkOnly = false;

/** Writes the file only when its content changes, so that the files' times say when the art
        last changed; in check mode only compares. */
bool writeIfChanged (const juce::File& file, const juce::MemoryBlock& data)
{
    juce::MemoryBlock existing;

    if (file.existsAsFile() && file.loadFileAsData (existing) && existing == data)
    {
        std::cout << "  unchanged " << file.getFileName() << "\n";
        return true;
    }

    if (checkOnly)
    {
        std::cerr << "  differs   " << file.getFileName() << "\n";
        return false;
    }

    if (! file.replaceWithData (data.getData(), data.getSize()))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }

    std::cout << "  wrote     " << file.getFileName() << "\n";
    return true;
}

bool writePng (const juce::File& file, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat png;

    if (! png.writeImageToStream (image, out))
    {
        std::cerr << "cannot encode " << file.getFileName() << "\n";
        return false;
    }

    return writeIfChanged (file, out.getMemoryBlock());
}

bool writeText (const juce::File& file, const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    return writeIfChanged (file, juce::MemoryBlock (utf8.getAddress(), utf8.sizeInBytes() - 1));
}

/** The editor lays the drawings out by their drawable's size, so each must parse into exactly
        the size it declares. */
bool checkDrawableSize (const juce::String& name, const juce::String& svg, int width, int height)
{
    const auto drawable = artgen::preview::parseSvg (svg);

    if (drawable == nullptr)
    {
        std::cerr << name << " does not parse\n";
        return false;
    }

    if (drawable->getWidth() != width || drawable->getHeight() != height)
    {
        std::cerr << name << " parses as " << drawable->getWidth() << " x " << drawable->getHeight()
                  << ", not " << width << " x " << height << "\n";
        return false;
    }

    return true;
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const juce::File outFolder (argumentAfter (args, "--out", resourcesFolder().getChildFile ("images").getFullPathName()));
    const juce::File fontFolder (argumentAfter (args, "--fonts", resourcesFolder().getChildFile ("fonts").getFullPathName()));
    const auto previewPath = argumentAfter (args, "--preview", {});
    checkOnly = args.contains ("--check");

    const auto fonts = artgen::Fonts::load (fontFolder);

    if (! fonts.isValid())
    {
        std::cerr << "cannot read Montserrat from " << fontFolder.getFullPathName() << "\n";
        return 1;
    }

    if (! checkOnly && ! outFolder.createDirectory())
    {
        std::cerr << "cannot create " << outFolder.getFullPathName() << "\n";
        return 1;
    }

    artgen::preview::Art art;

    for (int i = 0; i < 2; ++i)
    {
        const auto scale = (float) (i + 1);
        art.mainFace[i] = artgen::panels::drawMainFace (scale);
        art.editPanel[i] = artgen::panels::drawEditPanel (scale);
        art.presetBrowser[i] = artgen::panels::drawPresetBrowser (scale);
        art.expandIcon[i] = artgen::icons::drawExpandIcon (scale);
        art.questionIcon[i] = artgen::icons::drawQuestionIcon (fonts, scale);
    }

    art.makerLogo = artgen::vectors::makerWordmark (fonts);
    art.productLogo = artgen::vectors::productWordmark (fonts);
    art.previous = artgen::vectors::chevron (true);
    art.next = artgen::vectors::chevron (false);
    art.save = artgen::vectors::saveIcon();
    art.starEmpty = artgen::vectors::star (false);
    art.starFilled = artgen::vectors::star (true);

    auto ok = checkDrawableSize ("vornalis_logo.svg", art.makerLogo, 85, 14)
              && checkDrawableSize ("brolk_logo.svg", art.productLogo, 177, 32)
              && checkDrawableSize ("preset_previous.svg", art.previous, 9, 15)
              && checkDrawableSize ("preset_next.svg", art.next, 9, 15)
              && checkDrawableSize ("save_icon.svg", art.save, 15, 15)
              && checkDrawableSize ("star_empty_icon.svg", art.starEmpty, 15, 15)
              && checkDrawableSize ("star_filled_icon.svg", art.starFilled, 15, 15);

    if (! ok)
        return 1;

    std::cout << (checkOnly ? "Comparing with " : "Writing into ") << outFolder.getFullPathName() << "\n";

    const struct
    {
        const char* name;
        const juce::Image* images;
    } bitmaps[] = {
        { "bg_main", art.mainFace },
        { "bg_edit", art.editPanel },
        { "bg_presets", art.presetBrowser },
        { "expand_icon", art.expandIcon },
        { "question_icon", art.questionIcon },
    };

    for (const auto& bitmap : bitmaps)
    {
        ok = writePng (outFolder.getChildFile (juce::String (bitmap.name) + ".png"), bitmap.images[0]) && ok;
        ok = writePng (outFolder.getChildFile (juce::String (bitmap.name) + "@2x.png"), bitmap.images[1]) && ok;
    }

    ok = writeText (outFolder.getChildFile ("vornalis_logo.svg"), art.makerLogo) && ok;
    ok = writeText (outFolder.getChildFile ("brolk_logo.svg"), art.productLogo) && ok;
    ok = writeText (outFolder.getChildFile ("preset_previous.svg"), art.previous) && ok;
    ok = writeText (outFolder.getChildFile ("preset_next.svg"), art.next) && ok;
    ok = writeText (outFolder.getChildFile ("save_icon.svg"), art.save) && ok;
    ok = writeText (outFolder.getChildFile ("star_empty_icon.svg"), art.starEmpty) && ok;
    ok = writeText (outFolder.getChildFile ("star_filled_icon.svg"), art.starFilled) && ok;

    if (previewPath.isNotEmpty() && ! checkOnly)
    {
        const juce::File previewFolder (previewPath);
        previewFolder.createDirectory();
        std::cout << "Previews into " << previewFolder.getFullPathName() << "\n";

        ok = writePng (previewFolder.getChildFile ("contact_sheet.png"), artgen::preview::contactSheet (art, fonts)) && ok;
        ok = writePng (previewFolder.getChildFile ("window_expanded_1.0.png"), artgen::preview::mockWindow (art, fonts, true, 1.0f)) && ok;
        ok = writePng (previewFolder.getChildFile ("window_expanded_0.6.png"), artgen::preview::mockWindow (art, fonts, true, 0.6f)) && ok;
        ok = writePng (previewFolder.getChildFile ("window_compact_0.8.png"), artgen::preview::mockWindow (art, fonts, false, 0.8f)) && ok;
        const auto twoX = artgen::preview::mockWindow (art, fonts, true, 2.0f);
        ok = writePng (previewFolder.getChildFile ("window_expanded_2.0.png"), twoX) && ok;

        // The 1x window's top-left corner magnified without smoothing, to see single pixels.
        const auto oneX = artgen::preview::mockWindow (art, fonts, true, 1.0f).getClippedImage ({ 270, 0, 260, 180 });
        juce::Image magnified (juce::Image::RGB, oneX.getWidth() * 4, oneX.getHeight() * 4, true, juce::SoftwareImageType());
        {
            juce::Graphics g (magnified);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (oneX, juce::AffineTransform::scale (4.0f));
        }
        ok = writePng (previewFolder.getChildFile ("window_1.0_corner_x4.png"), magnified) && ok;

        // Crops of the 2x window at their own pixels, for a close look at edges and grain.
        ok = writePng (previewFolder.getChildFile ("window_2.0_crop_logos.png"), twoX.getClippedImage ({ 1150, 0, 1000, 760 })) && ok;
        ok = writePng (previewFolder.getChildFile ("window_2.0_crop_corner.png"), twoX.getClippedImage ({ 0, 1200, 1000, 806 })) && ok;
        ok = writePng (previewFolder.getChildFile ("window_2.0_crop_footer.png"), twoX.getClippedImage ({ 1000, 1100, 1400, 906 })) && ok;
    }

    if (! ok && checkOnly)
        std::cerr << "The committed pictures are not what the generator makes: run it without --check.\n";

    return ok ? 0 : 1;
}
