/*
 * Brings a user's folder up to date from the shipped one and compares its saved UT offset with the
 * computer's. prepareDataFolder lists the shipped files, then has seedFile copy a missing one and
 * refreshFile look after a kept-current one. Both work on one Record, read before the loop and
 * written after it only when it changed, whose content hashes tell unedited copies from edited
 * ones. The settings file comes last, made from the shipped label and the given offset. offsetHint
 * reads that offset back through savedOffset and words a line when the two differ.
 */
#include "commands/DataFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "commands/InputFiles.h"
#include "commands/SettingsText.h"
#include "files/ItemReader.h"
#include "files/RegularFile.h"
#include "text/NumberFormat.h"

namespace velorin {

namespace {

constexpr std::size_t kMaxShippedFile_bytes = 64u << 20;  // the program's limit for an input file
constexpr std::size_t kMaxRecord_bytes = 64u << 10;
constexpr const char* kDefaultLabel = "VELORIN settings";

// The files kept current with the shipped ones while the user leaves them unedited.
constexpr const char* kKeptCurrent[] = {kTracksFile};

// The tracks.csv that the folder was seeded with before it kept a record of its shipped copies.
constexpr std::uint64_t kShippedBeforeRecord[] = {0x09cf28409a610ef0};

bool shippedBeforeRecord(std::uint64_t hash) {
    return std::find(std::begin(kShippedBeforeRecord), std::end(kShippedBeforeRecord), hash) !=
           std::end(kShippedBeforeRecord);
}

struct RecordEntry {
    std::optional<std::uint64_t> shipped;  // the shipped bytes last copied in
    std::optional<std::uint64_t> told;     // the shipped version the user was told about
};
using Record = std::map<std::string, RecordEntry>;

// Pads to 16 digits because parseHex accepts no other length: 5 becomes 0000000000000005. The
// buffer holds those digits and the closing null.
std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::optional<std::uint64_t> parseHex(const std::string& text) {
    // Checking length and digits first means stoull cannot throw: 16 hexadecimal digits always fit
    // 64 bits. The "-" of a record line fails here and so reads as no hash.
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return std::stoull(text, nullptr, 16);
}

// Lines "NAME HASH [told HASH]", "-" for no hash; anything else is skipped, so a damaged record
// only costs the recognition of a copy (which is then kept as if edited).
Record readRecord(const std::filesystem::path& folder) {
    Record record;
    const FileBytes file = readRegularFile(folder / kShippedRecord, kMaxRecord_bytes);
    if (file.fault) return record;
    std::istringstream lines(file.bytes);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string name, shipped, toldWord, told;
        // A line needs at least a name and a second word to count. The "#" test drops the
        // explanatory lines that writeRecord puts at the top.
        if (!(words >> name >> shipped) || name.starts_with("#")) continue;
        RecordEntry entry{parseHex(shipped), std::nullopt};
        if (words >> toldWord >> told && toldWord == "told") entry.told = parseHex(told);
        // When a name occurs twice, the later line wins.
        record[name] = entry;
    }
    return record;
}

FileFault writeRecord(const std::filesystem::path& folder, const Record& record) {
    std::string text =
        "# The shipped files copied into this folder (64-bit FNV-1a of their bytes), so that a\n"
        "# copy left unedited is replaced when a new one ships; \"told\": the shipped version\n"
        "# the user was told about when their copy had edits of its own.\n";
    for (const auto& [name, entry] : record) {
        // refreshFile can leave an entry with neither hash, since looking a name up creates it;
        // such an entry says nothing and is not written.
        if (!entry.shipped && !entry.told) continue;
        // The "-" holds the second column when only a told hash exists, as for an edited copy that
        // was never recorded; without it readRecord would take "told" for the hash.
        text += name + " " + (entry.shipped ? hex(*entry.shipped) : "-");
        if (entry.told) text += " told " + hex(*entry.told);
        text += "\n";
    }
    return replaceRegularFile(folder / kShippedRecord, text);
}

std::string faultText(const FileFault& fault) { return " (" + describe(fault) + ")"; }

// The label of the shipped settings: its first item, up to a comma or the line end, without
// leading spaces.
std::string shippedLabel(const std::filesystem::path& shipped) {
    // An unreadable settings file counts as an empty one and leads to the default label.
    const FileBytes file = readRegularFile(shipped / kSettingsFile, kMaxRecord_bytes);
    std::string line = file.fault ? std::string() : file.bytes;
    line = line.substr(0, line.find_first_of(",\r\n"));
    // A line of spaces only has no first other character, so the erase clears it and the default
    // label is used. A first line of "  Home, 5" gives "Home".
    line.erase(0, line.find_first_not_of(' '));
    return line.empty() ? kDefaultLabel : line;
}

bool isKeptCurrent(std::string_view name) {
    return std::any_of(std::begin(kKeptCurrent), std::end(kKeptCurrent),
                       [&](const char* kept) { return name == kept; });
}

// Copies a shipped file the folder has under no spelling; returns whether it was copied.
bool seedFile(const std::filesystem::path& from, const std::filesystem::path& folder,
              const std::string& name, FolderReport& report, Record* record) {
    const FileBytes file = readRegularFile(from, kMaxShippedFile_bytes);
    FileFault fault = file.fault;
    // Skipped after a failed read, so a fault never puts an empty file in the folder. Either fault
    // ends in the same note.
    if (!fault) fault = replaceRegularFile(folder / name, file.bytes);
    if (fault) {
        report.notes.push_back("could not copy " + from.string() + " to " + folder.string() +
                               faultText(fault));
        return false;
    }
    // The record is null for files that are not kept current. Hashing the bytes just written lets
    // refreshFile recognise the copy as unedited later.
    if (record) (*record)[name] = {contentHash(file.bytes), std::nullopt};
    return true;
}

// A kept-current file that the folder has: replaced by the shipped one when it is unedited.
// Returns whether the record changed.
bool refreshFile(const std::filesystem::path& from, const std::filesystem::path& folder,
                 const std::string& spelling, const std::string& name, FolderReport& report,
                 Record& record) {
    const FileBytes shippedFile = readRegularFile(from, kMaxShippedFile_bytes);
    const FileBytes userFile = readRegularFile(folder / spelling, kMaxShippedFile_bytes);
    // If either file cannot be read there is nothing to compare, so the copy and its record stay
    // as they are.
    if (shippedFile.fault || userFile.fault) return false;
    const std::uint64_t shippedHash = contentHash(shippedFile.bytes);
    const std::uint64_t userHash = contentHash(userFile.bytes);
    RecordEntry& entry = record[name];
    // The copy already equals the shipped file, however it came to. The record adopts that hash
    // and forgets what was told; if it says so already, false spares a rewrite. This also repairs
    // a record that could not be written after an earlier update.
    if (userHash == shippedHash) {
        if (entry.shipped == shippedHash && !entry.told) return false;
        entry = {shippedHash, std::nullopt};
        return true;
    }
    // An entry without a shipped hash equals no value, so such a copy counts as unedited only
    // through the list of older hashes.
    const bool unedited = entry.shipped == userHash || shippedBeforeRecord(userHash);
    if (unedited) {
        if (const FileFault fault = replaceRegularFile(folder / spelling, shippedFile.bytes)) {
            report.notes.push_back("could not bring " + (folder / spelling).string() +
                                   " up to date with " + from.string() + faultText(fault));
            // The entry keeps its old hash, so the copy still counts as unedited and the next run
            // tries again.
            return false;
        }
        report.updated.push_back(spelling);
        entry = {shippedHash, std::nullopt};
        return true;
    }
    // The edited copy began as the shipped one last copied in, or, without a record, as one
    // of those shipped before it: only another shipped version is news.
    const bool news =
        entry.shipped ? *entry.shipped != shippedHash : !shippedBeforeRecord(shippedHash);
    // Say the record holds A, the user's copy is edited and B ships: B is reported once and stored
    // as told, the next run is silent, and a later C is reported again.
    if (!news || entry.told == shippedHash) return false;
    report.newerShipped.push_back(name);
    // The shipped hash stays as it was, so a user who undoes the edits has an unedited copy again
    // and gets the new version.
    entry.told = shippedHash;
    return true;
}

struct SavedOffset {
    std::string text;  // the item as written
    double hours = 0;
};

// The second item of the settings, read as the title screen reads it.
std::optional<SavedOffset> savedOffset(const std::filesystem::path& folder) {
    const std::vector<std::string> names = inputFileSpellings(folder, kSettingsFile);
    // With no settings file, or with several spellings of its name, there is no single offset to
    // speak of.
    if (names.size() != 1) return std::nullopt;
    FileBytes file = readRegularFile(folder / names.front(), kMaxShippedFile_bytes);
    if (file.fault) return std::nullopt;
    ItemReader reader(std::move(file.bytes), LineEnds::CrLfOrLf);
    // The label must be consumed first, because the offset is the second item.
    if (!reader.next(ItemKind::Text)) return std::nullopt;
    const std::optional<Item> item = reader.next(ItemKind::Number);
    if (!item) return std::nullopt;
    const std::optional<double> hours = parseNumber(item->text);
    // The limit itself is already refused, as are infinities and values that are not numbers.
    if (!hours || !std::isfinite(*hours) || std::fabs(*hours) >= kMaxOffset_hours)
        return std::nullopt;
    return SavedOffset{item->text, *hours};
}

std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    // For text of spaces only, the search finds nothing and its result plus one wraps to 0, which
    // leaves an empty string.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

// These hashes are stored in the user's folder between runs. Changing the constants or the order
// of the two steps would make recorded copies look edited, and they would no longer be updated.
std::uint64_t contentHash(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        // Without the cast a byte above 127 could be sign-extended and alter the upper bits,
        // giving different hashes where char is signed and where it is not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::optional<double> computerUtOffsetHours() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) return std::nullopt;
    // tm_gmtoff counts seconds east of UT, hence the minus: 19800 gives 330 minutes and then -5.5.
    // Adding 0.0 turns the negative zero of a UT zone into plain zero.
    return -std::round(static_cast<double>(local.tm_gmtoff) / 60) / 60 + 0.0;
}

std::string offsetFileText(double hours) {
    // A third of an hour becomes 0.3333. Adding 0.0 keeps a tiny negative value from being written
    // as minus zero.
    const double rounded = std::round(hours * 10000) / 10000 + 0.0;
    std::string text = formatPlainNumber(rounded);
    text.pop_back();
    return text;
}

FolderReport prepareDataFolder(const std::filesystem::path& shipped,
                               const std::filesystem::path& folder,
                               std::optional<double> computerOffsetHours) {
    FolderReport report;
    std::error_code error;
    report.made = !std::filesystem::is_directory(folder, error);
    if (report.made) {
        std::filesystem::create_directories(folder, error);
        if (error || !std::filesystem::is_directory(folder)) {
            throw std::runtime_error("cannot make the folder " + folder.string() +
                                     " for VELORIN's files" +
                                     (error ? " (" + error.message() + ")" : std::string()));
        }
    }

    std::vector<std::filesystem::path> files;
    // A listing error ends the loop without an exception, and the work goes on with the files
    // found so far.
    for (std::filesystem::directory_iterator it(shipped, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // The settings file is not copied like the others because it is written below with this
        // computer's offset.
        if (name.starts_with(".") || name == kSettingsFile || !it->is_regular_file(kind)) continue;
        files.push_back(it->path());
    }
    // Sorting makes the order of copies and notes independent of the order in which the directory
    // lists them.
    std::sort(files.begin(), files.end());

    Record record = readRecord(folder);
    bool recordChanged = false;
    for (const std::filesystem::path& from : files) {
        const std::string name = from.filename().string();
        // A file present under several spellings matches neither branch below and is left alone,
        // as it is unclear which one to replace.
        const std::vector<std::string> spellings = inputFileSpellings(folder, name);
        const bool kept = isKeptCurrent(name);
        if (spellings.empty()) {
            // seedFile stands before the && so that it runs for each missing file, while only
            // kept-current ones mark the record as changed.
            recordChanged |= seedFile(from, folder, name, report, kept ? &record : nullptr) && kept;
        } else if (kept && spellings.size() == 1) {
            recordChanged |= refreshFile(from, folder, spellings.front(), name, report, record);
        }
    }
    if (recordChanged) {
        if (const FileFault fault = writeRecord(folder, record)) {
            report.notes.push_back("could not write " + (folder / kShippedRecord).string() +
                                   faultText(fault));
        }
    }

    // Tested after the copying, so a data file that was just seeded raises no note.
    if (inputFileSpellings(folder, kDataFile).empty()) {
        report.notes.push_back((shipped / kDataFile).string() +
                               " is missing; VELORIN will stop without a data file");
    }
    if (inputFileSpellings(folder, kSettingsFile).empty()) {
        // The label comes first and the offset second, the order savedOffset reads. The space that
        // offsetFileText removed is put back here, so -5.5 gives the line "-5.5 ".
        const std::string text = shippedLabel(shipped) + "\r\n" +
                                 offsetFileText(computerOffsetHours.value_or(0)) + " \r\n";
        if (const FileFault fault = replaceRegularFile(folder / kSettingsFile, text)) {
            report.notes.push_back("could not write " + (folder / kSettingsFile).string() +
                                   faultText(fault));
        }
    }
    return report;
}

std::optional<std::string> offsetHint(const std::filesystem::path& folder,
                                      double computerOffsetHours) {
    // The comparison in minutes absorbs the rounding to four decimals: a saved .3333 is 19.998
    // minutes and agrees with a computed 20.
    const std::optional<SavedOffset> saved = savedOffset(folder);
    // Offsets that agree to the minute are the same.
    if (!saved || std::fabs(saved->hours * 60 - computerOffsetHours * 60) <= 0.5)
        return std::nullopt;
    std::string savedText = saved->text;
    if (savedText.starts_with("+")) savedText.erase(0, 1);
    // offsetFileText puts a space before numbers that are not negative, which would double the
    // spaces in the sentence.
    const std::string now = trimmed(offsetFileText(computerOffsetHours));
    return std::string(kSettingsFile) + " adds " + savedText +
           " hours to local time to get UT, but this computer now needs " + now +
           " (daylight saving?): type " + now + " at the title screen to use it";
}

}  // namespace velorin
