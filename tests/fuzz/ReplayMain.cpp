// Runs a fuzz target's function over files (or folders of files), as libFuzzer does with a
// corpus but without it: the committed seeds are replayed in every build, the sanitizer builds
// included, by compilers that have no libFuzzer.

#include "FuzzSupport.h"

#include <iostream>

int main (int argc, char** argv)
{
    LLVMFuzzerInitialize (&argc, &argv);

    int inputs = 0;

    for (int i = 1; i < argc; ++i)
    {
        const juce::File given (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));
        auto files = given.isDirectory() ? given.findChildFiles (juce::File::findFiles, true) : juce::Array<juce::File> { given };
        files.sort();

        for (const auto& file : files)
        {
            juce::MemoryBlock content;

            if (! file.loadFileAsData (content))
            {
                std::cerr << "Cannot read " << file.getFullPathName() << "\n";
                return 1;
            }

            std::cout << "Running " << file.getFileName() << " (" << content.getSize() << " bytes)" << std::endl;
            LLVMFuzzerTestOneInput (static_cast<const std::uint8_t*> (content.getData()), content.getSize());
            ++inputs;
        }
    }

    std::cout << inputs << " inputs ran without a crash" << std::endl;
    return inputs > 0 ? 0 : 1;
}
