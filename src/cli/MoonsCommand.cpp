// The command line is read in full first: an unusable one is refused with one line and status 2.
// The moons need no data file.

#include "cli/MoonsCommand.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "cli/MoonFormats.h"
#include "cli/OptionWord.h"
#include "cli/UtcText.h"
#include "observing/SiteText.h"
#include "platform/NumberFormat.h"
#include "time/Instant.h"

namespace velorin {

namespace {

constexpr const char* kUsage =
    "Usage: velorin moons [--from 'YYYY-MM-DD[ HH:MM]'] [--days N]\n"
    "                     [--site LAT,LON[,HEIGHT_M]] [--moon NAME]...\n"
    "                     [--mutual] [--format text|csv|ics] [--min-altitude DEG]\n"
    "                     [--max-sun-altitude DEG]\n"
    "\n"
    "The contacts of Jupiter's moons Io (I), Europa (II), Ganymede (III) and Callisto (IV):\n"
    "transit ingress and egress (Tr.I, Tr.E) of the moon and of its shadow (Sh.I, Sh.E),\n"
    "disappearance and reappearance in eclipse (Ec.D, Ec.R) and occultation (Oc.D, Oc.R).\n"
    "\n"
    "  --from TIME            start, UT (default: now)\n"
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
    "\n"
    "Local times are those of the computer's time zone (TZ). Exit status: 0 done, 1 the list\n"
    "could not be written, 2 a bad command line.\n";

constexpr int kDefaultDays = 7;
constexpr int kMostDays = 3660;
constexpr double kSecondsPerDay = 86400;
constexpr int kFirstYear = 1000;
constexpr int kEndYear = 3000;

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
    MoonSelection moons = {false, false, false, false};
    bool moonGiven = false;
    bool mutual = false;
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
    std::string spaced(text);
    if (spaced.size() == 16 && spaced[10] == 'T') spaced[10] = ' ';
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

int parseMoon(std::string_view text) {
    std::string lower;
    for (const char c : text) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    const char* const kNames[] = {"io", "europa", "ganymede", "callisto"};
    const char* const kNumerals[] = {"i", "ii", "iii", "iv"};
    for (int moon = 0; moon < kMoonCount; ++moon) {
        if (lower == kNames[moon] || lower == kNumerals[moon]) return moon;
    }
    throw UsageError("--moon " + quotedArg(text) +
                     ": expected Io, Europa, Ganymede, Callisto or I, II, III, IV");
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
        const std::string name(word.name);
        if (name == "--help" || name == "-h" || name == "--mutual") {
            if (word.inlineValue) throw UsageError(name + " takes no value");
            if (name == "--mutual") {
                if (options.mutual) throw UsageError("--mutual is given twice");
                options.mutual = true;
            } else {
                options.help = true;
            }
            continue;
        }
        const char* const kKnown[] = {"--from",   "--days",         "--site",
                                      "--moon",   "--format",       "--min-altitude",
                                      "--max-sun-altitude"};
        if (std::find(std::begin(kKnown), std::end(kKnown), name) == std::end(kKnown)) {
            throw UsageError(word.name.starts_with("-") ? "unknown option " + quotedArg(args[i])
                                                        : "unexpected argument " + quotedArg(args[i]));
        }
        if (name != "--moon") {
            if (std::find(given.begin(), given.end(), name) != given.end()) {
                throw UsageError(name + " is given twice");
            }
            given.push_back(name);
        }
        std::string_view value;
        if (word.inlineValue) {
            value = *word.inlineValue;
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
        } else if (name == "--moon") {
            options.moons[parseMoon(value)] = true;
            options.moonGiven = true;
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
    if (!options.moonGiven) options.moons = kAllMoons;
    return options;
}

}  // namespace

int runMoonsCommand(const std::vector<std::string_view>& args, const CommandContext& context) {
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& error) {
        context.err << "velorin moons: " << error.what() << '\n';
        return 2;
    }
    if (options.help) {
        context.out << kUsage;
        return 0;
    }
    const double from_s = options.from_s.value_or(context.now_s);
    const double to_s = from_s + options.days * kSecondsPerDay;
    const double end_s = static_cast<double>(daysFromCivil(kEndYear, 1, 1)) * kSecondsPerDay;
    if (!(to_s <= end_s)) {
        context.err << "velorin moons: the list must end before " << kEndYear << "-01-01\n";
        return 2;
    }
    const MoonListing listing =
        moonListing(from_s, to_s, options.moons, options.site, options.limits, options.mutual);
    switch (options.format) {
        case Format::Text:
            context.out << moonsText(listing);
            break;
        case Format::Csv:
            context.out << moonsCsv(listing);
            break;
        case Format::Ics:
            context.out << moonsIcs(listing, context.now_s);
            break;
    }
    context.out.flush();
    return context.out ? 0 : 1;
}

int runMoonsCommand(const std::vector<std::string_view>& args) {
    const double now_s =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return runMoonsCommand(args, {".", std::cout, std::cerr, now_s});
}

}  // namespace velorin
