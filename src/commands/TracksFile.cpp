/*
 * Finds the optional tracks file, reads it whole within a size limit and parses it into the
 * program state. Absence travels as an empty name and gives no tracks, while a file that is
 * present but unusable raises TrackFileError. Only readTracksFile turns that error into a fatal
 * one, so other callers can handle it themselves.
 */
#include "commands/TracksFile.h"

#include <string>
#include <utility>
#include <vector>

#include "commands/InputFiles.h"
#include "files/RegularFile.h"
#include "observing/Tracks.h"
#include "text/FatalError.h"

namespace velorin {

TracksFileText readTracksFileText(const std::filesystem::path& directory) {
    return readTracksFileText(TextFiles(directory));
}

TracksFileText readTracksFileText(const TextFiles& files) {
    const std::vector<std::string> names = inputFileSpellings(files.directory(), kTracksFile);
    // No match is a normal result, but several are an error, since picking one could silently load
    // the wrong tracks.
    if (names.empty()) return {};
    if (names.size() > 1) {
        std::string spellings;
        for (const std::string& name : names) spellings += (spellings.empty() ? "" : ", ") + name;
        throw TrackFileError(
            std::string(kTracksFile) +
            ": several files differ only in the case of their names: " + spellings);
    }
    const std::string& name = names.front();
    FileBytes file = files.readWhole(name, kMaxTracksFile_bytes);
    switch (file.fault.kind) {
        case FileFault::Kind::None:
            break;
        case FileFault::Kind::Directory:
            throw TrackFileError(name + ": cannot be read, it is a directory");
        case FileFault::Kind::NotRegular:
            throw TrackFileError(name + ": cannot be read, it is not a regular file");
        case FileFault::Kind::TooLarge:
            throw TrackFileError(name + ": the file is larger than 4 MiB");
        // The name was found just above, so a file missing by now is a failed read, not an absent
        // optional file.
        case FileFault::Kind::Missing:
        case FileFault::Kind::Link:        // only for writing
        case FileFault::Kind::UnsafeLink:  // only for writing
        case FileFault::Kind::Exists:      // only for writing
        case FileFault::Kind::System:
            throw TrackFileError(name + ": cannot be read (" + describe(file.fault) + ")");
    }
    return {name, std::move(file.bytes)};
}

FeatureTracks loadTracksFile(const std::filesystem::path& directory) {
    return loadTracksFile(TextFiles(directory));
}

FeatureTracks loadTracksFile(const TextFiles& files) {
    TracksFileText file = readTracksFileText(files);
    // Tests the name, not the bytes: a file that exists but is empty still goes to the parser.
    if (file.name.empty()) return {};
    return parseTracks(std::move(file.bytes), file.name);
}

FatalError tracksFileFatal(const TrackFileError& error, const std::filesystem::path& directory) {
    // The message names the file; the report adds its folder.
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(directory, ec);
    // With an error code, absolute() reports failure without throwing, so the report falls back to
    // the folder as given.
    if (ec) folder = directory;
    std::string where = folder.lexically_normal().string();
    // The error text starts with the file name, so folder "/data" needs a slash to give
    // "/data/tracks.csv: ...", while the root "/" already ends in one.
    if (!where.empty() && where.back() != '/') where += '/';
    return FatalError(error.what())
        .explained(where + error.what(),
                   "correct it there, or remove tracks.csv: without it every feature keeps its "
                   "longitude from VELORIN5.DAT");
}

void readTracksFile(Program& program) {
    try {
        // The assignment happens only after loading succeeds, so a failure leaves the earlier
        // tracks in place.
        program.state.featureTracks = loadTracksFile(program.files);
    } catch (const TrackFileError& error) {
        throw tracksFileFatal(error, program.files.directory());
    }
}

}  // namespace velorin
