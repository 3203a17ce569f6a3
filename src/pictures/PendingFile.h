#pragma once
// A file written beside its target and put in its place only once it is complete, for outputs
// written piece by piece (a recording). Until then the target is left as it was, so a process
// that is killed, runs out of disk or fails leaves the old file or none, never a cut one; two
// processes writing one name each write their own file, and the last to finish wins whole.
// The file is made unnamed where the file system allows (O_TMPFILE), so a killed process leaves
// nothing behind; elsewhere it is the hidden ".NAME.PID.XXXXXX" beside the target, and those
// of processes that no longer run are removed when the next file for that target is opened.
// The name given is what gets replaced: a symbolic link there is replaced, not followed.

#include <cstdio>
#include <filesystem>
#include <string>

namespace velorin {

class PendingFile {
public:
    // Throws OutputFileError naming `target` when the file cannot be made, and for an existing
    // target that is not a regular file (a directory, a FIFO, a device).
    explicit PendingFile(std::filesystem::path target);
    ~PendingFile();  // discards the file unless committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    std::FILE* stream() { return stream_; }
    // Flushes and syncs the file and puts it in place of the target. Throws OutputFileError
    // (the target then stays as it was).
    void commit();
    // Drops the file; the target stays as it was.
    void discard();

private:
    [[noreturn]] void fail(int error);

    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::string named_;  // the temporary's name when it has one
    std::FILE* stream_ = nullptr;
};

}  // namespace velorin
