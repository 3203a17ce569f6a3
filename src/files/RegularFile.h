#pragma once
// Whole files in and out, for every file the program reads or writes. Only regular files are
// read or replaced: a FIFO, a device or a directory under the name is refused, since reading one
// may block or never end and replacing one may destroy it. A file is replaced by writing a
// temporary file beside it and renaming that over it, so a failed or interrupted write leaves the
// old file as it was; the temporary file is never the target, so a failure never removes the
// target either.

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

// Replaces the regular file `target` (or creates it) with `bytes`. A symbolic link is followed,
// so the file it names is replaced. An existing file keeps its permission bits; a new one gets
// 0666 less the umask.
FileFault replaceRegularFile(const std::filesystem::path& target, std::string_view bytes);

// A file of a run's output (screenshot, text dump, recording) that could not be written or read.
class OutputFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// replaceRegularFile for an output file; throws OutputFileError naming the file and the fault.
void writeOutputFile(const std::filesystem::path& file, std::string_view bytes);

// Removes the temporary files that replacing `name` in `directory` left behind when the process
// that wrote them was killed. Temporary files of running processes are kept.
void removeStaleTemporaries(const std::filesystem::path& directory, std::string_view name);

}  // namespace velorin
