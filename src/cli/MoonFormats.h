#pragma once
// The moons' contacts as text for people, CSV for other programs and iCalendar for calendars,
// in the conventions of the transit list (cli/TransitFormats.h): local times of the C library's
// local time zone (TZ, or --tz), nights from local noon to noon, the same observable rule, which for a contact also
// needs it to be seen.

#include <optional>
#include <string>
#include <vector>

#include "observing/MoonEvents.h"
#include "observing/Site.h"
#include "observing/Transits.h"

namespace velorin {

struct MoonContact {
    MoonEvent event;
    std::optional<SiteAltitudes> altitudes;  // when a site was given
};

struct MutualContact {
    MutualEvent event;
    // At the beginning, the maximum and the end, when a site was given.
    std::optional<SiteAltitudes> begin, maximum, end;
};

struct MoonListing {
    std::vector<MoonContact> contacts;  // in time order
    std::vector<MutualContact> mutual;  // in order of their maxima, when asked for
    double from_s = 0, to_s = 0;        // the span searched, UTC POSIX seconds
    std::optional<Site> site;
    ObservingLimits limits;
    std::string zone;  // the name of the zone of the local times; empty: the computer's
};

// The contacts of [from_s, to_s) of the moons selected, with altitudes when a site is given;
// with `mutual` also the mutual events whose maximum lies in the span.
MoonListing moonListing(double from_s, double to_s, const MoonSelection& moons,
                        const std::optional<Site>& site, const ObservingLimits& limits,
                        bool mutual = false);

// Observable: seen, and with a site Jupiter and the Sun within the limits; false without one.
bool isObservable(const MoonContact& contact, const MoonListing& listing);

// A mutual event gives three rows, its beginning, maximum and end: the moon that loses light,
// and the event "2O1.B", "2O1.M", "2O1.E" (Europa occults Io) or "2E1..." (Europa eclipses Io);
// the text adds the light lost at the maximum.
std::string moonsCsv(const MoonListing& listing);
std::string moonsText(const MoonListing& listing);
// One event per pair of seen contacts (ingress to egress, disappearance to reappearance) and
// one of ten minutes per seen contact without its partner, one per seen mutual event from its
// beginning to its end; with a site only those with an observable contact or maximum.
// `stamp_s` is the creation instant (DTSTAMP).
std::string moonsIcs(const MoonListing& listing, double stamp_s);

}  // namespace velorin
