#pragma once
// What the lists of transits, moons and the night share: UTC and local civil times, their
// texts, numbers to fixed decimals, padding by display width, iCalendar texts and the night an
// instant belongs to. Local means the C library's local time zone (TZ, or the scope of
// time/TimeZone.h that --tz opens).

#include <optional>
#include <string>
#include <string_view>

#include "observing/Site.h"
#include "observing/Transits.h"

namespace velorin::listing {

struct Civil {
    long long year = 0;
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct LocalCivil {
    Civil civil;
    long offset_s = 0;  // east of UT
};

long long floorDiv(long long a, long long b);
Civil civilOfDay(long long days);
Civil utcCivil(long long posix);
LocalCivil localCivil(long long posix);                  // the host's time zone at the instant
std::string dateText(const Civil& c);                    // "2026-03-18"
std::string minuteText(const Civil& c);                  // "2026-03-18 12:21"
std::string secondText(const Civil& c, char separator);  // "2026-03-18T12:21:05"
std::string offsetText(long offset_s);                   // "+01:00"
std::string icsTime(long long posix);                    // "20260318T122105Z"
std::string fixed(double value, int decimals, bool wrap = false);
std::size_t displayWidth(std::string_view utf8);
std::string padRight(std::string text, std::size_t width);
std::string padLeft(const std::string& text, std::size_t width);
std::string icsEscaped(std::string_view text);
long long nightOf(long long posix);         // days since 1970-01-01 of the evening
std::string weekdayName(long long days);    // of a day counted from 1970-01-01
std::string nightHeading(long long night);  // "\nNight of Wednesday 2026-03-18\n"

// The lines that open a list: `title` with the span in UT, the site and what is observable there
// (`observableFirst` names a condition before the altitudes, such as "seen, ") or how to give a
// site, and the zone of the local times.
std::string listHeading(std::string_view title, double from_s, double to_s,
                        const std::optional<Site>& site, const ObservingLimits& limits,
                        std::string_view zone, std::string_view observableFirst);

// The lines of an iCalendar object before its events, for `velorin COMMAND`, and the GEO line of
// an event at `site` (longitudes -180 to 180).
std::string icsCalendarHead(std::string_view command);
std::string icsGeoLine(const Site& site);

}  // namespace velorin::listing
