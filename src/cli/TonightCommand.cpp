// The night runs from local noon of the date to the next local noon, the evening's date naming
// it as in the transit list; the Great Red Spot is the first feature of VELORIN5.DAT (at its
// tracked longitude when tracks.csv has rows for it).

#include "cli/TonightCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

#include "cli/CommandLine.h"
#include "cli/FeatureFiles.h"
#include "cli/ListOptions.h"
#include "cli/ListingText.h"
#include "cli/TransitFormats.h"
#include "observing/MoonEvents.h"
#include "observing/NightSky.h"
#include "observing/SiteText.h"
#include "observing/Transits.h"
#include "state/ProgramState.h"
#include "text/Cp437.h"
#include "text/Words.h"
#include "time/Instant.h"
#include "time/TimeText.h"
#include "time/TimeZone.h"

namespace velorin {

using namespace listing;

namespace {

constexpr const char* kUsage =
    "Usage: velorin tonight --site LAT,LON[,HEIGHT_M] [--date YYYY-MM-DD]\n"
    "                       [--tz AREA/CITY] [--format text|ics]\n"
    "\n"
    "The coming night at the site, from local noon to noon: when the Sun is 6 and 12 degrees\n"
    "below the horizon, when Jupiter rises, crosses the meridian and sets, when it is at least\n"
    "15 degrees high with the Sun at most -6 degrees, and in that time every transit of the\n"
    "Great Red Spot (the first feature of VELORIN5.DAT) and every event of Jupiter's moons.\n"
    "\n"
    "  --site LAT,LON[,H]     observer's latitude and longitude in degrees, north and east\n"
    "                         positive, and height in metres (needed)\n"
    "  --date YYYY-MM-DD      the local date of the evening, or now (default: today)\n"
    "  --tz AREA/CITY         the time zone of the site's local times and night, such as\n"
    "                         Europe/Berlin (default: the computer's, TZ)\n"
    "  --format FORMAT        text (default) or ics (iCalendar)\n"
    "\n"
    "Exit status: 0 done, 1 a data file could not be used or the output not written, 2 a bad\n"
    "command line.\n";

// A transit of the spot at 22:00 becomes a calendar entry from 21:10 to 22:50.
constexpr long long kEventHalfLength_s = 50 * 60;
// A moon event at 22:00 becomes an entry from 21:55 to 22:05.
constexpr long long kContactHalfLength_s = 5 * 60;

constexpr const char* kCommand = "velorin tonight";

// site may be empty only together with help; parseOptions refuses any other command line without
// it, and runTonightCommand relies on that when it dereferences the site.
struct Options {
    bool help = false;
    std::optional<Site> site;
    std::optional<Civil> date;  // nothing: today
    bool ics = false;
    std::string zone;  // of --tz; empty: the computer's
};

// --date: a date of the time grammar alone, or now (today, in the zone of the night).
std::optional<Civil> parseDate(std::string_view text) {
    const std::string shape = "--date " + quotedWord(text);
    const TimeTextParse date = parseTimeText(text);
    // "now" gives no date here because today's date depends on the zone, which is opened only
    // after the whole command line has been read.
    if (date.time && date.time->now) return std::nullopt;
    // The time grammar also accepts a clock time or a zone after the date, so the length is tested
    // too: "2026-05-03" has the ten characters allowed, while "2026-05-03Z" has eleven and is
    // refused.
    if (date.shapeIsWrong || text.size() != std::string_view("YYYY-MM-DD").size()) {
        throw UsageError(shape + ": expected a date YYYY-MM-DD or now");
    }
    if (!date.time) throw UsageError(shape + ": there is no such date (" + date.whyNot + ")");
    const CivilTime& c = date.time->civil;
    // The night runs on into the next day, so the night of 31 December in the last year allowed
    // still ends within kListEndYear - 1.
    if (c.year < kListFirstYear || c.year > kListEndYear - 2) {
        throw UsageError(shape + ": the night must be in the years " +
                         std::to_string(kListFirstYear) + " to " +
                         std::to_string(kListEndYear - 2));
    }
    // Only the date matters to the caller; localNoon sets the hour itself.
    return Civil{c.year, c.month, c.day, 0, 0, 0};
}

constexpr OptionRule kOptions[] = {
    {"--help", false, false, "-h"},
    {"--site", true},
    {"--date", true},
    {"--tz", true},
    {"--format", true},
};

// Turns the words into Options and throws UsageError at the first value it cannot use. Whether a
// site is present is tested after the loop, so that it may stand anywhere on the line and --help
// works without one.
Options parseOptions(const std::vector<std::string_view>& args) {
    const CommandLine line = readCommandLine(args, kOptions);
    Options options;
    for (const GivenOption& given : line.options) {
        const std::string_view name = given.rule->name;
        const std::string_view value = given.value;
        if (name == "--help") {
            options.help = true;
        } else if (name == "--site") {
            options.site = readSiteOption(value);
        } else if (name == "--date") {
            options.date = parseDate(value);
        } else if (name == "--tz") {
            // What remains after this branch is taken to be --format. A new rule in kOptions needs
            // its own branch above the next one, or its value would be read as a format.
            options.zone = readZoneOption(value);
        } else if (value == "text" || value == "ics") {
            options.ics = value == "ics";
        } else {
            throw UsageError("--format " + quotedWord(value) + ": expected text or ics");
        }
    }
    if (!options.site && !options.help) throw UsageError("--site LAT,LON[,HEIGHT_M] is needed");
    return options;
}

// The UTC instant of local noon on a date, in the host's time zone.
double localNoon(const Civil& date) {
    // mktime reads these fields in the C library's current zone, so the zone of --tz must be in
    // force before this is called. It also carries surplus days over: day 32 of May becomes 1
    // June, which lets the caller ask for date.day + 1 without looking at the length of the month.
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0.
    fields.tm_year = static_cast<int>(date.year - 1900);
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = 12;
    // -1 leaves it to the C library to find out whether summer time applies on that date.
    fields.tm_isdst = -1;
    return static_cast<double>(std::mktime(&fields));
}

std::string clock(double utc_s) {
    // The instant is rounded to the minute before it is split into fields, so that a carry reaches
    // the hour: 21:59:40 shows as 22:00. Cutting the seconds off would give 21:59, and rounding
    // the minute alone could give 60. The offset is the one in force at that instant, so times on
    // both sides of a clock change are right.
    const Civil c = localCivil(std::llround(utc_s / 60) * 60).civil;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", c.hour, c.minute);
    return text;
}

std::string utClock(double utc_s) {
    // Rounded in the same way as clock, so the local and the UT column of a row turn over at the
    // same second.
    const Civil c = utcCivil(std::llround(utc_s / 60) * 60);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", c.hour, c.minute);
    return text;
}

// Not every night has each of these moments, for example at high latitudes in summer, when the Sun
// may not sink far enough; the dashes keep the width of a time.
std::string optionalClock(const std::optional<double>& t) { return t ? clock(*t) : "--:--"; }

const char* eventName(MoonEventKind kind) {
    // With no default label, a compiler can warn when a kind is added to MoonEventKind without a
    // text here.
    switch (kind) {
        case MoonEventKind::TransitIngress:
            return "transit begins";
        case MoonEventKind::TransitEgress:
            return "transit ends";
        case MoonEventKind::ShadowIngress:
            return "shadow transit begins";
        case MoonEventKind::ShadowEgress:
            return "shadow transit ends";
        case MoonEventKind::EclipseDisappearance:
            return "disappears in eclipse";
        case MoonEventKind::EclipseReappearance:
            return "reappears from eclipse";
        case MoonEventKind::OccultationDisappearance:
            return "disappears behind Jupiter";
        case MoonEventKind::OccultationReappearance:
            return "reappears from behind Jupiter";
    }
    return "";
}

// One line of the night's programme, whatever its source. Spot transits and moon events are
// brought into this form so that they can be sorted together and printed by the same code;
// halfLength_s is used by the calendar alone.
struct NightItem {
    double utc_s = 0;
    SiteAltitudes altitudes;
    std::string text;
    long long halfLength_s = 0;
};

}  // namespace

// Settles the night, collects what happens while Jupiter is observable into one sorted list, and
// writes that list as a calendar or as text. The zone has to be opened before the date is chosen,
// and the sky computed before the events, which are filtered by its observable spans.
int runTonightCommand(const std::vector<std::string_view>& args, const CommandContext& context) {
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& error) {
        return reportUsageError(context.err, kCommand, error);
    }
    if (options.help) {
        context.out << kUsage;
        return finishStandardOutput(context.out, context.err, kCommand);
    }
    // The night runs from local noon to noon, so even the calendar needs the zone.
    std::optional<LocalZoneScope> zone;
    if (const std::optional<UsageError> refusal = useListZone(options.zone, false, zone)) {
        return reportUsageError(context.err, kCommand, *refusal);
    }
    // Without --date the night is that of the local calendar date: at 01:30 on the 4th it is the
    // one that begins on the evening of the 4th.
    const Civil date = options.date.value_or(localCivil(std::llround(context.now_s)).civil);
    const double from_s = localNoon(date);
    // Noon is worked out afresh for the next date instead of adding 86400 seconds, because a night
    // in which the clocks change lasts 23 or 25 hours.
    const double to_s = localNoon({date.year, date.month, date.day + 1, 0, 0, 0});

    ProgramState state;
    if (!readFeatureFiles(context, state)) return 1;

    const Site& site = *options.site;
    // Left at the default limits, as this command has no options for them. The text output below
    // spells out 15 and -6 degrees literally, so a change of these defaults must be made there
    // too.
    const ObservingLimits limits;
    const NightSky sky = nightSky(site, from_s, to_s, limits);
    // Both ends of a span count as inside. With no observable span nothing passes, and the list
    // stays empty.
    const auto inWindow = [&](double t) {
        return std::any_of(sky.observable.begin(), sky.observable.end(),
                           [t](const auto& span) { return t >= span.first && t <= span.second; });
    };
    std::vector<NightItem> items;
    // Row 1 of the table is the first feature; a data file without features simply leaves the spot
    // out.
    if (state.featureCount >= 1) {
        const std::string name = cp437ToUtf8(state.featureTable.name[1]);
        for (const Transit& t : featureTransits(state, {1}, from_s, to_s, site)) {
            if (!inWindow(t.utcPosixSeconds)) continue;
            // The altitudes can be dereferenced because a site was passed to featureTransits.
            items.push_back({t.utcPosixSeconds, *t.altitudes,
                             name + " crosses the central meridian (System II " +
                                 fixed(t.longitude_deg, 1, true) + kDegreeSignUtf8 + ")",
                             kEventHalfLength_s});
        }
    }
    for (const MoonEvent& e : moonEvents(from_s, to_s)) {
        // Events that cannot be seen, whatever the sky is like, are dropped along with those
        // outside the observable spans.
        if (!e.seen || !inWindow(e.utcPosixSeconds)) continue;
        items.push_back({e.utcPosixSeconds, siteAltitudes(e.utcPosixSeconds, site),
                         std::string(moonName(e.moon)) + " " + eventName(e.kind) + " (" +
                             moonNumeral(e.moon) + " " + moonEventCode(e.kind) + ")",
                         kContactHalfLength_s});
    }
    // A stable sort keeps the order of insertion for equal instants, so a spot transit comes
    // before a moon event at the same moment and the output is the same on every run.
    std::stable_sort(items.begin(), items.end(),
                     [](const NightItem& a, const NightItem& b) { return a.utc_s < b.utc_s; });

    std::string out;
    if (options.ics) {
        // Each content line goes through foldedIcsLine as a whole, property name included, because
        // the length limit of iCalendar applies to the complete line.
        const auto add = [&out](std::string_view line) { out += foldedIcsLine(line); };
        out += icsCalendarHead("tonight");
        // Rounded down, so that the stamp does not lie in the future: 12.7 seconds gives 12, where
        // rounding to the nearest would give 13.
        const std::string stamp = icsTime(std::llround(std::floor(context.now_s)));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const NightItem& item = items[i];
            const long long t = std::llround(item.utc_s);
            add("BEGIN:VEVENT");
            // Two events in the same second would share the time part, so the position in the list
            // is added to keep the identifiers within one calendar apart.
            add("UID:" + icsTime(t) + "-" + std::to_string(i + 1) + "@tonight.velorin");
            add("DTSTAMP:" + stamp);
            add("DTSTART:" + icsTime(t - item.halfLength_s));
            add("DTEND:" + icsTime(t + item.halfLength_s));
            // Free text is escaped before folding, as commas and semicolons have a meaning of
            // their own in iCalendar.
            add("SUMMARY:" + icsEscaped(item.text));
            add("DESCRIPTION:" +
                icsEscaped(item.text + " at " + utClock(item.utc_s) + " UT, Jupiter " +
                           fixed(item.altitudes.jupiter_deg, 1) + kDegreeSignUtf8 +
                           " high, the Sun at " + fixed(item.altitudes.sun_deg, 1) +
                           kDegreeSignUtf8 + "."));
            add(icsGeoLine(site));
            add("TRANSP:TRANSPARENT");
            add("END:VEVENT");
        }
        add("END:VCALENDAR");
        context.out << out;
        return finishStandardOutput(context.out, context.err, kCommand);
    }

    const long long night = daysFromCivil(date.year, date.month, date.day);
    out += "The night of " + weekdayName(night) + ' ' + dateText(date) + " at " + siteText(site) +
           "\n";
    // The middle between the two noons stands for midnight. The single offset is only a guide when
    // the clocks change during the night; the times in the list each use their own.
    out += "Local times of " + (options.zone.empty() ? "this computer's time zone" : options.zone) +
           " (UT" + offsetText(localCivil(std::llround((from_s + to_s) / 2)).offset_s) +
           " at midnight)\n";
    const std::string degree = kDegreeSignUtf8;
    out += "Sun at -6" + degree + ": " + optionalClock(sky.sunDown6_s) + " and " +
           optionalClock(sky.sunUp6_s) + "; at -12" + degree + ": " +
           optionalClock(sky.sunDown12_s) + " and " + optionalClock(sky.sunUp12_s) + "\n";
    out += "Jupiter rises " + optionalClock(sky.jupiterRise_s) + ", crosses the meridian " +
           optionalClock(sky.jupiterMeridian_s);
    // The altitude can be given only when Jupiter crosses the meridian within the night.
    if (sky.jupiterMeridian_s) {
        out += " (" + fixed(siteAltitudes(*sky.jupiterMeridian_s, site).jupiter_deg, 1) +
               kDegreeSignUtf8 + " high)";
    }
    out += ", sets " + optionalClock(sky.jupiterSet_s) + "\n";
    out += "Jupiter at least 15" + degree + " high with the Sun at most -6" + degree + ": ";
    // Jupiter may drop out of the limits and come back in one night, low in the evening and again
    // before dawn, so there can be more than one span.
    if (sky.observable.empty()) {
        out += "never this night\n";
    } else {
        for (std::size_t i = 0; i < sky.observable.size(); ++i) {
            if (i > 0) out += ", ";
            out += clock(sky.observable[i].first) + " to " + clock(sky.observable[i].second);
        }
        out += "\n";
    }
    if (items.empty()) {
        // With no observable span the line above has already said "never this night", so nothing
        // is added.
        out += sky.observable.empty()
                   ? ""
                   : "\nNo transit of the spot and no event of the moons then.\n";
    } else {
        // The heading is set by hand to the widths of the rows: 5 characters for each clock time,
        // 7 for Jupiter and 5 for the Sun, with two spaces between them.
        out += "\n  Local  UT     Jupiter    Sun  Event\n";
        for (const NightItem& item : items) {
            out += "  " + clock(item.utc_s) + "  " + utClock(item.utc_s) + "  " +
                   padLeft(fixed(item.altitudes.jupiter_deg, 1), 7) + "  " +
                   padLeft(fixed(item.altitudes.sun_deg, 1), 5) + "  " + item.text + "\n";
        }
    }
    context.out << out;
    return finishStandardOutput(context.out, context.err, kCommand);
}

}  // namespace velorin
