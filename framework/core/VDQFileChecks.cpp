#include "VDQFileChecks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
#include <dirent.h>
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

/** The descriptor of a regular file, opened once without blocking (O_NONBLOCK: opening a FIFO
    for reading would otherwise wait for a writer), with its status; -1 for anything else. The
    descriptor's own type decides, not that of whatever the name pointed at a moment ago. Once
    it is known to be a regular file it reads blocking again: a file system that honours
    O_NONBLOCK for regular files (a network one) may answer a read with EAGAIN, which a reader
    would take for the end of the file and play the rest as silence. */
int openRegular (const juce::File& file, int extraFlags, struct stat& status)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);

    if (descriptor < 0)
        return -1;

    const auto flags = ::fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode) ? ::fcntl (descriptor, F_GETFL) : -1;

    if (flags < 0 || ::fcntl (descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0)
    {
        ::close (descriptor);
        return -1;
    }

    return descriptor;
}

/** Reads a regular file through the descriptor it was opened and checked with. Its end is where
    the file ends now, not where it ended at the open, as with JUCE's own FileInputStream: a
    file that another program cuts while it is read (a sample editor rewriting it in place, a
    sync tool, another user in a shared folder) returns nothing beyond its new end, and the
    stream says it is exhausted, else a reader that asks for more until it is (JUCE's FLAC
    reader) would ask for ever. A read that fails is no end: the stream keeps the failure and
    delivers nothing more (see RegularFileInputStream). */
class DescriptorInputStream final : public RegularFileInputStream
{
public:
    DescriptorInputStream (int openDescriptor, juce::int64 length) noexcept
        : opened (openDescriptor), lengthAtOpen (length) {}

    juce::int64 getTotalLength() override
    {
        struct stat status
        {};
        return ::fstat (opened.descriptor, &status) == 0 ? (juce::int64) status.st_size : lengthAtOpen;
    }

    bool isExhausted() override { return hasFailed() || metTheEnd || position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (hasFailed())
            return failAgain();

        auto* destination = static_cast<char*> (destBuffer);
        int filled = 0;

        while (filled < maxBytesToRead && ! hasFailed())
        {
            const auto got = ::pread (opened.descriptor, destination + filled, (size_t) (maxBytesToRead - filled), (off_t) position);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
            {
                keepFailure (errno);
                break;
            }

            if (got == 0)
            {
                metTheEnd = true;
                break;
            }

            filled += (int) got;
            position += got;
        }

        return filled;
    }

    bool setPosition (juce::int64 newPosition) override
    {
        if (hasFailed())
            return false;

        position = juce::jmax ((juce::int64) 0, newPosition);
        metTheEnd = false;
        return true;
    }

private:
    const ScopedDescriptor opened;
    const juce::int64 lengthAtOpen;
    juce::int64 position = 0;
    bool metTheEnd = false;
};

std::unique_ptr<RegularFileInputStream> openRegularStream (const juce::File& file, int extraFlags)
{
    struct stat status
    {};
    const auto descriptor = openRegular (file, extraFlags, status);

    if (descriptor < 0)
        return {};

    return std::make_unique<DescriptorInputStream> (descriptor, (juce::int64) status.st_size);
}
#else
/** JUCE's FileInputStream, which keeps a failed read in its status, with the failure kept as
    RegularFileInputStream keeps it. */
class CheckedFileInputStream final : public RegularFileInputStream
{
public:
    explicit CheckedFileInputStream (const juce::File& file) : in (file) {}

    bool openedOk() const noexcept { return in.openedOk(); }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return hasFailed() || in.isExhausted(); }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return ! hasFailed() && in.setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        if (hasFailed())
            return failAgain();

        const auto got = in.read (destBuffer, maxBytesToRead);

        if (in.getStatus().failed())
            keepFailure (EIO);

        return got;
    }

private:
    juce::FileInputStream in;
};
#endif

/** realpath for a path that need not exist: every symbolic link is followed, also one whose
    target is missing; from the first name that does not exist the rest stays as written. */
std::optional<std::filesystem::path> followedPath (const std::filesystem::path& path)
{
    namespace fs = std::filesystem;

    // As the kernel does, a chain of more links than this is taken for a loop.
    constexpr int maximumLinks = 40;

    if (! path.is_absolute())
        return std::nullopt;

    // The names left to walk, the next one last.
    std::vector<fs::path> names (std::next (path.begin()), path.end());
    std::reverse (names.begin(), names.end());
    auto resolved = path.root_path();
    int links = 0;

    while (! names.empty())
    {
        const auto name = names.back();
        names.pop_back();

        if (name.empty() || name == ".")
            continue;

        if (name == "..")
        {
            resolved = resolved.parent_path();
            continue;
        }

        auto next = resolved / name;
        std::error_code error;

        if (! fs::is_symlink (fs::symlink_status (next, error)))
        {
            resolved = std::move (next);
            continue;
        }

        const auto target = fs::read_symlink (next, error);

        if (error || ++links > maximumLinks)
            return std::nullopt;

        // The target's names are walked next, from the link's folder or from the root.
        if (target.is_absolute())
            resolved = target.root_path();

        const std::vector<fs::path> targetNames (target.is_absolute() ? std::next (target.begin()) : target.begin(), target.end());
        names.insert (names.end(), targetNames.rbegin(), targetNames.rend());
    }

    return resolved;
}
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
    struct stat status
    {};
    const ScopedDescriptor opened { openRegular (file, 0, status) };
    const auto descriptor = opened.descriptor;

    if (descriptor < 0 || (juce::int64) status.st_size > maximumBytes)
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

void RegularFileInputStream::keepFailure (int errorNumber) noexcept
{
    if (failure->errorNumber == 0)
        failure->errorNumber = errorNumber != 0 ? errorNumber : EIO;
}

int RegularFileInputStream::failAgain() const noexcept
{
    errno = failure->errorNumber;
    return 0;
}

std::unique_ptr<RegularFileInputStream> openRegularFile (const juce::File& file)
{
    if (file == juce::File())
        return {};

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    return openRegularStream (file, 0);
#else
    if (! isRegularFile (file))
        return {};

    auto stream = std::make_unique<CheckedFileInputStream> (file);

    if (! stream->openedOk())
        return {};

    return stream;
#endif
}

std::unique_ptr<RegularFileInputStream> openRegularFileInside (const juce::File& file, const juce::File& folder)
{
    const auto resolved = resolvedFile (file);
    const auto resolvedFolder = resolvedFile (folder);

    if (resolved == juce::File() || resolvedFolder == juce::File() || ! resolved.isAChildOf (resolvedFolder))
        return {};

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // The resolved path holds no link at its name; one there now was planted after the check.
    return openRegularStream (resolved, O_NOFOLLOW);
#else
    return isRegularFileNotALink (resolved) ? openRegularFile (resolved) : nullptr;
#endif
}

bool isReadDenied (const juce::File& file)
{
    if (file == juce::File())
        return false;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // AT_EACCESS: the effective user and its capabilities, as an open would be judged.
    if (::faccessat (AT_FDCWD, file.getFullPathName().toRawUTF8(), R_OK, AT_EACCESS) == 0)
        return false;

    return errno == EACCES || errno == EPERM;
#else
    return file.exists() && ! file.hasReadAccess();
#endif
}

juce::String describeSystemError (int errorNumber)
{
    // strerror speaks the language of the host's locale, which the sentence around it does not.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    const auto* description = ::strerrordesc_np (errorNumber);
#else
    const auto* description = std::strerror (errorNumber);
#endif

    if (description == nullptr)
        return "error " + juce::String (errorNumber);

    const juce::String text (description);
    return text.substring (0, 1).toLowerCase() + text.substring (1);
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
    struct stat status
    {};
    const ScopedDescriptor in { openRegular (source, 0, status) };

    if (in.descriptor < 0)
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

    const auto resolved = followedPath (nativePath (file));

    if (! resolved.has_value())
        return {};

    return juce::File (juce::String (resolved->string()));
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

juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    // mkdtemp picks a name that is free, creates it exclusively and with mode 0700.
    auto name = parent.getChildFile (prefix + "XXXXXX").getFullPathName().toStdString();
    return ::mkdtemp (name.data()) != nullptr ? juce::File (juce::String (name)) : juce::File();
#else
    const auto folder = parent.getNonexistentChildFile (prefix, {}, false);
    return folder.createDirectory() ? folder : juce::File();
#endif
}

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
namespace
{
/** The names in the folder open at folder, "." and ".." aside. */
std::vector<std::string> entryNames (int folder)
{
    std::vector<std::string> names;

    // closedir closes the descriptor that fdopendir was given: it gets a copy.
    const auto copy = ::dup (folder);
    auto* listing = copy >= 0 ? ::fdopendir (copy) : nullptr;

    if (listing == nullptr)
    {
        if (copy >= 0)
            ::close (copy);

        return names;
    }

    while (const auto* entry = ::readdir (listing))
        if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
            names.emplace_back (entry->d_name);

    ::closedir (listing);
    return names;
}

/** Removes the folder of that name in the folder open at parent, with what it holds, when it is
    a folder of this user's in which nothing changed before changedBefore. Every step goes
    through descriptors and names in the folder, and none follows a link. */
void removeIfStale (int parent, const std::string& name, std::time_t changedBefore)
{
    const ScopedDescriptor folder { ::openat (parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) };
    struct stat status
    {};

    if (folder.descriptor < 0 || ::fstat (folder.descriptor, &status) != 0 || status.st_uid != ::geteuid() || status.st_mtime >= changedBefore)
        return;

    const auto entries = entryNames (folder.descriptor);

    // An import makes one file in its folder; a folder in there is none of its doing.
    for (const auto& entry : entries)
        if (::fstatat (folder.descriptor, entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR (status.st_mode)
            || status.st_mtime >= changedBefore)
            return;

    for (const auto& entry : entries)
        ::unlinkat (folder.descriptor, entry.c_str(), 0);

    ::unlinkat (parent, name.c_str(), AT_REMOVEDIR);
}
} // namespace
#endif

void removeStalePrivateFolders (const juce::File& parent, const juce::String& prefix, juce::RelativeTime maximumAge)
{
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const ScopedDescriptor folder { ::open (parent.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) };

    if (folder.descriptor < 0)
        return;

    const auto changedBefore = std::time (nullptr) - (std::time_t) maximumAge.inSeconds();
    const auto start = prefix.toStdString();

    for (const auto& name : entryNames (folder.descriptor))
        if (name.compare (0, start.size(), start) == 0)
            removeIfStale (folder.descriptor, name, changedBefore);
#else
    const auto changedBefore = juce::Time::getCurrentTime() - maximumAge;

    for (const auto& folder : parent.findChildFiles (juce::File::findDirectories, false, prefix + "*", juce::File::FollowSymlinks::no))
    {
        auto stale = ! folder.isSymbolicLink() && folder.getLastModificationTime() < changedBefore;

        for (const auto& entry : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            stale = stale && ! entry.isDirectory() && entry.getLastModificationTime() < changedBefore;

        if (stale)
            folder.deleteRecursively();
    }
#endif
}

const NamingCalls& systemNamingCalls()
{
    static const NamingCalls calls {
        [] (const char* from, const char* to) {
#if JUCE_LINUX
            return ::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
#else
            juce::ignoreUnused (from, to);
            errno = ENOSYS;
            return -1;
#endif
        },
        [] (const char* from, const char* to) {
#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
            return ::link (from, to);
#else
            juce::ignoreUnused (from, to);
            errno = ENOSYS;
            return -1;
#endif
        }
    };

    return calls;
}

bool moveToNewName (const juce::File& file, const juce::File& target, const NamingCalls& calls)
{
    if (file == juce::File() || target == juce::File())
        return false;

#if JUCE_LINUX || JUCE_MAC || JUCE_BSD
    const auto from = file.getFullPathName().toStdString(), to = target.getFullPathName().toStdString();

    // One step that fails on any existing name; a file system that cannot do it says EINVAL.
    if (calls.renameWithoutReplacing (from.c_str(), to.c_str()) == 0)
        return true;

    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;

    // A hard link fails on any existing name as well; the old name goes once the new one holds
    // the file.
    if (calls.hardLink (from.c_str(), to.c_str()) == 0)
    {
        ::unlink (from.c_str());
        return true;
    }

    if (errno == EEXIST)
        return false;

    // A file system without hard links either (some network and FUSE ones) has no call that
    // names a file only where nothing is: a name free a moment ago may hold another import's
    // file by now, and a rename would replace it. The file is copied to a name created
    // exclusively instead, and its old name goes once the copy is whole.
    if (! copyToNewFile (file, target))
        return false;

    ::unlink (from.c_str());
    return true;
#else
    juce::ignoreUnused (calls);
    return ! existsOrIsALink (target) && file.moveFileTo (target);
#endif
}

} // namespace VDQ
