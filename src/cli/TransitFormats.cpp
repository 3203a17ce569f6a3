#include "cli/TransitFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "observing/SiteText.h"
#include "text/Cp437.h"
#include "time/Instant.h"

namespace velorin {

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr long long kEventHalfLength_s = 50 * 60;
constexpr std::size_t kMostIcsOctets = 75;

struct Civil {
    long long year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct LocalCivil {
    Civil civil;
    long offset_s = 0;  // east of UT
};

long long floorDiv(long long a, long long b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

Civil civilOfDay(long long days) {
    const UtcFields f = utcFieldsFromPosixSeconds(static_cast<double>(days * kSecondsPerDay));
    return {f.year, f.month, f.day, 0, 0, 0};
}

Civil utcCivil(long long posix) {
    const long long days = floorDiv(posix, kSecondsPerDay);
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
    const long magnitude = std::abs(offset_s) % (100 * 3600);
    char text[48];
    if (magnitude % 60 == 0) {
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", sign, magnitude / 3600,
                      magnitude / 60 % 60);
    } else {  // local mean time of an old date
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
std::string fixed(double value, int decimals, bool wrap = false) {
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    if (wrap && rounded >= 360) rounded -= 360;
    if (rounded == 0) rounded = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, rounded);
    return text;
}

std::size_t displayWidth(std::string_view utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padRight(std::string text, std::size_t width) {
    const std::size_t shown = displayWidth(text);
    if (shown < width) text.append(width - shown, ' ');
    return text;
}

std::string padLeft(const std::string& text, std::size_t width) {
    const std::size_t shown = displayWidth(text);
    return shown < width ? std::string(width - shown, ' ') + text : text;
}

std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string icsEscaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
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

// A UID part made of the feature's ASCII letters and digits.
std::string uidName(std::string_view name) {
    std::string part;
    for (const char c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        part += plain ? c : '_';
    }
    return part.empty() ? "feature" : part;
}

const std::string& nameOf(const TransitListing& listing, int row) {
    static const std::string kNone;
    return row >= 0 && static_cast<std::size_t>(row) < listing.names.size() ? listing.names[row]
                                                                            : kNone;
}

const char* const kWeekdays[] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                 "Monday",   "Tuesday", "Wednesday"};  // from 1970-01-01 on

// The day number (days since 1970-01-01) of the night an instant belongs to.
long long nightOf(long long posix) {
    const Civil local = localCivil(posix).civil;
    const long long day = daysFromCivil(local.year, local.month, local.day);
    return local.hour < 12 ? day - 1 : day;
}

}  // namespace

std::string transitsCsv(const TransitListing& listing) {
    std::string out = "feature,utc,local,cm2_deg,jupiter_alt_deg,sun_alt_deg,observable\n";
    for (const Transit& transit : listing.transits) {
        const long long posix = std::llround(transit.utcPosixSeconds);
        const LocalCivil local = localCivil(posix);
        out += csvField(nameOf(listing, transit.row));
        out += ',' + secondText(utcCivil(posix), 'T') + 'Z';
        out += ',' + secondText(local.civil, 'T') + offsetText(local.offset_s);
        out += ',' + fixed(transit.longitude_deg, 3, true);
        if (transit.altitudes) {
            out += ',' + fixed(transit.altitudes->jupiter_deg, 1);
            out += ',' + fixed(transit.altitudes->sun_deg, 1);
            out += isObservable(*transit.altitudes, listing.limits) ? ",yes" : ",no";
        } else {
            out += ",,,";
        }
        out += '\n';
    }
    return out;
}

std::string transitsText(const TransitListing& listing) {
    const long long fromMinute = floorDiv(std::llround(std::floor(listing.from_s)), 60) * 60;
    const long long toMinute = floorDiv(std::llround(std::floor(listing.to_s)), 60) * 60;
    std::string out = "Central meridian transits (System II), " + minuteText(utcCivil(fromMinute)) +
                      " to " + minuteText(utcCivil(toMinute)) + " UT\n";
    if (listing.site) {
        out += "Site " + siteText(*listing.site) + "; observable: Jupiter at least " +
               fixed(listing.limits.minJupiterAltitude_deg, 1) + kDegreeSignUtf8 +
               " high, the Sun at most " + fixed(listing.limits.maxSunAltitude_deg, 1) +
               kDegreeSignUtf8 + "\n";
    } else {
        out += "No site: --site LAT,LON[,HEIGHT_M] adds the altitudes of Jupiter and the Sun\n";
    }
    out += "Local times of " + (listing.zone.empty() ? "this computer's time zone" : listing.zone) +
           "; a night runs from local noon to noon\n";
    if (listing.transits.empty()) return out + "\nNo transits.\n";

    std::size_t nameWidth = displayWidth("Feature");
    for (const Transit& transit : listing.transits) {
        nameWidth = std::max(nameWidth, displayWidth(nameOf(listing, transit.row)));
    }
    const bool withSite = listing.site.has_value();
    std::string columns = "  " + padRight("Feature", nameWidth) + "  " + padRight("UT", 16) + "  " +
                          padRight("Local", 23) + "  CM II";
    if (withSite) columns += "  Jupiter    Sun  Observable";
    columns += '\n';

    long long night = 0;
    bool first = true;
    for (const Transit& transit : listing.transits) {
        const long long minute = floorDiv(std::llround(transit.utcPosixSeconds) + 30, 60) * 60;
        const long long thisNight = nightOf(minute);
        if (first || thisNight != night) {
            night = thisNight;
            const long long weekday = ((night % 7) + 7) % 7;
            out += "\nNight of " + std::string(kWeekdays[weekday]) + ' ' +
                   dateText(civilOfDay(night)) + '\n' + columns;
            first = false;
        }
        const LocalCivil local = localCivil(minute);
        std::string row = "  " + padRight(nameOf(listing, transit.row), nameWidth) + "  " +
                          minuteText(utcCivil(minute)) + "  " + minuteText(local.civil) + ' ' +
                          padRight(offsetText(local.offset_s), 6) + "  " +
                          padLeft(fixed(transit.longitude_deg, 1, true), 5);
        if (transit.altitudes) {
            row += "  " + padLeft(fixed(transit.altitudes->jupiter_deg, 1), 7) + "  " +
                   padLeft(fixed(transit.altitudes->sun_deg, 1), 5) + "  " +
                   (isObservable(*transit.altitudes, listing.limits) ? "yes" : "no");
        }
        out += row + '\n';
    }
    return out;
}

std::string foldedIcsLine(std::string_view line) {
    std::string out;
    std::size_t limit = kMostIcsOctets;
    while (line.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        limit = kMostIcsOctets - 1;  // after the leading space
    }
    out.append(line);
    return out + "\r\n";
}

std::string transitsIcs(const TransitListing& listing, double stamp_s) {
    std::string out;
    const auto add = [&out](std::string_view line) { out += foldedIcsLine(line); };
    add("BEGIN:VCALENDAR");
    add("VERSION:2.0");
    add("PRODID:-//VELORIN//velorin transits " VELORIN_VERSION "//EN");
    add("CALSCALE:GREGORIAN");
    add("METHOD:PUBLISH");
    const std::string stamp = icsTime(std::llround(std::floor(stamp_s)));
    for (const Transit& transit : listing.transits) {
        if (transit.altitudes && !isObservable(*transit.altitudes, listing.limits)) continue;
        const long long posix = std::llround(transit.utcPosixSeconds);
        const std::string& name = nameOf(listing, transit.row);
        const Civil ut = utcCivil(posix);
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", ut.hour, ut.minute, ut.second);
        std::string description = name + " crosses the central meridian at " + time +
                                  " UT, System II longitude " +
                                  fixed(transit.longitude_deg, 3, true) + kDegreeSignUtf8 + ".";
        if (transit.altitudes) {
            description += " Jupiter " + fixed(transit.altitudes->jupiter_deg, 1) +
                           kDegreeSignUtf8 + " high, the Sun at " +
                           fixed(transit.altitudes->sun_deg, 1) + kDegreeSignUtf8 + ".";
        }
        add("BEGIN:VEVENT");
        add("UID:" + icsTime(posix) + "-" + uidName(name) + "@transits.velorin");
        add("DTSTAMP:" + stamp);
        add("DTSTART:" + icsTime(posix - kEventHalfLength_s));
        add("DTEND:" + icsTime(posix + kEventHalfLength_s));
        add("SUMMARY:" + icsEscaped(name + " transit"));
        add("DESCRIPTION:" + icsEscaped(description));
        if (listing.site) {
            add("GEO:" + fixed(listing.site->latitude_deg, 6) + ";" +
                fixed(listing.site->longitude_deg > 180 ? listing.site->longitude_deg - 360
                                                        : listing.site->longitude_deg,
                      6));
        }
        add("TRANSP:TRANSPARENT");
        add("END:VEVENT");
    }
    add("END:VCALENDAR");
    return out;
}

}  // namespace velorin
