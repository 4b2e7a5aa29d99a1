#include "VDQFileChecks.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace VDQ
{
namespace
{
std::filesystem::path nativePath (const juce::File& file)
{
    return std::filesystem::path (file.getFullPathName().toStdString());
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int d) noexcept : descriptor (d) {}
    ~ScopedDescriptor()
    {
        if (descriptor >= 0)
            ::close (descriptor);
    }
    ScopedDescriptor (const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator= (const ScopedDescriptor&) = delete;

    const int descriptor;
};
#endif
} // namespace

bool isRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return false;

    std::error_code error;
    return std::filesystem::is_regular_file (nativePath (file), error);
}

std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maximumBytes)
{
    if (! isRegularFile (file) || maximumBytes < 0)
        return std::nullopt;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. The descriptor's
    // own type and size decide, not those of whatever the name pointed at a moment ago.
    const ScopedDescriptor opened { ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) };
    const auto descriptor = opened.descriptor;

    if (descriptor < 0)
        return std::nullopt;

    struct stat status
    {};

    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode) || (juce::int64) status.st_size > maximumBytes)
        return std::nullopt;

    juce::MemoryBlock content ((size_t) status.st_size);
    size_t filled = 0;

    // A file that grows while it is read is taken up to the limit and refused beyond it.
    for (;;)
    {
        if (filled == content.getSize())
        {
            if ((juce::int64) filled > maximumBytes)
                return std::nullopt;

            content.setSize (filled + 1, false);
        }

        const auto got = ::read (descriptor, static_cast<char*> (content.getData()) + filled, content.getSize() - filled);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            return std::nullopt;
        }

        if (got == 0)
            break;

        filled += (size_t) got;
    }

    content.setSize (filled, false);
    return content;
#else
    juce::FileInputStream in (file);

    if (! in.openedOk() || in.getTotalLength() > maximumBytes)
        return std::nullopt;

    juce::MemoryBlock content;
    in.readIntoMemoryBlock (content, (ssize_t) maximumBytes + 1);

    if ((juce::int64) content.getSize() > maximumBytes)
        return std::nullopt;

    return content;
#endif
}

bool isRegularFileNotALink (const juce::File& file)
{
    if (file == juce::File())
        return false;

    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::symlink_status (nativePath (file), error));
}

bool existsOrIsALink (const juce::File& file)
{
    std::error_code error;
    return file != juce::File() && std::filesystem::exists (std::filesystem::symlink_status (nativePath (file), error));
}

bool copyToNewFile (const juce::File& source, const juce::File& target)
{
    if (! isRegularFile (source) || target == juce::File())
        return false;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const ScopedDescriptor in { ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) };
    struct stat status
    {};

    if (in.descriptor < 0 || ::fstat (in.descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        return false;

    // O_EXCL with O_CREAT fails on any existing name, a dangling link included; O_NOFOLLOW
    // says the same for the last component on systems that treat links specially.
    const ScopedDescriptor out { ::open (target.getFullPathName().toRawUTF8(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644) };

    if (out.descriptor < 0)
        return false;

    std::vector<char> chunk (1 << 16);
    auto copied = true;

    for (;;)
    {
        const auto got = ::read (in.descriptor, chunk.data(), chunk.size());

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
        {
            copied = got == 0;
            break;
        }

        for (ssize_t written = 0; written < got;)
        {
            const auto put = ::write (out.descriptor, chunk.data() + written, (size_t) (got - written));

            if (put < 0 && errno == EINTR)
                continue;

            if (put <= 0)
            {
                copied = false;
                break;
            }

            written += put;
        }

        if (! copied)
            break;
    }

    if (! copied)
        ::unlink (target.getFullPathName().toRawUTF8());

    return copied;
#else
    return ! existsOrIsALink (target) && source.copyFileTo (target);
#endif
}

juce::File resolvedFile (const juce::File& file)
{
    if (file == juce::File())
        return {};

    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical (nativePath (file), error);

    if (error || ! resolved.is_absolute())
        return {};

    return juce::File (juce::String (resolved.string()));
}

bool resolvesInside (const juce::File& file, const juce::File& folder)
{
    const auto resolvedFolder = resolvedFile (folder);
    const auto resolvedTarget = resolvedFile (file);

    return resolvedFolder != juce::File() && resolvedTarget != juce::File() && resolvedTarget.isAChildOf (resolvedFolder);
}

bool resolvesInsideInstalled (const juce::File& file, const juce::File& folder, std::initializer_list<juce::File> installedFolders)
{
    for (const auto& installed : installedFolders)
        if (file.isAChildOf (installed))
            return resolvesInside (file, installed);

    return resolvesInside (file, folder);
}

} // namespace VDQ
