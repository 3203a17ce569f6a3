/*
 * Turns instants and numbers into the texts the lists are built from. Whole POSIX seconds are
 * split into civil fields, by arithmetic for UT and by the C library for local time, and the text
 * functions print those fields without knowing their zone. localCivil, and nightOf which builds on
 * it, follow the time zone in force at the moment of the call, so a scope opened for --tz must
 * last until the text is made. Padding, rounding and the iCalendar pieces depend on no zone.
 */
#include "cli/ListingText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "observing/SiteText.h"
#include "text/Cp437.h"
#include "time/Instant.h"

namespace velorin::listing {

namespace {

constexpr long long kSecondsPerDay = 86400;

}  // namespace

long long floorDiv(long long a, long long b) {
    // C++ division cuts toward zero, so one is taken off when there is a remainder and the signs
    // differ: -1 / 86400 gives 0 and becomes -1, while -86400 / 86400 is exact and stays -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

Civil civilOfDay(long long days) {
    const UtcFields f = utcFieldsFromPosixSeconds(static_cast<double>(days * kSecondsPerDay));
    return {f.year, f.month, f.day, 0, 0, 0};
}

Civil utcCivil(long long posix) {
    const long long days = floorDiv(posix, kSecondsPerDay);
    // The floored day keeps the rest within 0 to 86399 before 1970 too: -1 is day -1 with rest
    // 86399, that is 23:59:59 on 1969-12-31.
    const long long rest = posix - days * kSecondsPerDay;
    Civil c = civilOfDay(days);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    c.second = static_cast<int>(rest % 60);
    return c;
}

LocalCivil localCivil(long long posix) {
    const std::time_t t = static_cast<std::time_t>(posix);
    std::tm fields{};
    // When the C library cannot convert the instant, UT with offset 0 is given, so the time and
    // the offset printed beside it still agree.
    if (localtime_r(&t, &fields) == nullptr) return {utcCivil(posix), 0};
    return {{fields.tm_year + 1900LL, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
             fields.tm_min, fields.tm_sec},
            fields.tm_gmtoff};
}

std::string dateText(const Civil& c) {
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02d", c.year, c.month, c.day);
    return text;
}

std::string minuteText(const Civil& c) {
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d", c.hour, c.minute);
    return dateText(c) + text;
}

std::string secondText(const Civil& c, char separator) {
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d:%02d:%02d", separator, c.hour, c.minute, c.second);
    return dateText(c) + text;
}

std::string offsetText(long offset_s) {
    const char sign = offset_s < 0 ? '-' : '+';
    // The remainder by 100 hours holds the hour field to two digits. -12600 gives magnitude 12600
    // and the text -03:30.
    const long magnitude = std::abs(offset_s) % (100 * 3600);
    char text[48];
    if (magnitude % 60 == 0) {
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, magnitude / 3600,
                      magnitude / 60 % 60);
    } else {  // local mean time of an old date
        // Seconds are written only when the offset has some: 3208 becomes +00:53:28.
        std::snprintf(text, sizeof text, "%c%02ld:%02ld:%02ld", sign, magnitude / 3600,
                      magnitude / 60 % 60, magnitude % 60);
    }
    return text;
}

std::string icsTime(long long posix) {
    const Civil c = utcCivil(posix);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld%02d%02dT%02d%02d%02dZ", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return text;
}

// `value` to `decimals` places, without a negative zero; `wrap` brings 360 back to 0.
std::string fixed(double value, int decimals, bool wrap) {
    const double scale = std::pow(10.0, decimals);
    // The rounded value as a whole number of units of the last place, written out directly:
    // the digits printf gives for the double nearest it, without printf's cost.
    const double units = std::round(value * scale);
    // Below 1e15 the units are exact in a double and fit a long long. Larger values, infinities,
    // NaN (whose comparison is false) and other numbers of decimals take the printf path at the
    // end.
    if (std::fabs(units) < 1e15 && decimals >= 0 && decimals <= 9) {
        auto whole = static_cast<long long>(units);
        const auto perTurn = static_cast<long long>(360 * scale);
        // The wrap is tested after rounding: 359.97 to one decimal is 3600 units, a full turn, and
        // prints as 0.0 instead of 360.0. At most one turn is taken off, and negative values are
        // not raised.
        if (wrap && whole >= perTurn) whole -= perTurn;
        const long long magnitude = whole < 0 ? -whole : whole;
        const auto unit = static_cast<long long>(scale);
        char text[48];
        char* end = text;
        // The sign comes from the rounded integer, so -0.04 to one decimal is zero units and gets
        // no minus.
        if (whole < 0) *end++ = '-';
        end = std::to_chars(end, text + 24, magnitude / unit).ptr;
        if (decimals > 0) {
            char fraction[16];
            const char* fractionEnd = std::to_chars(fraction, fraction + 16, magnitude % unit).ptr;
            *end++ = '.';
            // to_chars writes no leading zeros, so they are added here: 2.05 to two decimals is
            // 205 units with remainder 5, which without the zero would read 2.5.
            for (auto digits = fractionEnd - fraction; digits < decimals; ++digits) *end++ = '0';
            for (const char* c = fraction; c != fractionEnd; ++c) *end++ = *c;
        }
        return std::string(text, end);
    }
    double rounded = std::round(value * scale) / scale;
    if (wrap && rounded >= 360) rounded -= 360;
    // Negative zero compares equal to zero, and the assignment replaces it with the positive one.
    if (rounded == 0) rounded = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

std::size_t displayWidth(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the two bytes of
        // a degree sign take one column. Each code point counts as one column.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padRight(std::string text, std::size_t width) {
    const std::size_t shown = displayWidth(text);
    // Longer text is kept whole, not cut; the test also keeps the unsigned subtraction from
    // wrapping around.
    if (shown < width) text.append(width - shown, ' ');
    return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
    const std::size_t shown = displayWidth(text);
    return shown < width ? std::string(width - shown, ' ') + text : text;
}

std::string icsEscaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        // These characters have a meaning of their own in iCalendar text values. A line feed
        // becomes a backslash and an n, and carriage returns are dropped, so a CR LF pair gives
        // one break.
        if (c == '\\' || c == ';' || c == ',') {
            escaped += '\\';
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c != '\r') {
            escaped += c;
        }
    }
    return escaped;
}

// The day number (days since 1970-01-01) of the night an instant belongs to.
long long nightOf(long long posix) {
    const Civil local = localCivil(posix).civil;
    const long long day = daysFromCivil(local.year, local.month, local.day);
    // A night is named after its evening: 03:00 on 19 March belongs to the 18th, and 12:00 on the
    // 19th already opens the next night.
    return local.hour < 12 ? day - 1 : day;
}

std::string weekdayName(long long days) {
    const char* const kNames[] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                  "Monday",   "Tuesday", "Wednesday"};  // from 1970-01-01 on
    // The second remainder keeps the index in 0 to 6 for days before 1970: -1 % 7 is -1, which
    // becomes 6, Wednesday.
    return kNames[((days % 7) + 7) % 7];
}

std::string nightHeading(long long night) {
    return "\nNight of " + weekdayName(night) + ' ' + dateText(civilOfDay(night)) + '\n';
}

std::string listHeading(std::string_view title, double from_s, double to_s,
                        const std::optional<Site>& site, const ObservingLimits& limits,
                        std::string_view zone, std::string_view observableFirst) {
    // Both ends are cut down to the minute, not rounded: 12:21:59 shows as 12:21.
    const long long fromMinute = floorDiv(std::llround(std::floor(from_s)), 60) * 60;
    const long long toMinute = floorDiv(std::llround(std::floor(to_s)), 60) * 60;
    std::string out = std::string(title) + ", " + minuteText(utcCivil(fromMinute)) + " to " +
                      minuteText(utcCivil(toMinute)) + " UT\n";
    if (site) {
        out += "Site " + siteText(*site) + "; observable: " + std::string(observableFirst) +
               "Jupiter at least " + fixed(limits.minJupiterAltitude_deg, 1) + kDegreeSignUtf8 +
               " high, the Sun at most " + fixed(limits.maxSunAltitude_deg, 1) + kDegreeSignUtf8 +
               "\n";
    } else {
        out += "No site: --site LAT,LON[,HEIGHT_M] adds the altitudes of Jupiter and the Sun\n";
    }
    out += "Local times of " +
           (zone.empty() ? std::string("this computer's time zone") : std::string(zone)) +
           "; a night runs from local noon to noon\n";
    return out;
}

std::string icsCalendarHead(std::string_view command) {
    // The calendar object is left open here; the caller adds the events and the closing
    // END:VCALENDAR.
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//VELORIN//velorin " + std::string(command) +
           " " VELORIN_VERSION "//EN\r\nCALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\n";
}

std::string icsGeoLine(const Site& site) {
    const double longitude_deg =
        site.longitude_deg > 180 ? site.longitude_deg - 360 : site.longitude_deg;
    return "GEO:" + fixed(site.latitude_deg, 6) + ";" + fixed(longitude_deg, 6);
}

}  // namespace velorin::listing
