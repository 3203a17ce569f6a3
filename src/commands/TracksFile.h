#pragma once
// The optional tracks file, tracks.csv beside the data file.

#include <cstddef>
#include <filesystem>
#include <string>

#include "observing/Tracks.h"
#include "program/Program.h"
#include "state/FeatureTrack.h"
#include "text/FatalError.h"

namespace velorin {

// Some 130,000 rows, far more than any set of tracks holds: a bigger file is a mistake, and is
// refused before it fills memory.
inline constexpr std::size_t kMaxTracksFile_bytes = 4u << 20;

struct TracksFileText {
    std::string name;  // the spelling found; empty when there is no tracks file
    std::string bytes;
};

// The bytes of the tracks file in `directory`, found as loadTracksFile finds it. A file that
// cannot be read throws TrackFileError.
TracksFileText readTracksFileText(const TextFiles& files);
TracksFileText readTracksFileText(const std::filesystem::path& directory);

// The tracks of the tracks file in `directory` (found under any spelling of its name, as the data
// file is); none when there is no such file. A file that cannot be used throws TrackFileError
// with an English message naming it (and the line).
FeatureTracks loadTracksFile(const TextFiles& files);
FeatureTracks loadTracksFile(const std::filesystem::path& directory);

// The fatal error for `error` of the tracks file in `directory`: the screen shows its message, the
// report adds the file's folder and what to do.
FatalError tracksFileFatal(const TrackFileError& error, const std::filesystem::path& directory);

// Sets featureTracks from the tracks file of the program's directory. A file that cannot be used
// is fatal, with the message of loadTracksFile.
void readTracksFile(Program& program);

}  // namespace velorin
