// The command line is read in full first: an unusable one is refused with one line and status 2.
// The moons need no data file.

#include "cli/MoonsCommand.h"

#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "cli/ListOptions.h"
#include "cli/MoonFormats.h"
#include "text/Words.h"
#include "time/Instant.h"
#include "time/TimeZone.h"

namespace velorin {

namespace {

constexpr const char* kUsage =
    "Usage: velorin moons [--from TIME] [--days N] [--site LAT,LON[,HEIGHT_M]]\n"
    "                     [--moon NAME]... [--mutual] [--format text|csv|ics] [--tz AREA/CITY]\n"
    "                     [--min-altitude DEG] [--max-sun-altitude DEG]\n"
    "\n"
    "The contacts of Jupiter's moons Io (I), Europa (II), Ganymede (III) and Callisto (IV):\n"
    "transit ingress and egress (Tr.I, Tr.E) of the moon and of its shadow (Sh.I, Sh.E),\n"
    "disappearance and reappearance in eclipse (Ec.D, Ec.R) and occultation (Oc.D, Oc.R).\n"
    "\n"
    "  --from TIME            start, UT unless it names a zone (default: now)\n"
    "  --days N               length of the list in days, 1 to 3660 (default 7)\n"
    "  --site LAT,LON[,H]     observer's latitude and longitude in degrees, north and east\n"
    "                         positive, and height in metres: adds the altitudes of Jupiter and\n"
    "                         the Sun and whether the contact is observable\n"
    "  --moon NAME            only this moon: Io, Europa, Ganymede, Callisto or I to IV (again\n"
    "                         for more); default: all four\n"
    "  --mutual               also the mutual events: one moon occulting (2O1: Europa occults\n"
    "                         Io) or eclipsing (2E1) another, their beginning (.B), maximum\n"
    "                         (.M, with the light lost) and end (.E)\n"
    "  --format FORMAT        text (default), csv or ics (iCalendar; with --site only the\n"
    "                         observable events)\n"
    "  --min-altitude DEG     lowest altitude of Jupiter that is observable (default 15)\n"
    "  --max-sun-altitude DEG highest altitude of the Sun that is observable (default -6)\n"
    "  --tz AREA/CITY         the time zone of the local times and the nights, such as\n"
    "                         Europe/Berlin (default: the computer's, TZ)\n"
    "\n"
    "TIME is YYYY-MM-DD, 'YYYY-MM-DD HH:MM[:SS]' (a T may stand for the space), optionally\n"
    "followed by Z or an offset from UT +HH:MM or -HH:MM, or now.\n"
    "\n"
    "Exit status: 0 done, 1 the list could not be written, 2 a bad command line.\n";

constexpr const char* kCommand = "velorin moons";

// What the command line asks for. The options that readListOption understands go into list, and
// only the choice of moons and the mutual flag are kept here. moons starts with nothing selected
// because each --moon switches one on, and moonGiven tells "none named" apart from a selection.
struct Options {
    ListRequest list;
    MoonSelection moons = {false, false, false, false};
    bool moonGiven = false;
    bool mutual = false;
};

// Returns the index of the moon, 0 for Io to 3 for Callisto, which is also its place in
// MoonSelection. The two arrays must keep the same order, as one index stands for a name and its
// numeral: "europa" and "ii" both give 1. A word that matches neither throws UsageError, so the
// caller gets no invalid index.
int parseMoon(std::string_view text) {
    const char* const kNames[] = {"Io", "Europa", "Ganymede", "Callisto"};
    const char* const kNumerals[] = {"I", "II", "III", "IV"};
    for (int moon = 0; moon < kMoonCount; ++moon) {
        if (equalsCaseless(text, kNames[moon]) || equalsCaseless(text, kNumerals[moon]))
            return moon;
    }
    throw UsageError("--moon " + quotedWord(text) +
                     ": expected Io, Europa, Ganymede, Callisto or I, II, III, IV");
}

// A name added here also needs a branch in parseOptions or in readListOption; one that neither
// knows would be accepted on the command line and then have no effect.
constexpr OptionRule kOptions[] = {
    {"--help", false, false, "-h"}, {"--from", true}, {"--days", true},   {"--site", true},
    {"--moon", true, true},         {"--mutual"},     {"--format", true}, {"--min-altitude", true},
    {"--max-sun-altitude", true},   {"--tz", true},
};

Options parseOptions(const std::vector<std::string_view>& args, double now_s) {
    const CommandLine line = readCommandLine(args, kOptions);
    Options options;
    for (const GivenOption& given : line.options) {
        const std::string_view name = given.rule->name;
        // The list options are tried first, so only a name that readListOption declines reaches
        // the branches below.
        if (readListOption(name, given.value, now_s, options.list)) continue;
        if (name == "--moon") {
            // Naming a moon twice sets the same flag again: "--moon II --moon io" gives {true,
            // true, false, false} in either order.
            options.moons[parseMoon(given.value)] = true;
            options.moonGiven = true;
        } else if (name == "--mutual") {
            options.mutual = true;
        }
    }
    // The request is checked once all options are in, so their order on the command line does not
    // matter.
    checkListRequest(line, options.list);
    if (!options.moonGiven) options.moons = kAllMoons;
    return options;
}

}  // namespace

// Runs in stages that each can end the command: parse, help, open the zone and span, then compute
// the listing and print it in one format. The output stream is untouched until the command line
// has been accepted.
int runMoonsCommand(const std::vector<std::string_view>& args, const CommandContext& context) {
    Options options;
    try {
        options = parseOptions(args, context.now_s);
    } catch (const UsageError& error) {
        return reportUsageError(context.err, kCommand, error);
    }
    const ListRequest& list = options.list;
    // Help returns before a zone is opened or a contact is computed.
    if (list.help) {
        context.out << kUsage;
        return finishStandardOutput(context.out, context.err, kCommand);
    }
    // Declared out here so that it lasts until the function returns: the formatters below write
    // local times in the zone it holds.
    std::optional<LocalZoneScope> zone;
    ListSpan span;
    if (const std::optional<UsageError> refusal = openList(list, context.now_s, zone, span)) {
        return reportUsageError(context.err, kCommand, *refusal);
    }
    MoonListing listing =
        moonListing(span.from_s, span.to_s, options.moons, list.site, list.limits, options.mutual);
    // moonListing takes no zone, so the name is added before formatting; it stays empty when the
    // computer's own zone applies.
    listing.zone = list.zone;
    switch (list.format) {
        case ListFormat::Text:
            context.out << moonsText(listing);
            break;
        case ListFormat::Csv:
            context.out << moonsCsv(listing);
            break;
        case ListFormat::Ics:
            // The calendar's creation stamp is the same now_s that the options were read with, so
            // one run has a single "now".
            context.out << moonsIcs(listing, context.now_s);
            break;
    }
    return finishStandardOutput(context.out, context.err, kCommand);
}

}  // namespace velorin
