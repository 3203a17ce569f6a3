#pragma once
// Whole files in and out, for every file the program reads or writes. Only regular files are
// read or replaced: a FIFO, a device or a directory under the name is refused, since reading one
// may block or never end and replacing one may destroy it. A file is replaced by writing a
// temporary file beside it and renaming that over it, so a failed or interrupted write leaves the
// old file as it was; the temporary file is never the target, so a failure never removes the
// target either. The temporary file has no name where the file system allows (O_TMPFILE), so a
// killed write leaves nothing; otherwise it is a hidden ".NAME.PID.XXXXXX", which the next write
// of NAME removes once its process has ended.
//
// Symbolic links: another local user can plant one at a name in a shared folder such as /tmp,
// pointing to a file of ours, and writing through it would replace that file. So an output never
// goes through a link (the name is refused), and the program's own files follow one only when
// nobody else can have made it.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velorin {

struct FileFault {
    enum class Kind {
        None,
        Missing,     // nothing under the name (or a folder on the way is missing)
        Directory,   // the name is a folder
        NotRegular,  // a FIFO, a device or a socket
        TooLarge,    // more bytes than the caller allows
        Link,        // an output's name is a symbolic link
        UnsafeLink,  // a link in a sticky world-writable folder, or owned by another user
        Exists,      // a new file's name is taken
        System,      // `error` says why
    };
    Kind kind = Kind::None;
    int error = 0;  // errno, for System

    explicit operator bool() const { return kind != Kind::None; }
};

// The fault in English, for messages on standard error: "not a regular file",
// "No space left on device", ...
std::string describe(const FileFault& fault);

struct FileBytes {
    std::string bytes;
    FileFault fault;
};

// The bytes of the regular file `path`, at most `maxBytes` of them. Opening never blocks.
FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// What replacing a name does when it is a symbolic link.
enum class AtLink {
    Follow,  // the file it names is replaced, unless the link (or one on the way) sits in a
             // sticky world-writable folder or belongs to another user: UnsafeLink
    Refuse,  // nothing is written: Link
};

// Whether the symbolic link `link` can only have been made by this user: it is ours, and it is
// not in a sticky world-writable folder (as /tmp), where anyone may add names.
bool isOwnLink(const std::filesystem::path& link);

// A file being written, which replaces its target (or takes a new name) only when it is
// committed; until then the target stays as it was. Destroyed uncommitted, it leaves nothing.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    // Checks `target` (a regular file or nothing; a link as `atLink` says) and opens the
    // temporary file beside it.
    FileFault open(const std::filesystem::path& target, AtLink atLink);
    // For a new file in `folder`, named at commitAsNew; `temporaryName` names the hidden
    // temporary file where one is needed (".temporaryName.PID.XXXXXX").
    FileFault openNew(const std::filesystem::path& folder, std::string_view temporaryName);

    bool isOpen() const { return fd_ >= 0; }
    // The open file, for writers that stream into it (keep it open: the pending file closes it).
    int fd() const { return fd_; }
    FileFault write(std::string_view bytes);

    // Flushes the file to the disk and puts it in place of the target (the file `open` checked).
    FileFault commit();
    // Flushes the file and gives it the name `name` in the folder, only if nothing has that name:
    // Exists when something has, and the file stays pending for another name.
    FileFault commitAsNew(std::string_view name);
    // Drops the file; the target stays as it was.
    void discard();

private:
    FileFault openIn(const std::filesystem::path& folder, std::string_view temporaryName);
    FileFault flush();
    FileFault linkAs(const std::filesystem::path& name);  // an unnamed file only

    int fd_ = -1;
    bool unnamed_ = false;
    bool flushed_ = false;
    bool targetExists_ = false;
    unsigned mode_ = 0;                // the permission bits the file gets
    std::filesystem::path folder_;     // where the temporary file and the target are
    std::filesystem::path target_;     // for commit
    std::string temporaryName_;        // the NAME of ".NAME.PID.XXXXXX"
    std::filesystem::path temporary_;  // the named temporary file, when there is one
};

// Replaces the regular file `target` (or creates it) with `bytes`. An existing file keeps its
// permission bits; a new one gets 0666 less the umask.
FileFault replaceRegularFile(const std::filesystem::path& target, std::string_view bytes,
                             AtLink atLink = AtLink::Follow);

// A file of a run's output (screenshot, text dump, recording) that could not be written or read.
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The OutputFileError for `fault` of output `file`: "FILE: the fault".
OutputFileError outputFileError(const std::filesystem::path& file, const FileFault& fault);

// replaceRegularFile for an output file, refusing a link; throws OutputFileError naming the file
// and the fault.
void writeOutputFile(const std::filesystem::path& file, std::string_view bytes);

// For outputs written piece by piece (a recording): the pending file of `file`, checked and
// opened as writeOutputFile does. Throws OutputFileError. Write to fd(), then commitOutputFile.
PendingFile openOutputFile(const std::filesystem::path& file);
// pending.commit(); throws OutputFileError naming `file`.
void commitOutputFile(PendingFile& pending, const std::filesystem::path& file);

// Removes the temporary files that replacing `name` in `directory` left behind when the process
// that wrote them was killed. Temporary files of running processes are kept.
void removeStaleTemporaries(const std::filesystem::path& directory, std::string_view name);

}  // namespace velorin
