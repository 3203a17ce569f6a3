/*
 * Collects output in a temporary file in the target's folder and renames it over the target on
 * commit. The constructor opens the temporary, unnamed if possible, the caller writes through the
 * stream, and then commit or discard ends it. named_ holds a name while there is a directory entry
 * to remove, and discard relies on it to clean up after failures.
 */
#include "pictures/PendingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "files/RegularFile.h"

namespace velorin {

namespace {

// ".NAME.PID.XXXXXX", as removeStaleTemporaries knows them.
std::string temporaryPattern(const std::filesystem::path& target) {
    std::string pattern(1, '.');
    pattern += target.filename().string();
    pattern += '.';
    pattern += std::to_string(::getpid());
    pattern += '.';
    return pattern;
}

std::string randomSuffix() {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string suffix;
    // The - 1 leaves out the string's terminating zero.
    for (int i = 0; i < 6; ++i) suffix += kLetters[device() % (sizeof kLetters - 1)];
    return suffix;
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target) : target_(std::move(target)) {
    folder_ = target_.parent_path();
    // A bare file name has no parent path. The temporary shares the target's folder because rename
    // cannot cross file systems.
    if (folder_.empty()) folder_ = ".";
    struct stat status {};
    const bool exists = ::stat(target_.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        throw OutputFileError(target_.string() + ": not a regular file");
    }
    removeStaleTemporaries(folder_, target_.filename().string());
    int fd = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // The listed errors would stop a named file as well, so they are reported at once.
    if (fd < 0 && errno != ENOENT && errno != EACCES && errno != EROFS && errno != ENOSPC &&
        errno != EDQUOT) {
        // No unnamed files here (the file system or the kernel): a hidden named one.
        std::string name = (folder_ / (temporaryPattern(target_) + "XXXXXX")).string();
        fd = ::mkstemp(name.data());
        if (fd >= 0) {
            named_ = name;
            // mkstemp creates the file for its owner alone, and the umask can be read only by
            // setting it. A mask of 022 gives 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }
    if (fd < 0) fail(errno);
    if (exists) ::fchmod(fd, status.st_mode & 07777);  // the old file's permissions stay
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        // Saved because close may change errno.
        const int error = errno;
        ::close(fd);
        fail(error);
    }
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::discard() {
    if (stream_ != nullptr) std::fclose(stream_);
    stream_ = nullptr;
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
}

void PendingFile::fail(int error) {
    discard();
    throw OutputFileError(target_.string() + ": " + std::strerror(error));
}

void PendingFile::commit() {
    if (stream_ == nullptr) fail(EBADF);
    // ferror also catches a write that failed earlier, whose errno may be gone.
    if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) fail(errno != 0 ? errno : EIO);
    const int fd = ::fileno(stream_);
    // The data reaches the disk before the name does, so a crash cannot leave the target pointing
    // at missing contents. EINVAL means the file does not support syncing.
    if (::fsync(fd) != 0 && errno != EINVAL) fail(errno);
    if (named_.empty()) {
        // Linked in under a hidden name of its own, then renamed over the target, since a link
        // never replaces a name that exists.
        const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; named_.empty(); ++attempt) {
            const std::string name =
                (folder_ / (temporaryPattern(target_) + randomSuffix())).string();
            if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                named_ = name;
            } else if (errno != EEXIST || attempt > 100) {
                fail(errno);
            }
        }
    }
    if (std::fclose(stream_) != 0) {
        // The stream is gone even after a failed fclose, and discard must not close it again.
        stream_ = nullptr;
        fail(errno);
    }
    stream_ = nullptr;
    if (std::rename(named_.c_str(), target_.c_str()) != 0) fail(errno);
    named_.clear();
}

}  // namespace velorin
