// Sample files: WAV, AIFF, FLAC and Ogg Vorbis through the loader, as the instrument reads them,
// then rendered with a region, fades and a loop. The first byte picks the format (by the file's
// extension, as the loader does); the rest is the file.

#include "FuzzSupport.h"

#include "engine/sampler/SampleFile.h"
#include "engine/sampler/SamplerSound.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    brolk::fuzz::setUpSandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > (1u << 22))
        return 0;

    static const char* const extensions[] { ".wav", ".aif", ".aiff", ".flac", ".ogg" };
    const auto* extension = extensions[data[0] % std::size (extensions)];
    const auto file = brolk::fuzz::commonFolder().getChildFile ("Samples/User/fuzzed").withFileExtension (extension);

    if (! file.replaceWithData (data + 1, size - 1))
        std::abort();

    static halvorand::SamplerSound::Ptr sound (new halvorand::SamplerSound());
    sound->setStart (0.1f);
    sound->setLength (0.7);
    sound->setFadeIn (0.2);
    sound->setFadeOut (0.1);
    sound->setLoop ((data[0] & 0x80) != 0 ? 0.5 : 0.0);

    // What the engine plays stays within the clamp, at a rate other than the file's too; the
    // rendering's fades and loop only ever scale and mix it.
    if (sound->loadFile (file, data[0] & 0x40 ? 44100.0 : 96000.0))
    {
        brolk::fuzz::checkAudio (*sound->getFullBuffer(), halvorand::largestSampleMagnitude, "full sample");
        brolk::fuzz::checkAudio (sound->getRendered()->buffer, halvorand::largestSampleMagnitude, "rendering");
    }

    return 0;
}
