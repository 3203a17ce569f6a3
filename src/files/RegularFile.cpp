/*
 * Reads regular files whole up to a limit, and writes output to a temporary file that takes the
 * target's name only once it is complete, so a failed write leaves the old contents in place. A
 * PendingFile goes through open() or openNew(), then write(), then commit() or commitAsNew(); what
 * is not committed is discarded by its destructor. Its temporary has no name where the system
 * allows that, otherwise a hidden one that removeStaleTemporaries() can recognise later. Failures
 * travel as FileFault values, which test true when something went wrong, and the output functions
 * near the end turn them into exceptions.
 */
#include "files/RegularFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace velorin {

namespace {

constexpr std::size_t kReadChunk_bytes = 64 * 1024;

FileFault systemFault(int error) { return {FileFault::Kind::System, error}; }

constexpr int kMaxLinkHops = 40;    // as the kernel allows
constexpr int kMaxNameTries = 100;  // names taken meanwhile; far beyond any real race

// ".NAME.PID.XXXXXX": hidden, and naming the process that writes it.
std::string temporaryPrefix(std::string_view name) {
    // openIn(), commit() and removeStaleTemporaries() all build on this prefix; a change of form
    // here must suit all three.
    return std::string(1, '.').append(name).append(1, '.');
}

// Six characters as mkstemp chooses them, different for each attempt.
std::string randomSuffix(int attempt) {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The attempt number is mixed in so that two tries at the same clock reading still differ. A
    // clash does no harm: linking fails when the name exists, and commit() tries again.
    std::uint64_t bits = static_cast<std::uint64_t>(now.tv_nsec) * 2654435761u ^
                         static_cast<std::uint64_t>(now.tv_sec) << 20 ^
                         static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15u;
    std::string suffix;
    // Takes six base-62 digits. The length matters, as removeStaleTemporaries() expects exactly
    // six characters after the last point.
    for (int i = 0; i < 6; ++i) {
        suffix += kLetters[bits % 62];
        bits /= 62;
    }
    return suffix;
}

std::filesystem::path folderOf(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    // A bare name such as "out.txt" has an empty parent path, which the system calls would not
    // accept as a folder.
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Renames `from` to `to` only if nothing has that name; with a hard link where the system has no
// such rename.
FileFault renameAsNew(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno == EEXIST) return {FileFault::Kind::Exists};
    // These two errors mean that the kernel or the file system lacks this kind of rename, so the
    // hard link below is tried; others are real failures.
    if (errno != EINVAL && errno != ENOSYS) return systemFault(errno);
#endif
    // Creating a link fails if the name exists, so the test and the naming are one step and no
    // file can be overwritten in between.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno == EEXIST ? FileFault{FileFault::Kind::Exists} : systemFault(errno);
    }
    ::unlink(from.c_str());
    return {};
}

std::string procPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Closes its descriptor on every return path; a negative one, from a failed open, is left alone.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Returns 0 or the errno value. A write may take only part of the bytes, so the rest is offered
// again, and one interrupted by a signal is repeated.
int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno != EINTR) return errno;
        } else {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    return 0;
}

}  // namespace

std::string describe(const FileFault& fault) {
    switch (fault.kind) {
        case FileFault::Kind::None:
            return "no fault";
        case FileFault::Kind::Missing:
            return std::strerror(ENOENT);
        case FileFault::Kind::Directory:
            return std::strerror(EISDIR);
        case FileFault::Kind::NotRegular:
            return "not a regular file";
        case FileFault::Kind::TooLarge:
            return "too large";
        case FileFault::Kind::Link:
            return "a symbolic link, which an output never goes through; give the file's own name";
        case FileFault::Kind::UnsafeLink:
            return "a symbolic link that another user may have made (in a shared folder, or "
                   "owned by another user), so it is not followed";
        case FileFault::Kind::Exists:
            return std::strerror(EEXIST);
        case FileFault::Kind::System:
            break;
    }
    return std::strerror(fault.error);
}

FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileBytes result;
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one. The type is then checked on the open
    // descriptor, so the file checked is the file read.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        // ENOTDIR means that a part of the path before the last is not a folder, so the file
        // cannot exist either.
        result.fault = errno == ENOENT || errno == ENOTDIR ? FileFault{FileFault::Kind::Missing}
                                                           : systemFault(errno);
        return result;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        result.fault = systemFault(errno);
        return result;
    }
    if (S_ISDIR(status.st_mode)) {
        result.fault = {FileFault::Kind::Directory};
        return result;
    }
    if (!S_ISREG(status.st_mode)) {
        result.fault = {FileFault::Kind::NotRegular};
        return result;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes) {
        result.fault = {FileFault::Kind::TooLarge};
        return result;
    }
    // The size is only a hint: the file may grow while it is read.
    for (;;) {
        const std::size_t had = result.bytes.size();
        // Asks for up to one byte more than allowed, which is how a file that has grown too large
        // shows itself. With a limit of 10 the first read asks for 11; a file of exactly 10 bytes
        // passes, as the next read asks for 1 and gets 0.
        const std::size_t room = std::min(kReadChunk_bytes, maxBytes + 1 - had);
        result.bytes.resize(had + room);
        const ssize_t n = ::read(fd.get(), result.bytes.data() + had, room);
        if (n < 0 && errno == EINTR) {
            // The buffer was enlarged for the read, so it goes back to the bytes really held
            // before the retry.
            result.bytes.resize(had);
            continue;
        }
        if (n < 0) {
            result.bytes.clear();
            result.fault = systemFault(errno);
            return result;
        }
        result.bytes.resize(had + static_cast<std::size_t>(n));
        if (n == 0) return result;
        if (result.bytes.size() > maxBytes) {
            result.bytes.clear();
            result.fault = {FileFault::Kind::TooLarge};
            return result;
        }
    }
}

// False for anything that is not a link or cannot be examined, so open() refuses in doubt.
bool isOwnLink(const std::filesystem::path& link) {
    struct stat linkStatus {};
    struct stat folderStatus {};
    if (::lstat(link.c_str(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode) ||
        ::stat(folderOf(link).c_str(), &folderStatus) != 0) {
        return false;
    }
    // Sticky and writable by everyone, as /tmp usually is: other users can create names there. A
    // link in such a folder is refused even when this user owns it.
    const bool shared =
        (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    return !shared && linkStatus.st_uid == ::geteuid();
}

// --- PendingFile ---

PendingFile::PendingFile(PendingFile&& other) noexcept { *this = std::move(other); }

// Drops its own unfinished file first. The source is left with no descriptor and no temporary
// name, so its destructor neither closes nor deletes what has moved here.
PendingFile& PendingFile::operator=(PendingFile&& other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        unnamed_ = other.unnamed_;
        flushed_ = other.flushed_;
        targetExists_ = other.targetExists_;
        mode_ = other.mode_;
        folder_ = std::move(other.folder_);
        target_ = std::move(other.target_);
        temporaryName_ = std::move(other.temporaryName_);
        temporary_ = std::move(other.temporary_);
        other.temporary_.clear();
    }
    return *this;
}

PendingFile::~PendingFile() { discard(); }

// May be called at any time and repeatedly, as both members are reset. An unnamed file disappears
// when its descriptor is closed; a named one has to be unlinked.
void PendingFile::discard() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

FileFault PendingFile::open(const std::filesystem::path& target, AtLink atLink) {
    discard();
    std::filesystem::path destination = target;
    struct stat status {};
    bool exists = ::lstat(destination.c_str(), &status) == 0;
    int lookupError = exists ? 0 : errno;
    // Follows links one at a time so that each is tested by isOwnLink(), not just the first.
    for (int hops = 0; exists && S_ISLNK(status.st_mode); ++hops) {
        if (atLink == AtLink::Refuse) return {FileFault::Kind::Link};
        if (hops == kMaxLinkHops) return systemFault(ELOOP);
        if (!isOwnLink(destination)) return {FileFault::Kind::UnsafeLink};
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(destination, ec);
        if (ec) return systemFault(ec.value());
        // A relative link counts from the folder that holds it: "out/a" pointing to "b.txt" leads
        // to "out/b.txt".
        destination = next.is_absolute() ? next : destination.parent_path() / next;
        exists = ::lstat(destination.c_str(), &status) == 0;
        lookupError = exists ? 0 : errno;
    }
    if (exists) {
        if (S_ISDIR(status.st_mode)) return {FileFault::Kind::Directory};
        if (!S_ISREG(status.st_mode)) return {FileFault::Kind::NotRegular};
        // Renaming over a file needs rights to its folder only, so without this test a
        // write-protected file would be replaced.
        if (::access(destination.c_str(), W_OK) != 0) return systemFault(errno);
    } else if (lookupError != ENOENT) {
        return systemFault(lookupError);
    }
    const FileFault fault = openIn(folderOf(destination), destination.filename().string());
    if (fault) return fault;
    // The target is the end of the chain of links, so commit() replaces that file and the links
    // stay.
    target_ = destination;
    targetExists_ = exists;
    // Must follow openIn(), which sets the mode for a new file; a replaced file passes its own
    // permissions on.
    if (exists) mode_ = status.st_mode & 07777;
    return {};
}

// No target is set here: the final name is given to commitAsNew(), so commit() does not suit a
// file opened this way.
FileFault PendingFile::openNew(const std::filesystem::path& folder,
                               std::string_view temporaryName) {
    discard();
    target_.clear();
    targetExists_ = false;
    return openIn(folder.empty() ? std::filesystem::path(".") : folder, temporaryName);
}

FileFault PendingFile::openIn(const std::filesystem::path& folder, std::string_view temporaryName) {
    removeStaleTemporaries(folder, temporaryName);
    folder_ = folder;
    temporaryName_ = std::string(temporaryName);
    flushed_ = false;
    // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives a
    // new file the mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    // Unnamed, linked in at the end through /proc (linkat with AT_EMPTY_PATH needs privileges).
    const int unnamed = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        // The unnamed file can be given a name only through its /proc entry, so without /proc the
        // named way below is taken.
        if (::access(procPath(unnamed).c_str(), F_OK) == 0) {
            fd_ = unnamed;
            unnamed_ = true;
            return {};
        }
        ::close(unnamed);
    }
#endif
    std::string temporary =
        (folder / (temporaryPrefix(temporaryName) + std::to_string(::getpid()) + ".XXXXXX"))
            .string();
    // Replaces the six X in place, so the string holds the real name afterwards.
    const int named = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (named < 0) return systemFault(errno);
    fd_ = named;
    unnamed_ = false;
    // From here on discard() deletes the file, until a successful rename clears the name.
    temporary_ = temporary;
    return {};
}

FileFault PendingFile::write(std::string_view bytes) {
    if (fd_ < 0) return systemFault(EBADF);
    if (const int error = writeAll(fd_, bytes)) return systemFault(error);
    return {};
}

// The temporary is readable by its owner only until its final mode is set here. The contents are
// synced before the file gets its name, so that a crash should not leave the name on an incomplete
// file. A repeated call, as when commitAsNew() tries a second name, does nothing.
FileFault PendingFile::flush() {
    if (fd_ < 0) return systemFault(EBADF);
    if (flushed_) return {};
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0 || ::fsync(fd_) != 0)
        return systemFault(errno);
    flushed_ = true;
    return {};
}

FileFault PendingFile::linkAs(const std::filesystem::path& name) {
    // The /proc entry is itself a symbolic link; AT_SYMLINK_FOLLOW makes the new name refer to the
    // file behind it. An existing name is not replaced but reported as Exists.
    if (::linkat(AT_FDCWD, procPath(fd_).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return errno == EEXIST ? FileFault{FileFault::Kind::Exists} : systemFault(errno);
    return {};
}

FileFault PendingFile::commit() {
    if (const FileFault fault = flush()) {
        discard();
        return fault;
    }
    if (unnamed_) {
        // With no file there at open(), one link is enough. If the name has been taken since then,
        // the result is Exists and the file is replaced by rename below.
        if (!targetExists_) {
            const FileFault linked = linkAs(target_);
            if (linked.kind != FileFault::Kind::Exists) {
                discard();
                return linked;
            }
        }
        // rename is the only way to replace a name whole, and it needs a name to start from.
        for (int attempt = 0;; ++attempt) {
            const std::filesystem::path temporary =
                folder_ / (temporaryPrefix(temporaryName_) + std::to_string(::getpid()) + "." +
                           randomSuffix(attempt));
            const FileFault linked = linkAs(temporary);
            if (!linked) {
                // Recorded at once so that discard() removes this name if the rename fails.
                temporary_ = temporary;
                break;
            }
            // Only a taken name is worth another try, and the attempts are bounded.
            if (linked.kind != FileFault::Kind::Exists || attempt == kMaxNameTries) {
                discard();
                return linked;
            }
        }
    }
    // The error is saved because the close that follows may change errno.
    const int renamed = std::rename(temporary_.c_str(), target_.c_str()) == 0 ? 0 : errno;
    if (renamed == 0) temporary_.clear();
    // A failed close is reported although the target already has the new contents; if the rename
    // failed too, its error is the one returned.
    if (::close(std::exchange(fd_, -1)) != 0 && renamed == 0) return systemFault(errno);
    discard();
    return renamed == 0 ? FileFault{} : systemFault(renamed);
}

FileFault PendingFile::commitAsNew(std::string_view name) {
    if (const FileFault fault = flush()) {
        discard();
        return fault;
    }
    const std::filesystem::path file = folder_ / name;
    FileFault fault;
    if (unnamed_) {
        fault = linkAs(file);
    } else {
        fault = renameAsNew(temporary_, file);
        // The temporary name is gone after the rename and must not be unlinked later.
        if (!fault) temporary_.clear();
    }
    // A taken name leaves the file open and complete, so the caller can call again with another
    // name. Any other outcome closes it.
    if (fault.kind == FileFault::Kind::Exists) return fault;
    if (::close(std::exchange(fd_, -1)) != 0 && !fault) fault = systemFault(errno);
    discard();
    return fault;
}

FileFault replaceRegularFile(const std::filesystem::path& target, std::string_view bytes,
                             AtLink atLink) {
    // After a fault the remaining steps are skipped and the destructor removes the temporary.
    PendingFile file;
    FileFault fault = file.open(target, atLink);
    if (!fault) fault = file.write(bytes);
    if (!fault) fault = file.commit();
    return fault;
}

OutputFileError outputFileError(const std::filesystem::path& file, const FileFault& fault) {
    return OutputFileError(file.string() + ": " + describe(fault));
}

void writeOutputFile(const std::filesystem::path& file, std::string_view bytes) {
    if (const FileFault fault = replaceRegularFile(file, bytes, AtLink::Refuse))
        throw outputFileError(file, fault);
}

PendingFile openOutputFile(const std::filesystem::path& file) {
    PendingFile pending;
    if (const FileFault fault = pending.open(file, AtLink::Refuse))
        throw outputFileError(file, fault);
    return pending;
}

void commitOutputFile(PendingFile& pending, const std::filesystem::path& file) {
    if (const FileFault fault = pending.commit()) throw outputFileError(file, fault);
}

// Deletes what writers that ended early left behind for this name. Errors are passed over, as a
// leftover does not hinder the new file.
void removeStaleTemporaries(const std::filesystem::path& directory, std::string_view name) {
    const std::string prefix = temporaryPrefix(name);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (!entry.starts_with(prefix)) continue;
        // PID, a point, the six characters mkstemp chose.
        const std::string_view rest = std::string_view(entry).substr(prefix.size());
        pid_t pid = 0;
        const auto [digitsEnd, parseError] =
            std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        // The shortest rest is one digit, a point and six characters, 8 in all. In "4321.Ab12Cd",
        // 11 long, the digits must end at 11 - 7 = 4, where the point stands. A PID of 0 or less
        // is refused because kill() would take it for a group of processes.
        if (parseError != std::errc() || pid <= 0 || rest.size() < 8 ||
            digitsEnd != rest.data() + rest.size() - 7 || *digitsEnd != '.') {
            continue;
        }
        // Signal 0 sends nothing and only asks whether the process exists. Any error but ESRCH,
        // such as a lack of permission, leaves the file alone, and this process's own files may
        // still be in use.
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code typeError;
        // Looks at the entry itself without following a link, so a link with a matching name is
        // left alone.
        if (!std::filesystem::is_regular_file(it->symlink_status(typeError))) continue;
        std::filesystem::remove(it->path(), typeError);
    }
}

}  // namespace velorin
