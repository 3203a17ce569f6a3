#pragma once
// The moons' contacts as text for people, CSV for other programs and iCalendar for calendars,
// in the conventions of the transit list (cli/TransitFormats.h): local times of the host's time
// zone, nights from local noon to noon, the same observable rule, which for a contact also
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

struct MoonListing {
    std::vector<MoonContact> contacts;  // in time order
    double from_s = 0, to_s = 0;        // the span searched, UTC POSIX seconds
    std::optional<Site> site;
    ObservingLimits limits;
};

// The contacts of [from_s, to_s) of the moons selected, with altitudes when a site is given.
MoonListing moonListing(double from_s, double to_s, const MoonSelection& moons,
                        const std::optional<Site>& site, const ObservingLimits& limits);

// Observable: seen, and with a site Jupiter and the Sun within the limits; false without one.
bool isObservable(const MoonContact& contact, const MoonListing& listing);

std::string moonsCsv(const MoonListing& listing);
std::string moonsText(const MoonListing& listing);
// One event per pair of seen contacts (ingress to egress, disappearance to reappearance) and
// one of ten minutes per seen contact without its partner; with a site only those with an
// observable contact. `stamp_s` is the creation instant (DTSTAMP).
std::string moonsIcs(const MoonListing& listing, double stamp_s);

}  // namespace velorin
