#include "files/RegularFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>

namespace velorin {

namespace {

constexpr std::size_t kReadChunk_bytes = 64 * 1024;

FileFault systemFault(int error) { return {FileFault::Kind::System, error}; }

// ".NAME.PID.XXXXXX": hidden, and naming the process that writes it.
std::string temporaryPrefix(std::string_view name) { return "." + std::string(name) + "."; }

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
        case FileFault::Kind::System:
            break;
    }
    return std::strerror(fault.error);
}

FileBytes readRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    FileBytes result;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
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
    // The size is only a hint: the file may grow while it is read. A buffer of that size and a
    // chunk more takes the whole file at the first read and sees its end at the second.
    const std::size_t expected = static_cast<std::size_t>(status.st_size);
    result.bytes.reserve(std::min(expected, maxBytes) + 1 + kReadChunk_bytes);
    for (;;) {
        const std::size_t had = result.bytes.size();
        const std::size_t wanted = had < expected ? expected + 1 - had : kReadChunk_bytes;
        const std::size_t room = std::min(wanted, maxBytes + 1 - had);
        result.bytes.resize(had + room);
        const ssize_t n = ::read(fd.get(), result.bytes.data() + had, room);
        if (n < 0 && errno == EINTR) {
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

FileFault replaceRegularFile(const std::filesystem::path& target, std::string_view bytes) {
    std::filesystem::path destination = target;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        destination = std::filesystem::canonical(target, ec);
        if (ec) destination = target;
    }
    struct stat status {};
    const bool exists = ::stat(destination.c_str(), &status) == 0;
    if (exists) {
        if (S_ISDIR(status.st_mode)) return {FileFault::Kind::Directory};
        if (!S_ISREG(status.st_mode)) return {FileFault::Kind::NotRegular};
        if (::access(destination.c_str(), W_OK) != 0) return systemFault(errno);
    } else if (errno != ENOENT) {
        return systemFault(errno);
    }

    const std::string name = destination.filename().string();
    std::string temporary = (destination.parent_path() /
                             (temporaryPrefix(name) + std::to_string(::getpid()) + ".XXXXXX"))
                                .string();
    Descriptor fd(::mkstemp(temporary.data()));
    if (fd.get() < 0) return systemFault(errno);
    int error = 0;
    mode_t mode = status.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) error = errno;
    if (error == 0) error = writeAll(fd.get(), bytes);
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    if (::close(fd.release()) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), destination.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return systemFault(error);
    }
    return {};
}

void writeOutputFile(const std::filesystem::path& file, std::string_view bytes) {
    if (const FileFault fault = replaceRegularFile(file, bytes)) {
        throw OutputFileError(file.string() + ": " + describe(fault));
    }
}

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
        if (parseError != std::errc() || pid <= 0 || rest.size() < 8 ||
            digitsEnd != rest.data() + rest.size() - 7 || *digitsEnd != '.') {
            continue;
        }
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code typeError;
        if (!std::filesystem::is_regular_file(it->symlink_status(typeError))) continue;
        std::filesystem::remove(it->path(), typeError);
    }
}

}  // namespace velorin
