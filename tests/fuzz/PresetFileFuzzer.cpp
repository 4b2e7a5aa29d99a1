// Preset files come from downloads: every byte of one reaches the validity check (which runs for
// every preset listed and loaded) and the load, then the instrument plays.

#include "FuzzSupport.h"

#include "framework/core/VDQXmlReading.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    brolk::fuzz::setUpSandbox();
    brolk::fuzz::sharedProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 22))
        return 0;

    // The reader alone, on the text as a String.
    VDQ::parseCompleteXml (juce::String::createStringFromData (data, (int) size));

    auto& processor = brolk::fuzz::sharedProcessor();
    auto& model = processor.getPresetManager();
    const auto file = brolk::fuzz::commonFolder().getChildFile ("Presets/User/Fuzzed.vornalis");

    if (! file.replaceWithData (data, size))
        std::abort();

    const auto valid = model.isValidPresetFile (file);
    model.isFactoryPreset (file);
    model.loadPreset (file, true);

    if (valid && model.getCurrentPresetFile() != file)
        std::abort(); // a valid preset loads

    brolk::fuzz::playAndCheck (processor);
    return 0;
}
