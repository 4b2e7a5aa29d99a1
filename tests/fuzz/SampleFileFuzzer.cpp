// Sample files: WAV, AIFF, FLAC and Ogg Vorbis through the loader, as the instrument reads them,
// then rendered with a region, fades and a loop. The first byte picks the file's extension (the
// loader picks the reader by it), the engine's rate and a loop (SampleFileInput.h); the rest is
// the file. With libFuzzer, the mutations of Ogg and FLAC files keep their checksums
// (SampleFileMutator.cpp).

#include "CodecReach.h"
#include "FuzzSupport.h"
#include "SampleFileInput.h"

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

    const auto* extension = brolk::fuzz::sampleFileExtension (data[0]);
    const auto file = brolk::fuzz::commonFolder().getChildFile ("Samples/User/fuzzed").withFileExtension (extension);

    if (! file.replaceWithData (data + 1, size - 1))
        std::abort();

    brolk::fuzz::logCodecReach (extension, data + 1, size - 1);

    static halvorand::SamplerSound::Ptr sound (new halvorand::SamplerSound());
    sound->setStart (0.1f);
    sound->setLength (0.7);
    sound->setFadeIn (0.2);
    sound->setFadeOut (0.1);
    sound->setLoop (brolk::fuzz::playsALoop (data[0]) ? 0.5 : 0.0);

    // What the engine plays stays within the clamp, at a rate other than the file's too; the
    // rendering's fades and loop only ever scale and mix it.
    if (sound->loadFile (file, brolk::fuzz::playsAt44100 (data[0]) ? 44100.0 : 96000.0))
    {
        brolk::fuzz::checkAudio (*sound->getFullBuffer(), halvorand::largestSampleMagnitude, "full sample");
        brolk::fuzz::checkAudio (sound->getRendered()->buffer, halvorand::largestSampleMagnitude, "rendering");
    }

    return 0;
}
