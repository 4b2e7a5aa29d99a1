#include "UnreadableFile.h"

#include <cerrno>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brolk::test
{
namespace
{
unsigned int modeOf (const juce::File& file)
{
    struct stat status
    {};
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (unsigned int) (status.st_mode & 07777) : 0644u;
}

// The raw calls act on the calling thread alone (pid 0), which is what is wanted here; the C
// library's wrappers for credentials change every thread of the process.
bool capabilities (__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3], bool set)
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    return ::syscall (set ? SYS_capset : SYS_capget, &header, data) == 0;
}

constexpr std::uint32_t readAnyFile = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
} // namespace

UnreadableFile::UnreadableFile (const juce::File& f)
    : file (f), mode (modeOf (f))
{
    ::chmod (file.getFullPathName().toRawUTF8(), 0);

    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};

    if (capabilities (data, false) && (data[0].effective & readAnyFile) != 0)
    {
        effectiveBefore = data[0].effective;
        data[0].effective &= ~readAnyFile;
        capabilitiesDropped = capabilities (data, true);
    }
}

UnreadableFile::~UnreadableFile()
{
    makeReadable();

    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};

    if (capabilitiesDropped && capabilities (data, false))
    {
        data[0].effective = effectiveBefore;
        capabilities (data, true);
    }
}

bool UnreadableFile::isUnreadable() const
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor >= 0)
    {
        ::close (descriptor);
        return false;
    }

    return errno == EACCES;
}

void UnreadableFile::makeReadable()
{
    ::chmod (file.getFullPathName().toRawUTF8(), mode);
}

} // namespace brolk::test
