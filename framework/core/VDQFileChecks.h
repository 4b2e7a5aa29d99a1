#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <memory>
#include <optional>

/**
    Checks for files that users and hosts name. Presets, samples, live sets and mappings come
    from projects and downloads, and the User folders are shared by every local user (they are
    world-writable, with the sticky bit), so a name may lead to a pipe, a device, a huge file or
    through a planted symbolic link to somewhere else. Any thread.
*/
namespace VDQ
{

/** A regular file (symbolic links followed), per std::filesystem. False for folders, FIFOs,
    devices, sockets, dangling links and anything that cannot be examined. */
bool isRegularFile (const juce::File& file);

/** The whole content of a regular file of at most maximumBytes, else nothing. The file is opened
    without blocking and checked again once open, so a file that is swapped for a FIFO after
    an earlier check cannot block the reader either; at most maximumBytes + 1 bytes are read. */
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maximumBytes);

/** The first read through an opened file that failed: an I/O error (a network drive that
    dropped, a bad sector), which a reader would otherwise take for the end of the file and
    play the rest as silence. */
struct ReadFailure
{
    int errorNumber = 0; // the system's (EIO); 0 while no read has failed
};

/**
    A regular file opened for reading (openRegularFile). A read that fails is kept apart from the
    file's end: from then on the stream delivers nothing more, moves nowhere and says it is
    exhausted, so that whatever reads it (a chunk walk, a format's reader, a decoder) stops
    there, and the failure is kept for whoever opened the file to ask once the read is done.
    Each read after the failure fails again as the system's read would, with errno set: a C
    library behind a reader tells an error from the end by errno, as with fread (libvorbisfile
    does, and would otherwise seek back for pages that no longer come, for good).
*/
class RegularFileInputStream : public juce::InputStream
{
public:
    /** The stream's failure, shared: it can still be asked once the stream has gone with a
        reader that owned it. Ask it on the thread that read the stream, after the read. */
    std::shared_ptr<const ReadFailure> getReadFailure() const noexcept { return failure; }

protected:
    /** Keeps the first failure; the stream delivers nothing after it. */
    void keepFailure (int errorNumber) noexcept;
    bool hasFailed() const noexcept { return failure->errorNumber != 0; }

    /** A read after the failure: nothing, with errno set to the failure's error. */
    int failAgain() const noexcept;

private:
    const std::shared_ptr<ReadFailure> failure = std::make_shared<ReadFailure>();
};

/** A regular file opened once for reading: without blocking (a FIFO would wait for a writer),
    and the descriptor's own type decides, not that of whatever the name pointed at a moment
    before, so a file swapped for a FIFO or a device after an earlier check is refused too. The
    stream reads through that descriptor. Null for anything but a regular file. */
std::unique_ptr<RegularFileInputStream> openRegularFile (const juce::File& file);

/** openRegularFile for a file that must lie inside folder (a shared folder, where any local user
    may plant a link): the file is opened through its path with every link resolved, only when
    that lies inside folder (also resolved; see resolvesInside), and a link found at that name
    when it is opened (one planted after the check) is not followed. */
std::unique_ptr<RegularFileInputStream> openRegularFileInside (const juce::File& file, const juce::File& folder);

/** Whether this process may not read the file for want of permission: its mode, or a folder on
    its way that this user may not enter, as the system answers for the process's effective
    user (not access(), which answers for the real one). False for a file that is missing, and
    for one that may be read. Such a file may become readable later, as a missing one may
    appear. */
bool isReadDenied (const juce::File& file);

/** The system's description of an error number, to end a sentence with, its first letter in
    lower case ("permission denied", "input/output error"): in English whatever language the
    host runs in, where the C library can say it so (glibc). */
juce::String describeSystemError (int errorNumber);

/** A regular file that is not itself a symbolic link (the link is not followed). */
bool isRegularFileNotALink (const juce::File& file);

/** Whether anything is at that name, a dangling symbolic link included. */
bool existsOrIsALink (const juce::File& file);

/** Copies a regular file to a name that must be free: the target is created exclusively and
    never through a symbolic link, so a name planted in a shared folder (before the check or
    after it) cannot send the copy elsewhere or overwrite anything. False, leaving no partial
    target behind, when the source is not a regular file, the name is taken or the copy fails. */
bool copyToNewFile (const juce::File& source, const juce::File& target);

/** Where the file's name leads: its absolute path with every symbolic link followed, a dangling
    one too (it leads where a file may appear), and the rest of the path as written from the
    first name that does not exist; File() for a loop of links or a path that cannot be worked
    out. */
juce::File resolvedFile (const juce::File& file);

/** Whether the file, once every link in its path is resolved, lies below the folder (also
    resolved): the containment test for anything written or read below a shared folder. */
bool resolvesInside (const juce::File& file, const juce::File& folder);

/** resolvesInside for a file below a shared folder whose installed sub-folders may themselves
    be links (a folder on another disk): a file named below one of installedFolders is measured
    against the first of them that it names, anything else against folder. */
bool resolvesInsideInstalled (const juce::File& file, const juce::File& folder, std::initializer_list<juce::File> installedFolders);

/** A new folder inside parent that only this user may enter, under a name that nothing had
    (prefix followed by random characters, created exclusively): the place in a shared folder
    where a file is made ready before anyone else can open or name it. File() when it cannot be
    made. */
juce::File createPrivateFolder (const juce::File& parent, const juce::String& prefix);

/** Removes the private folders (see createPrivateFolder) that work cut short by a crash or a
    kill left in parent: folders under prefix, owned by this user, in which nothing has changed
    for longer than maximumAge (the folder itself, and every entry in it), with what they hold.
    Another user's folders, folders that anything changed more recently (work that runs now, in
    another instance or process, changes its folder as it writes), anything but a folder, and
    folders that hold folders are left alone; no link is followed, neither to a folder nor from
    inside one. */
void removeStalePrivateFolders (const juce::File& parent, const juce::String& prefix, juce::RelativeTime maximumAge);

/** The system calls by which moveToNewName gives a file a new name without replacing
    anything, each as the system's: 0, or -1 with errno set. Some network and FUSE file systems
    have neither (renameat2 with RENAME_NOREPLACE answers EINVAL, link EPERM); a test stands in
    for one with calls that fail so. */
struct NamingCalls
{
    int (*renameWithoutReplacing) (const char* from, const char* to);
    int (*hardLink) (const char* from, const char* to);
};

/** The system's own calls. */
const NamingCalls& systemNamingCalls();

/** Gives a file a new name on the same file system without ever replacing anything: false,
    with the file left where it was, when anything is at the target's name (a dangling link
    too) or the move fails. The file appears at its new name whole and at once; on a file
    system without either of the calls (see NamingCalls) it is copied to the new name, created
    exclusively (see copyToNewFile), and appears there as it is copied. */
bool moveToNewName (const juce::File& file, const juce::File& target, const NamingCalls& calls = systemNamingCalls());

} // namespace VDQ
