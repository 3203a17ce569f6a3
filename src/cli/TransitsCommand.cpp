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

#include "cli/CommandLine.h"
#include "cli/FeatureFiles.h"
#include "cli/ListOptions.h"
#include "cli/TransitFormats.h"
#include "observing/Tracks.h"
#include "observing/Transits.h"
#include "state/ProgramState.h"
#include "text/Cp437.h"
#include "text/NumberFormat.h"
#include "text/Words.h"
#include "time/Instant.h"
#include "time/TimeZone.h"

namespace velorin {

namespace {

// The defaults and limits in this text are written out by hand, so a change to the code that
// applies them has to be repeated here.
constexpr const char* kUsage =
    "Usage: velorin transits [--from TIME] [--days N] [--site LAT,LON[,HEIGHT_M]]\n"
    "                        [--feature NAME]... [--format text|csv|ics] [--tz AREA/CITY]\n"
    "                        [--min-altitude DEG] [--max-sun-altitude DEG]\n"
    "\n"
    "The instants at which features of VELORIN5.DAT cross Jupiter's central meridian (System II),\n"
    "at their tracked longitudes when tracks.csv holds rows for them. Both files are read from\n"
    "the current directory.\n"
    "\n"
    "  --from TIME            start, UT unless it names a zone (default: now)\n"
    "  --days N               length of the list in days, 1 to 3660 (default 7)\n"
    "  --site LAT,LON[,H]     observer's latitude and longitude in degrees, north and east\n"
    "                         positive, and height in metres: adds the altitudes of Jupiter and\n"
    "                         the Sun and whether the transit is observable\n"
    "  --feature NAME         only this feature (again for more); default: every feature\n"
    "  --format FORMAT        text (default), csv or ics (iCalendar; with --site only the\n"
    "                         observable transits)\n"
    "  --min-altitude DEG     lowest altitude of Jupiter that is observable (default 15)\n"
    "  --max-sun-altitude DEG highest altitude of the Sun that is observable (default -6)\n"
    "  --tz AREA/CITY         the time zone of the local times and the nights, such as\n"
    "                         Europe/Berlin (default: the computer's, TZ)\n"
    "\n"
    "TIME is YYYY-MM-DD, 'YYYY-MM-DD HH:MM[:SS]' (a T may stand for the space), optionally\n"
    "followed by Z or an offset from UT +HH:MM or -HH:MM, or now.\n"
    "\n"
    "Exit status: 0 done, 1 a data file could not be used or the output not written, 2 a bad\n"
    "command line.\n";

constexpr const char* kCommand = "velorin transits";

// `list` collects what readListOption understands; `features` keeps the names as typed, in order
// and with repeats, until the data file is read and selectedRows can resolve them.
struct Options {
    ListRequest list;
    std::vector<std::string> features;
};

// The first flag marks an option that takes a value. The second, set for --feature alone, lets it
// be given more than once.
constexpr OptionRule kOptions[] = {
    {"--help", false, false, "-h"},
    {"--from", true},
    {"--days", true},
    {"--site", true},
    {"--feature", true, true},
    {"--format", true},
    {"--min-altitude", true},
    {"--max-sun-altitude", true},
    {"--tz", true},
};

// Throws UsageError for a command line that cannot be used. `now_s` is passed in rather than read
// from a clock here, so the whole run works from one present instant.
Options parseOptions(const std::vector<std::string_view>& args, double now_s) {
    const CommandLine line = readCommandLine(args, kOptions);
    Options options;
    for (const GivenOption& given : line.options) {
        const std::string_view name = given.rule->name;
        // The list options get the first try at each name, and only what they decline is compared
        // with --feature.
        if (readListOption(name, given.value, now_s, options.list)) continue;
        if (name == "--feature") {
            if (given.value.empty()) throw UsageError("--feature needs a feature name");
            // Stored as a string of its own, so the result does not depend on the argument views.
            options.features.emplace_back(given.value);
        }
    }
    // Runs after the loop because it judges the request as a whole, with every option already
    // stored.
    checkListRequest(line, options.list);
    return options;
}

// The rows of the named features, in the order asked for, each once; all rows when none is named.
std::vector<int> selectedRows(const std::vector<std::string>& names,
                              const std::vector<std::string>& asked) {
    std::vector<int> rows;
    // Entry 0 is a placeholder, so names with 4 entries hold rows 1 to 3. With no features the
    // count is 0 and neither loop runs.
    const int count = static_cast<int>(names.size()) - 1;
    if (asked.empty()) {
        for (int row = 1; row <= count; ++row) rows.push_back(row);
        return rows;
    }
    for (const std::string& wanted : asked) {
        int found = 0;
        // Stops at the first match, so of two features with the same name the lower row is taken.
        // Case and surrounding blanks do not matter.
        for (int row = 1; row <= count && found == 0; ++row) {
            if (equalsCaseless(trimmed(names[row]), trimmed(wanted))) found = row;
        }
        if (found == 0) {
            // The refusal lists the names the file does have, so the user can correct the spelling
            // without opening it.
            std::string known;
            for (int row = 1; row <= count; ++row) known += (row > 1 ? ", " : "") + names[row];
            throw UsageError("unknown feature " + quotedWord(wanted) + "; VELORIN5.DAT has " +
                             (known.empty() ? "none" : known));
        }
        // Asking for the same feature twice, even in different case, must not list its transits
        // twice.
        if (std::find(rows.begin(), rows.end(), found) == rows.end()) rows.push_back(found);
    }
    return rows;
}

}  // namespace

// Each step returns at once on failure, so nothing is written to `out` until the listing is
// complete. Help is answered before the time zone or any file is touched.
int runTransitsCommand(const std::vector<std::string_view>& args, const CommandContext& context) {
    Options options;
    try {
        options = parseOptions(args, context.now_s);
    } catch (const UsageError& error) {
        return reportUsageError(context.err, kCommand, error);
    }
    const ListRequest& list = options.list;
    if (list.help) {
        context.out << kUsage;
        return finishStandardOutput(context.out, context.err, kCommand);
    }
    // Declared at function level because the zone must stay in force until the list is formatted:
    // the writers work out local times and nights only then.
    std::optional<LocalZoneScope> zone;
    ListSpan span;
    if (const std::optional<UsageError> refusal = openList(list, context.now_s, zone, span)) {
        return reportUsageError(context.err, kCommand, *refusal);
    }

    ProgramState state;
    if (!readFeatureFiles(context, state)) return 1;

    TransitListing listing;
    // The count is a double from the data file. It is clamped before the conversion so that the
    // loop stays within the table; a fraction is cut off, so 12.7 gives 12.
    const int count = static_cast<int>(std::clamp(state.featureCount, 0.0, double(kTableRows)));
    // Fills index 0, so that a name's index equals its table row, which starts at 1.
    listing.names.push_back({});
    for (int row = 1; row <= count; ++row) {
        listing.names.push_back(cp437ToUtf8(state.featureTable.name[row]));
    }
    std::vector<int> rows;
    try {
        // Names can be checked only now, but a wrong one is reported in the same way as a bad
        // option.
        rows = selectedRows(listing.names, options.features);
    } catch (const UsageError& error) {
        return reportUsageError(context.err, kCommand, error);
    }
    listing.transits = featureTransits(state, rows, span.from_s, span.to_s, list.site);
    for (const int row : rows) {
        // Looked up by the name as the table stores it, not by the UTF-8 copy in the listing. A
        // feature without a track adds no entry, and a track that is found must have at least one
        // point for front and back.
        if (const FeatureTrack* track =
                findTrack(state.featureTracks, state.featureTable.name[row]))
            listing.tracks.push_back(
                {row, track->points.front().posixSeconds, track->points.back().posixSeconds});
    }
    listing.from_s = span.from_s;
    listing.to_s = span.to_s;
    listing.site = list.site;
    listing.limits = list.limits;
    listing.zone = list.zone;

    switch (list.format) {
        case ListFormat::Text:
            context.out << transitsText(listing);
            break;
        case ListFormat::Csv:
            context.out << transitsCsv(listing);
            break;
        case ListFormat::Ics:
            // The run's own present instant becomes the creation stamp, the same one that "now"
            // meant in the options.
            context.out << transitsIcs(listing, context.now_s);
            break;
    }
    // The exit status is decided here, after the writing, because output that could not be written
    // also counts as a failure.
    return finishStandardOutput(context.out, context.err, kCommand);
}

}  // namespace velorin
