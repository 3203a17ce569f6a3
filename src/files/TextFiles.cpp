/*
 * Holds one text file at a time in memory, either as a reader over bytes loaded in one go or as a
 * buffer that collects lines. Opening for either use first closes the previous file, so the reader
 * and the buffer are never set together. Written text reaches the disk only in close(), which
 * replaces the whole file. Failures become FatalError with the file's name, except in readWhole,
 * which hands its fault back.
 */
#include "files/TextFiles.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "files/RegularFile.h"
#include "text/FatalError.h"
#include "text/NumberFormat.h"

namespace velorin {

namespace {

// 64 << 20 is 67,108,864 bytes; shifting it right by 20 gives back the 64 shown in the MiB
// message.
constexpr std::size_t kMaxFileSize_bytes = 64u << 20;
constexpr const char* kNotARegularFile = "keine gewöhnliche Datei";

// Sorts an errno from a failed write into one of three fatal messages. A full quota and a file
// size limit count as a full disk, a read-only file system as denied access, and everything else
// as a device error.
const char* writeErrorMessage(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return fatal::kDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return fatal::kAccessDenied;
        default:
            return fatal::kDeviceIoError;
    }
}

}  // namespace

TextFiles::TextFiles(std::filesystem::path directory) : directory_(std::move(directory)) {}

// close() has to come before the new name is stored: it may still write the previous file, and it
// takes that file's name from fileName_.
void TextFiles::openForReading(std::string_view name, LineEnds lineEnds) {
    close();
    fileName_ = std::string(name);
    FileBytes file = readRegularFile(directory_ / fileName_, kMaxFileSize_bytes);
    switch (file.fault.kind) {
        case FileFault::Kind::None:
            break;
        case FileFault::Kind::Missing:
            throw FatalError(fatal::kFileNotFound, fileName_);
        case FileFault::Kind::Directory:
            throw FatalError(fatal::kFileNotFound, fileName_)
                .explained("only a folder of that name", "rename or remove that folder");
        case FileFault::Kind::NotRegular:
        case FileFault::Kind::Link:        // only for writing
        case FileFault::Kind::UnsafeLink:  // only for writing
        case FileFault::Kind::Exists:      // only for writing
            throw FatalError(fatal::kDeviceIoError, fileName_, 0, kNotARegularFile)
                .explained(
                    "it is no regular file but a FIFO, a device or a socket, which the "
                    "program does not wait for",
                    "put the file itself there");
        case FileFault::Kind::TooLarge:
            throw FatalError(fatal::kDeviceIoError, fileName_, 0, "Datei zu groß")
                .explained("it is larger than " + std::to_string(kMaxFileSize_bytes >> 20) +
                               " MiB, far more than such a file holds",
                           "check that it is the right file");
        case FileFault::Kind::System: {
            const int error = file.fault.error;
            const bool denied = error == EACCES || error == EPERM;
            throw FatalError(denied ? fatal::kAccessDenied : fatal::kDeviceIoError, fileName_)
                .explained(std::string("it cannot be read: ") + std::strerror(error),
                           denied ? "make it readable for you" : "check the disk and the file");
        }
    }
    // Reached only without a fault, since each other case throws. The reader takes over the bytes,
    // so later changes on the disk don't affect what it returns.
    reader_.emplace(std::move(file.bytes), lineEnds);
}

// Touches neither the open file nor its name, so it may be called in the middle of reading or
// writing. Lines still buffered for `name` don't show up here before close().
FileBytes TextFiles::readWhole(std::string_view name, std::size_t maxBytes) const {
    return readRegularFile(directory_ / name, maxBytes);
}

// Starts with an empty buffer, so closing without writing a line leaves an empty file.
void TextFiles::openForWriting(std::string_view name) {
    close();
    fileName_ = std::string(name);
    writeBuffer_.emplace();
}

void TextFiles::close() {
    reader_.reset();
    if (!writeBuffer_) return;
    // The buffer is emptied before the write is tried. If the write throws, nothing counts as open
    // any more, and a further close() returns at once instead of failing again.
    const std::string bytes = std::move(*writeBuffer_);
    writeBuffer_.reset();
    const FileFault fault = replaceRegularFile(directory_ / fileName_, bytes);
    if (fault.kind == FileFault::Kind::System) {
        const char* message = writeErrorMessage(fault.error);
        // EFBIG is tested first because it shares the disk-full message but needs other advice:
        // freeing space does not lift a limit on file size.
        const std::string todo = fault.error == EFBIG ? "raise the limit on file sizes (ulimit -f)"
                                 : message == fatal::kDiskFull ? "free some space on that disk"
                                 : message == fatal::kAccessDenied
                                     ? "make the file and its folder writable for you"
                                     : "check the disk";
        throw FatalError(message, fileName_, 0, std::strerror(fault.error))
            .explained(std::string("it cannot be written: ") + std::strerror(fault.error),
                       todo + "; the old file is kept as it was");
    }
    if (fault.kind == FileFault::Kind::UnsafeLink) {
        throw FatalError(fatal::kDeviceIoError, fileName_, 0, kNotARegularFile)
            .explained("it is " + describe(fault),
                       "put the file itself there; the old file is kept as it was");
    }
    if (fault) throw FatalError(fatal::kDeviceIoError, fileName_, 0, kNotARegularFile);
}

Item TextFiles::readItem(ItemKind kind) {
    if (!reader_) throw FatalError(fatal::kIllegalFunctionCall);
    // No item means the end of the input; the reader stays set, so its line number can go into the
    // error.
    std::optional<Item> item = reader_->next(kind);
    if (!item) throw FatalError(fatal::kInputPastEnd, fileName_, reader_->line());
    return std::move(*item);
}

void TextFiles::writeText(std::string_view text) {
    if (!writeBuffer_) throw FatalError(fatal::kIllegalFunctionCall);
    writeBuffer_->append(text);
    writeBuffer_->append("\r\n");
}

void TextFiles::writeNumber(double value) { writeText(formatPlainNumber(value)); }

}  // namespace velorin
