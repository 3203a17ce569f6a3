#pragma once
// The user's folder of the program's files, made ready before the program starts in it: every
// shipped file that is missing is copied in, a missing settings file is written with the
// computer's offset from UT, and a shipped track that has changed replaces the user's copy when
// that copy is one the program put there unchanged. An edited copy is never replaced: the user
// is told once per shipped version where the new one is.
//
// Which copies are unchanged is kept in kShippedRecord beside them: for each kept-current file
// the hash of the shipped bytes last copied in, and of the shipped version the user was last told
// about. A copy from before that record is recognised by the hashes of the versions shipped then.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velorin {

inline constexpr const char* kShippedRecord = ".velorin-shipped";

// The hours to add to the computer's local time now to get UT (TZ counts), to the minute:
// -5.5 in India. Nothing when the zone cannot be read.
std::optional<double> computerUtOffsetHours();

// Hours in the settings file's number form without its trailing space: "-5.5", " 3.5", " 0";
// a fraction that is no whole minute is given to four decimals (" .3333").
std::string offsetFileText(double hours);

struct FolderReport {
    bool made = false;               // the folder did not exist before
    std::vector<std::string> notes;  // lines for the user: what is missing, what failed
    // Kept-current files (their names) replaced by the new shipped ones: the copies had no edits.
    std::vector<std::string> updated;
    // Kept-current files whose shipped version changed while the user's copy has edits of its
    // own: kept as it is; the caller says, in its own words, where the shipped one is.
    std::vector<std::string> newerShipped;
};

// Makes `folder` (and the folders above it) when missing and brings it up to date from `shipped`,
// as described above; a new settings file gets the shipped settings' label and
// `computerOffsetHours` (0 when nothing). Files are written under a temporary name and renamed,
// so a full disk leaves no cut file under a final name. Throws std::runtime_error, with the
// line to show, when the folder cannot be made.
FolderReport prepareDataFolder(const std::filesystem::path& shipped,
                               const std::filesystem::path& folder,
                               std::optional<double> computerOffsetHours);

// One line when the settings in `folder` hold an offset (as the program reads it) that is not
// `computerOffsetHours` to the minute, as after daylight saving has begun or ended; nothing
// otherwise, also for a file the program would stop on (it says so itself).
std::optional<std::string> offsetHint(const std::filesystem::path& folder,
                                      double computerOffsetHours);

// The hash kept in kShippedRecord (64-bit FNV-1a).
std::uint64_t contentHash(std::string_view bytes);

}  // namespace velorin
