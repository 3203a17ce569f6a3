/*
 * Turns the text of single options into checked values and throws UsageError for a value it
 * refuses. readListOption picks the reader by the option's name and stores the result in a
 * ListRequest, one option per call. checkListRequest then judges a combination that is known only
 * when the whole line has been read. openList works on the filled request: it settles the time
 * zone, computes the span and returns a refusal as a value instead of throwing it.
 */
#include "cli/ListOptions.h"

#include <cmath>

#include "observing/SiteText.h"
#include "text/NumberFormat.h"
#include "text/Words.h"
#include "time/Instant.h"
#include "time/TimeText.h"
#include "time/TimeZone.h"

namespace velorin {

namespace {

constexpr double kSecondsPerDay = 86400;

}  // namespace

double readFromOption(std::string_view text, double now_s) {
    const std::string shape = "--from " + quotedWord(text);
    const TimeTextParse from = parseTimeText(text);
    if (from.shapeIsWrong) throw UsageError(shape + ": expected " + kTimeForms);
    if (!from.time) {
        throw UsageError(shape + ": there is no such date and time (" + from.whyNot + ")");
    }
    const double from_s = instantOf(*from.time, now_s);
    // Written as a negated >= so that a NaN is refused as well. Only the start is tested here; the
    // end also depends on --days, so openList tests it.
    if (!(from_s >= static_cast<double>(daysFromCivil(kListFirstYear, 1, 1)) * kSecondsPerDay)) {
        throw UsageError(shape + ": the list covers the years " + std::to_string(kListFirstYear) +
                         " to " + std::to_string(kListEndYear - 1));
    }
    return from_s;
}

int readDaysOption(std::string_view text) {
    const std::optional<double> value = parseNumber(text);
    // The range is tested before the cast, so the conversion to int cannot overflow. 2.5 differs
    // from its floor, 0 and 3661 are out of range, and a NaN is unequal even to its own floor.
    if (!value || *value != std::floor(*value) || *value < 1 || *value > kListMostDays) {
        throw UsageError("--days " + quotedWord(text) + ": expected a whole number of days, 1 to " +
                         std::to_string(kListMostDays));
    }
    return static_cast<int>(*value);
}

double readAltitudeOption(std::string_view option, std::string_view text) {
    const std::optional<double> value = parseNumber(text);
    // Both limits are allowed values. The option's name is a parameter because two options share
    // this reader and the message must name the one given.
    if (!value || *value < -90 || *value > 90) {
        throw UsageError(std::string(option) + " " + quotedWord(text) +
                         ": expected an altitude in degrees, -90 to 90");
    }
    return *value;
}

std::string readZoneOption(std::string_view text) {
    if (!isTimeZoneName(text)) {
        throw UsageError("--tz " + quotedWord(text) +
                         ": no such time zone; give one of the time zone database as "
                         "AREA/CITY, such as Europe/Berlin");
    }
    return std::string(text);
}

Site readSiteOption(std::string_view text) {
    const SiteParse site = parseSite(text);
    if (!site.site) throw UsageError("--site " + quotedWord(text) + ": " + site.error);
    return *site.site;
}

bool readListOption(std::string_view name, std::string_view value, double now_s,
                    ListRequest& request) {
    // A refused value throws before its assignment, so the request keeps what it had; an option
    // given twice leaves the later value. An unknown name changes nothing.
    if (name == "--help") {
        request.help = true;
    } else if (name == "--from") {
        request.from_s = readFromOption(value, now_s);
    } else if (name == "--days") {
        request.days = readDaysOption(value);
    } else if (name == "--site") {
        request.site = readSiteOption(value);
    } else if (name == "--format") {
        if (value == "text") {
            request.format = ListFormat::Text;
        } else if (value == "csv") {
            request.format = ListFormat::Csv;
        } else if (value == "ics") {
            request.format = ListFormat::Ics;
        } else {
            throw UsageError("--format " + quotedWord(value) + ": expected text, csv or ics");
        }
    } else if (name == "--min-altitude") {
        request.limits.minJupiterAltitude_deg = readAltitudeOption(name, value);
    } else if (name == "--max-sun-altitude") {
        request.limits.maxSunAltitude_deg = readAltitudeOption(name, value);
    } else if (name == "--tz") {
        request.zone = readZoneOption(value);
    } else {
        return false;
    }
    return true;
}

void checkListRequest(const CommandLine& line, const ListRequest& request) {
    // The command line is asked, not request.limits, because a limit's value does not tell whether
    // the user gave it. A request for help passes regardless.
    if ((line.has("--min-altitude") || line.has("--max-sun-altitude")) && !request.site &&
        !request.help) {
        throw UsageError("--min-altitude and --max-sun-altitude need --site");
    }
}

std::optional<UsageError> unusableTzRefusal() {
    const std::optional<std::string> tz = unusableTzVariable();
    if (!tz) return std::nullopt;
    return UsageError("TZ=" + quotedWord(*tz) +
                      " names no time zone, and local times would be UT: set TZ to one, or give "
                      "--tz AREA/CITY");
}

std::optional<UsageError> useListZone(const std::string& zone, bool utOnly,
                                      std::optional<LocalZoneScope>& scope) {
    // A zone from --tz is taken before TZ is looked at, so an unusable TZ does not matter then.
    // The caller owns the scope and has to keep it while local times are being written.
    if (!zone.empty()) {
        scope.emplace(zone);
        return std::nullopt;
    }
    if (utOnly) return std::nullopt;
    return unusableTzRefusal();
}

std::optional<UsageError> listEndRefusal(double to_s) {
    const double end_s = static_cast<double>(daysFromCivil(kListEndYear, 1, 1)) * kSecondsPerDay;
    // An end exactly at midnight on 1 January of kListEndYear is still accepted; one moment later
    // is refused.
    if (to_s <= end_s) return std::nullopt;
    return UsageError("the list must end before " + std::to_string(kListEndYear) + "-01-01");
}

std::optional<UsageError> openList(const ListRequest& request, double now_s,
                                   std::optional<LocalZoneScope>& scope, ListSpan& span) {
    const bool utOnly = request.format == ListFormat::Ics;  // the calendar holds UT alone
    // The zone comes first, and its refusal leaves the span untouched.
    if (std::optional<UsageError> refusal = useListZone(request.zone, utOnly, scope))
        return refusal;
    span.from_s = request.from_s.value_or(now_s);
    // Days are 86400 seconds each, so 7 days end 604800 seconds after the start, whatever the
    // local clock does in between. The span is filled in even when the next line refuses its end.
    span.to_s = span.from_s + request.days * kSecondsPerDay;
    return listEndRefusal(span.to_s);
}

}  // namespace velorin
