#pragma once
// The transit list as text for people, CSV for other programs and iCalendar for calendars. Local
// times are those of the C library's local time zone at each instant (the time zone database,
// through localtime_r; set by TZ or time/TimeZone.h), so a list that spans a change to or from
// summer time shows both offsets.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "observing/Site.h"
#include "observing/Transits.h"

namespace velorin {

struct TransitListing {
    std::vector<Transit> transits;   // in time order
    std::vector<std::string> names;  // UTF-8 name of each FeatureTable row, indexed by row
    double from_s = 0, to_s = 0;     // the span searched, UTC POSIX seconds
    std::optional<Site> site;        // the transits carry altitudes when it is given
    ObservingLimits limits;
    std::string zone;  // the name of the zone of the local times; empty: the computer's
};

// A header line, then one row per transit; utc and local to the second.
std::string transitsCsv(const TransitListing& listing);

// An aligned table, times to the minute, grouped by night: a night runs from local noon to the
// next local noon and is named by the date of its evening.
std::string transitsText(const TransitListing& listing);

// An iCalendar object, one event per transit (per observable transit when a site is given) from
// 50 minutes before it to 50 minutes after; `stamp_s` is the creation instant (DTSTAMP).
std::string transitsIcs(const TransitListing& listing, double stamp_s);

// An iCalendar content line folded to lines of at most 75 octets, never inside a UTF-8
// sequence, each ended with CR LF.
std::string foldedIcsLine(std::string_view line);

}  // namespace velorin
