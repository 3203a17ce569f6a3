// The command line is read in full before any file: an unusable one is refused with one line and
// status 2 whatever the files hold. Then VELORIN5.DAT is read through the program's own reader,
// with its messages, then tracks.csv when it exists; an error in either ends the command with its
// message and status 1. Feature names are looked up last, since only the data file knows them.

#include "cli/TransitsCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/OptionWord.h"
#include "cli/Subcommands.h"
#include "cli/TransitFormats.h"
#include "cli/UtcText.h"
#include "commands/DataFile.h"
#include "commands/FatalReport.h"
#include "commands/TracksFile.h"
#include "files/TextFiles.h"
#include "observing/SiteText.h"
#include "observing/Tracks.h"
#include "observing/Transits.h"
#include "state/ProgramState.h"
#include "text/Cp437.h"
#include "text/FatalError.h"
#include "text/NumberFormat.h"
#include "time/Instant.h"

namespace velorin {

namespace {

constexpr const char* kUsage =
    "Usage: velorin transits [--from 'YYYY-MM-DD[ HH:MM]'] [--days N]\n"
    "                        [--site LAT,LON[,HEIGHT_M]] [--feature NAME]...\n"
    "                        [--format text|csv|ics] [--min-altitude DEG]\n"
    "                        [--max-sun-altitude DEG]\n"
    "\n"
    "The instants at which features of VELORIN5.DAT cross Jupiter's central meridian (System II),\n"
    "at their tracked longitudes when tracks.csv holds rows for them. Both files are read from\n"
    "the current directory.\n"
    "\n"
    "  --from TIME            start, UT (default: now)\n"
    "  --days N               length of the list in days, 1 to 3660 (default 7)\n"
    "  --site LAT,LON[,H]     observer's latitude and longitude in degrees, north and east\n"
    "                         positive, and height in metres: adds the altitudes of Jupiter and\n"
    "                         the Sun and whether the transit is observable\n"
    "  --feature NAME         only this feature (again for more); default: every feature\n"
    "  --format FORMAT        text (default), csv or ics (iCalendar; with --site only the\n"
    "                         observable transits)\n"
    "  --min-altitude DEG     lowest altitude of Jupiter that is observable (default 15)\n"
    "  --max-sun-altitude DEG highest altitude of the Sun that is observable (default -6)\n"
    "\n"
    "Local times are those of the computer's time zone (TZ). Exit status: 0 done, 1 a data file\n"
    "could not be used, 2 a bad command line.\n";

constexpr int kDefaultDays = 7;
constexpr int kMostDays = 3660;
constexpr double kSecondsPerDay = 86400;
constexpr int kFirstYear = 1000;
constexpr int kEndYear = 3000;  // the list ends before 3000-01-01

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Format { Text, Csv, Ics };

struct Options {
    bool help = false;
    std::optional<double> from_s;
    int days = kDefaultDays;
    std::optional<Site> site;
    std::vector<std::string> features;
    Format format = Format::Text;
    ObservingLimits limits;
};

std::string quotedArg(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted += '\'';
    return quoted;
}

double parseFrom(std::string_view text) {
    const std::string shape = "--from " + quotedArg(text);
    // The date, or the date and a time to the minute; a T may stand for the space.
    std::string spaced(text);
    if (spaced.size() == 16 && spaced[10] == 'T') spaced[10] = ' ';
    // Seconds are not taken here.
    UtcText from = parseUtcText(spaced);
    if (from.hasSeconds) from.shapeIsWrong = true;
    if (from.shapeIsWrong) {
        throw UsageError(shape + ": expected a UT date 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM'");
    }
    if (!from.posixSeconds) {
        throw UsageError(shape + ": there is no such date and time (" + from.whyNot + ")");
    }
    if (utcFieldsFromPosixSeconds(*from.posixSeconds).year < kFirstYear) {
        throw UsageError(shape + ": the list covers the years " + std::to_string(kFirstYear) +
                         " to " + std::to_string(kEndYear - 1));
    }
    return *from.posixSeconds;
}

int parseDays(std::string_view text) {
    const std::optional<double> value = parseNumber(text);
    if (!value || *value != std::floor(*value) || *value < 1 || *value > kMostDays) {
        throw UsageError("--days " + quotedArg(text) + ": expected a whole number of days, 1 to " +
                         std::to_string(kMostDays));
    }
    return static_cast<int>(*value);
}

double parseAltitude(std::string_view option, std::string_view text) {
    const std::optional<double> value = parseNumber(text);
    if (!value || *value < -90 || *value > 90) {
        throw UsageError(std::string(option) + " " + quotedArg(text) +
                         ": expected an altitude in degrees, -90 to 90");
    }
    return *value;
}

Format parseFormat(std::string_view text) {
    if (text == "text") return Format::Text;
    if (text == "csv") return Format::Csv;
    if (text == "ics") return Format::Ics;
    throw UsageError("--format " + quotedArg(text) + ": expected text, csv or ics");
}

Options parseOptions(const std::vector<std::string_view>& args) {
    Options options;
    std::vector<std::string> given;
    bool altitudeLimitGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const OptionWord word = splitOptionWord(args[i]);
        const std::string_view arg = word.name;
        const std::optional<std::string_view> inlineValue = word.inlineValue;
        const std::string name(arg);
        if (name == "--help" || name == "-h") {
            if (inlineValue) throw UsageError(name + " takes no value");
            options.help = true;
            continue;
        }
        const char* const kKnown[] = {"--from",
                                      "--days",
                                      "--site",
                                      "--feature",
                                      "--format",
                                      "--min-altitude",
                                      "--max-sun-altitude"};
        if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
            throw UsageError(arg.starts_with("-") ? "unknown option " + quotedArg(args[i])
                                                  : "unexpected argument " + quotedArg(args[i]));
        }
        if (name != "--feature") {
            if (std::find(given.begin(), given.end(), name) != given.end()) {
                throw UsageError(name + " is given twice");
            }
            given.push_back(name);
        }
        std::string_view value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            throw UsageError(name + " needs a value");
        }

        if (name == "--from") {
            options.from_s = parseFrom(value);
        } else if (name == "--days") {
            options.days = parseDays(value);
        } else if (name == "--site") {
            const SiteParse site = parseSite(value);
            if (!site.site) throw UsageError("--site " + quotedArg(value) + ": " + site.error);
            options.site = site.site;
        } else if (name == "--feature") {
            if (value.empty()) throw UsageError("--feature needs a feature name");
            options.features.emplace_back(value);
        } else if (name == "--format") {
            options.format = parseFormat(value);
        } else if (name == "--min-altitude") {
            options.limits.minJupiterAltitude_deg = parseAltitude(name, value);
            altitudeLimitGiven = true;
        } else {
            options.limits.maxSunAltitude_deg = parseAltitude(name, value);
            altitudeLimitGiven = true;
        }
    }
    if (altitudeLimitGiven && !options.site && !options.help) {
        throw UsageError("--min-altitude and --max-sun-altitude need --site");
    }
    return options;
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return std::string(text);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The rows of the named features, in the order asked for, each once; all rows when none is named.
std::vector<int> selectedRows(const std::vector<std::string>& names,
                              const std::vector<std::string>& asked) {
    std::vector<int> rows;
    const int count = static_cast<int>(names.size()) - 1;
    if (asked.empty()) {
        for (int row = 1; row <= count; ++row) rows.push_back(row);
        return rows;
    }
    for (const std::string& wanted : asked) {
        int found = 0;
        for (int row = 1; row <= count && found == 0; ++row) {
            if (sameName(trimmed(names[row]), trimmed(wanted))) found = row;
        }
        if (found == 0) {
            std::string known;
            for (int row = 1; row <= count; ++row) known += (row > 1 ? ", " : "") + names[row];
            throw UsageError("unknown feature " + quotedArg(wanted) + "; VELORIN5.DAT has " +
                             (known.empty() ? "none" : known));
        }
        if (std::find(rows.begin(), rows.end(), found) == rows.end()) rows.push_back(found);
    }
    return rows;
}

}  // namespace

int runTransitsCommand(const std::vector<std::string_view>& args, const CommandContext& context) {
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& error) {
        context.err << "velorin transits: " << error.what() << '\n';
        return 2;
    }
    if (options.help) {
        context.out << kUsage;
        return 0;
    }
    const double from_s = options.from_s.value_or(context.now_s);
    const double to_s = from_s + options.days * kSecondsPerDay;
    const double end_s = static_cast<double>(daysFromCivil(kEndYear, 1, 1)) * kSecondsPerDay;
    if (to_s > end_s) {
        context.err << "velorin transits: the list must end before " << kEndYear << "-01-01\n";
        return 2;
    }

    TextFiles files(context.directory);
    ProgramState state;
    try {
        readDataFile(files, state);
        state.featureTracks = loadTracksFile(files);
    } catch (const FatalError& error) {
        context.err << fatalStandardError(error, fatalContextFromEnvironment(context.directory));
        return 1;
    } catch (const TrackFileError& error) {
        context.err << fatalStandardError(tracksFileFatal(error, context.directory),
                                          fatalContextFromEnvironment(context.directory));
        return 1;
    }

    TransitListing listing;
    const int count = static_cast<int>(std::clamp(state.featureCount, 0.0, double(kTableRows)));
    listing.names.push_back({});
    for (int row = 1; row <= count; ++row) {
        listing.names.push_back(cp437ToUtf8(state.featureTable.name[row]));
    }
    std::vector<int> rows;
    try {
        rows = selectedRows(listing.names, options.features);
    } catch (const UsageError& error) {
        context.err << "velorin transits: " << error.what() << '\n';
        return 2;
    }
    listing.transits = featureTransits(state, rows, from_s, to_s, options.site);
    listing.from_s = from_s;
    listing.to_s = to_s;
    listing.site = options.site;
    listing.limits = options.limits;

    switch (options.format) {
        case Format::Text:
            context.out << transitsText(listing);
            break;
        case Format::Csv:
            context.out << transitsCsv(listing);
            break;
        case Format::Ics:
            context.out << transitsIcs(listing, context.now_s);
            break;
    }
    context.out.flush();
    return context.out ? 0 : 1;
}

int runTransitsCommand(const std::vector<std::string_view>& args) {
    const double now_s =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return runTransitsCommand(args, {".", std::cout, std::cerr, now_s});
}

}  // namespace velorin
