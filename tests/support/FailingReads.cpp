#include "FailingReads.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The file's identity and where its reads fail; armed last, so that a reader sees all of it.
std::atomic<bool> armed { false };
std::atomic<dev_t> device { 0 };
std::atomic<ino_t> inode { 0 };
std::atomic<off_t> failingFrom { 0 };
std::atomic<int> failedReads { 0 };

using Pread = ssize_t (*) (int, void*, size_t, off_t);

/** The C library's own, found past this binary's replacement. */
Pread systemPread (const char* name)
{
    return reinterpret_cast<Pread> (::dlsym (RTLD_NEXT, name));
}

ssize_t readOrFail (Pread system, int descriptor, void* buffer, size_t count, off_t offset)
{
    struct stat status
    {};

    if (armed.load() && ::fstat (descriptor, &status) == 0 && status.st_dev == device.load() && status.st_ino == inode.load())
    {
        const auto from = failingFrom.load();

        if (offset >= from)
        {
            ++failedReads;
            errno = EIO;
            return -1;
        }

        count = std::min (count, (size_t) (from - offset));
    }

    return system (descriptor, buffer, count, offset);
}
} // namespace

// On 64-bit Linux both names are the same call; a build with _FILE_OFFSET_BITS=64 calls the second.
extern "C" ssize_t pread (int descriptor, void* buffer, size_t count, off_t offset)
{
    static const auto system = systemPread ("pread");
    return readOrFail (system, descriptor, buffer, count, offset);
}

extern "C" ssize_t pread64 (int descriptor, void* buffer, size_t count, off_t offset)
{
    static const auto system = systemPread ("pread64");
    return readOrFail (system, descriptor, buffer, count, offset);
}

namespace brolk::test
{

FailingReads::FailingReads (const juce::File& file, juce::int64 fromByte)
{
    jassert (! armed.load());

    struct stat status
    {};

    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0)
        return;

    device = status.st_dev;
    inode = status.st_ino;
    failingFrom = (off_t) fromByte;
    failedReads = 0;
    armed = true;
}

FailingReads::~FailingReads()
{
    armed = false;
}

int FailingReads::failures() const noexcept
{
    return failedReads.load();
}

} // namespace brolk::test
