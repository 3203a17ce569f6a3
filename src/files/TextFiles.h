#pragma once
// The program's text files: one sequential file at a time, opened by name inside the program's
// folder, read as items or written as lines. Errors are fatal and name the file (and line). Only
// regular files are read or replaced: a FIFO or a device is fatal "Gerät-E/A-Fehler".

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/ItemReader.h"
#include "files/RegularFile.h"

namespace velorin {

class TextFiles {
public:
    // Files are opened by name inside `directory`.
    explicit TextFiles(std::filesystem::path directory = ".");

    void openForReading(std::string_view name, LineEnds lineEnds = LineEnds::CrLf);
    void openForWriting(std::string_view name);  // written beside, renamed over it at close()
    void close();
    Item readItem(ItemKind kind);           // at end of file: fatal "Eingabe nach Dateiende"
    void writeText(std::string_view text);  // one line, CR LF
    void writeNumber(double value);
    // The bytes of the regular file `name` in the folder, at most `maxBytes`, for a file read
    // whole; its faults are the caller's to tell. No file needs to be open.
    FileBytes readWhole(std::string_view name, std::size_t maxBytes) const;
    const std::string& fileName() const { return fileName_; }
    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path directory_;
    std::string fileName_;
    std::optional<ItemReader> reader_;
    std::optional<std::string> writeBuffer_;
};

}  // namespace velorin
