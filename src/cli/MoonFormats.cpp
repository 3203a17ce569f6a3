/*
 * Collects the events of Jupiter's moons in a span, with the altitudes at the site if there is
 * one, and writes them as CSV, text or an iCalendar object. moonListing does the computing, and
 * the three writers only read its result. CSV and text share listingRows, which flattens contacts
 * and mutual events into one sequence by time. The calendar reads the contacts themselves, because
 * it joins a start and its end into one event. CSV and text also give local times, so the time
 * zone wanted must be in force while they are written.
 */
#include "cli/MoonFormats.h"

#include <cmath>
#include <cstdio>

#include "cli/ListingText.h"
#include "cli/TransitFormats.h"
#include "text/Cp437.h"

namespace velorin {

using namespace listing;

namespace {

// A contact without a partner gets a calendar event from five minutes before it to five minutes
// after.
constexpr long long kSingleHalfLength_s = 5 * 60;
constexpr double kSecondsPerDay = 86400;

const char* phenomenonName(MoonEventKind kind) {
    switch (kind) {
        case MoonEventKind::TransitIngress:
        case MoonEventKind::TransitEgress:
            return "transit";
        case MoonEventKind::ShadowIngress:
        case MoonEventKind::ShadowEgress:
            return "shadow transit";
        case MoonEventKind::EclipseDisappearance:
        case MoonEventKind::EclipseReappearance:
            return "eclipse";
        case MoonEventKind::OccultationDisappearance:
        case MoonEventKind::OccultationReappearance:
            return "occultation";
    }
    return "event";
}

// Relies on the enumeration giving a start an even value and its end the next odd one. moonsIcs
// relies on the same order when it matches partners by kind / 2, so a new kind must keep the pairs
// together.
bool isStart(MoonEventKind kind) { return static_cast<int>(kind) % 2 == 0; }

std::string yesNo(bool value) { return value ? "yes" : "no"; }

}  // namespace

MoonListing moonListing(double from_s, double to_s, const MoonSelection& moons,
                        const std::optional<Site>& site, const ObservingLimits& limits,
                        bool mutual) {
    MoonListing listing{{}, {}, from_s, to_s, site, limits, {}};
    // The altitudes come from one span, as for the transit list; a day barely needs it.
    std::optional<SiteAltitudeSpan> span;
    // A span of up to two days, two included, has its altitudes computed event by event instead.
    if (site && to_s - from_s > 2 * kSecondsPerDay) span.emplace(from_s, to_s, *site);
    // Dereferences the site, so it may be called only after the site has been tested.
    const auto altitudesAt = [&](double utc_s) {
        return span ? span->at(utc_s) : siteAltitudes(utc_s, *site);
    };
    const std::vector<MoonEvent> events = moonEvents(from_s, to_s, moons);
    listing.contacts.reserve(events.size());
    for (const MoonEvent& event : events) {
        MoonContact contact{event, std::nullopt};
        if (site) contact.altitudes = altitudesAt(event.utcPosixSeconds);
        listing.contacts.push_back(contact);
    }
    if (mutual) {
        for (const MutualEvent& event : mutualEvents(from_s, to_s, moons)) {
            MutualContact contact{event, std::nullopt, std::nullopt, std::nullopt};
            // The three instants get altitudes of their own, since each becomes a row with its own
            // verdict on being observable.
            if (site) {
                contact.begin = altitudesAt(event.begin_s);
                contact.maximum = altitudesAt(event.maximum_s);
                contact.end = altitudesAt(event.end_s);
            }
            listing.mutual.push_back(contact);
        }
    }
    return listing;
}

namespace {

// One line of the CSV and text lists.
struct Row {
    // Kept unrounded, so that sorting can order events that print as the same minute or second.
    double utc_s = 0;
    std::string moon, event;
    // Empty when the list has no site.
    std::optional<SiteAltitudes> altitudes;
    bool seen = true;
    std::string note;  // the light lost at a mutual event's maximum
};

std::vector<Row> listingRows(const MoonListing& listing) {
    std::vector<Row> rows;
    for (const MoonContact& c : listing.contacts) {
        rows.push_back({c.event.utcPosixSeconds, moonNumeral(c.event.moon),
                        moonEventCode(c.event.kind), c.altitudes, c.event.seen, ""});
    }
    for (const MutualContact& m : listing.mutual) {
        const std::string code = mutualEventCode(m.event);
        // The row stands under the passive moon, the one that loses light; the active moon shows
        // only in the code.
        const std::string moon = moonNumeral(m.event.passive);
        char lost[48];
        // lightLost is a fraction: 0.35 prints as 35%. Rounding first takes halves upward, where
        // printf alone would turn 12.5 into 12.
        std::snprintf(lost, sizeof lost, "%.0f%% of the light lost",
                      std::round(m.event.lightLost * 100));
        // One mutual event makes three rows, and rows of other events may fall between them after
        // the sort. Only the row of the maximum carries the note.
        rows.push_back({m.event.begin_s, moon, code + ".B", m.begin, m.event.seen, ""});
        rows.push_back({m.event.maximum_s, moon, code + ".M", m.maximum, m.event.seen, lost});
        rows.push_back({m.event.end_s, moon, code + ".E", m.end, m.event.seen, ""});
    }
    // The sort is stable, so rows of equal time keep the order they were added in: contacts before
    // mutual events, and .B before .M before .E.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.utc_s < b.utc_s; });
    return rows;
}

bool rowObservable(const Row& row, const MoonListing& listing) {
    // A row without altitudes is never observable. isObservable for a MoonContact applies the same
    // rule, and the two must stay alike for the lists and the calendar to agree.
    return row.seen && row.altitudes && isObservable(*row.altitudes, listing.limits);
}

}  // namespace

bool isObservable(const MoonContact& contact, const MoonListing& listing) {
    return contact.event.seen && contact.altitudes &&
           isObservable(*contact.altitudes, listing.limits);
}

std::string moonsCsv(const MoonListing& listing) {
    std::string out = "moon,event,utc,local,jupiter_alt_deg,sun_alt_deg,observable,seen\n";
    for (const Row& r : listingRows(listing)) {
        // Rounded to the second once, so the UT and local columns give the same instant.
        const long long posix = std::llround(r.utc_s);
        const LocalCivil local = localCivil(posix);
        out += r.moon + ',' + r.event;
        out += ',' + secondText(utcCivil(posix), 'T') + 'Z';
        out += ',' + secondText(local.civil, 'T') + offsetText(local.offset_s);
        if (r.altitudes) {
            out += ',' + fixed(r.altitudes->jupiter_deg, 1) + ',' + fixed(r.altitudes->sun_deg, 1) +
                   ',' + yesNo(rowObservable(r, listing));
        } else {
            // Three empty fields stand for both altitudes and the verdict, so that seen remains
            // the eighth column with or without a site.
            out += ",,,";
        }
        out += ',' + yesNo(r.seen) + '\n';
    }
    return out;
}

std::string moonsText(const MoonListing& listing) {
    std::string out = listHeading("Galilean moons", listing.from_s, listing.to_s, listing.site,
                                  listing.limits, listing.zone, "seen, ");
    out +=
        "Tr transit, Sh shadow transit (I ingress, E egress), Ec eclipse, Oc occultation\n"
        "(D disappearance, R reappearance); Seen no: hidden behind the disk or in the shadow\n";
    if (!listing.mutual.empty()) {
        out +=
            "Mutual: 2O1 Europa occults Io, 2E1 Europa eclipses Io; .B begins, .M greatest, .E "
            "ends\n";
    }
    if (listing.contacts.empty() && listing.mutual.empty()) return out + "\nNo events.\n";

    const bool withSite = listing.site.has_value();
    // The local column is 23 wide: 16 for date and minutes, a space, and 6 for an offset such as
    // +01:00. Widths here must match those of the rows below.
    std::string columns = "  Moon  Event  " + padRight("UT", 16) + "  " + padRight("Local", 23);
    if (withSite) columns += "  Jupiter    Sun";
    columns += "  Seen";
    if (withSite) columns += "  Observable";
    columns += '\n';

    long long night = 0;
    bool first = true;
    for (const Row& r : listingRows(listing)) {
        // Half a minute is added before flooring, so 12:20:30 becomes 12:21. The night is taken
        // from the rounded minute too: an event at 11:59:40 local time prints as 12:00 and stands
        // under the night that begins then.
        const long long minute = floorDiv(std::llround(r.utc_s) + 30, 60) * 60;
        const long long thisNight = nightOf(minute);
        // The flag is needed because 0, the initial night, is also the valid day number of
        // 1970-01-01.
        if (first || thisNight != night) {
            night = thisNight;
            out += nightHeading(night) + columns;
            first = false;
        }
        const LocalCivil local = localCivil(minute);
        std::string row = "  " + padRight(r.moon, 4) + "  " + padRight(r.event, 5) + "  " +
                          minuteText(utcCivil(minute)) + "  " + minuteText(local.civil) + ' ' +
                          padRight(offsetText(local.offset_s), 6);
        if (r.altitudes) {
            row += "  " + padLeft(fixed(r.altitudes->jupiter_deg, 1), 7) + "  " +
                   padLeft(fixed(r.altitudes->sun_deg, 1), 5);
        }
        row += "  " + padRight(yesNo(r.seen), 4);
        // The padding lines up the notes that may follow; on a row without a note the loop below
        // strips it again.
        if (r.altitudes) row += "  " + padRight(yesNo(rowObservable(r, listing)), 10);
        if (!r.note.empty()) row += "  " + r.note;
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out += row + '\n';
    }
    return out;
}

std::string moonsIcs(const MoonListing& listing, double stamp_s) {
    std::string out;
    const auto add = [&out](std::string_view line) { out += foldedIcsLine(line); };
    out += icsCalendarHead("moons");
    const std::string stamp = icsTime(std::llround(std::floor(stamp_s)));
    // Without a site it is enough that the contact is seen; with one it must be observable there
    // as well.
    const auto counts = [&](const MoonContact& c) {
        return c.event.seen && (!listing.site || isObservable(c, listing));
    };
    const auto contactText = [&](const MoonContact& c) {
        const Civil ut = utcCivil(std::llround(c.event.utcPosixSeconds));
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", ut.hour, ut.minute, ut.second);
        std::string text = std::string(moonEventCode(c.event.kind)) + " at " + time + " UT";
        if (c.altitudes) {
            text += " (Jupiter " + fixed(c.altitudes->jupiter_deg, 1) + kDegreeSignUtf8 +
                    " high, the Sun at " + fixed(c.altitudes->sun_deg, 1) + kDegreeSignUtf8 + ")";
        }
        return text;
    };
    // A null end stands for a single contact: its code is added to the summary, and its time
    // becomes the middle of the event.
    const auto event = [&](const MoonContact& start, const MoonContact* end) {
        const long long from = std::llround(start.event.utcPosixSeconds);
        const long long to = end ? std::llround(end->event.utcPosixSeconds) : from;
        const std::string moon = moonName(start.event.moon);
        std::string summary = moon + " " + phenomenonName(start.event.kind);
        if (!end) summary += std::string(" ") + moonEventCode(start.event.kind);
        std::string description = contactText(start);
        if (end) description += ", " + contactText(*end);
        add("BEGIN:VEVENT");
        // The UID is made from the contact's time, kind and moon and not from the stamp, so the
        // same event exported again keeps its UID and calendar programs can recognise it.
        add("UID:" + icsTime(from) + "-" + moonEventCode(start.event.kind) + "-" +
            moonNumeral(start.event.moon) + "@moons.velorin");
        add("DTSTAMP:" + stamp);
        add("DTSTART:" + icsTime(end ? from : from - kSingleHalfLength_s));
        // iCalendar wants an end later than the start, so a pair that rounds to the same second is
        // given one second.
        add("DTEND:" + icsTime(end ? std::max(to, from + 1) : from + kSingleHalfLength_s));
        add("SUMMARY:" + icsEscaped(summary));
        add("DESCRIPTION:" + icsEscaped(description + "."));
        if (listing.site) {
            add(icsGeoLine(*listing.site));
        }
        // The event does not mark its time as busy.
        add("TRANSP:TRANSPARENT");
        add("END:VEVENT");
    };
    const std::vector<MoonContact>& contacts = listing.contacts;
    // Marks the ends already joined to a start, so that they are not written a second time as
    // single contacts.
    std::vector<bool> used(contacts.size(), false);
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        if (used[i]) continue;
        const MoonContact& c = contacts[i];
        // The partner: the next contact of the same moon and phenomenon, when it ends it.
        const MoonContact* partner = nullptr;
        // An end reached here has no start joined to it, for instance because the start came
        // before the span, and is treated as a single contact.
        if (isStart(c.event.kind)) {
            for (std::size_t j = i + 1; j < contacts.size(); ++j) {
                const MoonEvent& e = contacts[j].event;
                if (e.moon != c.event.moon ||
                    static_cast<int>(e.kind) / 2 != static_cast<int>(c.event.kind) / 2)
                    continue;
                // Both contacts must be seen to be joined. Otherwise each is left to stand alone,
                // and counts drops the unseen one.
                if (!isStart(e.kind) && c.event.seen && e.seen) {
                    partner = &contacts[j];
                    used[j] = true;
                }
                // The first later contact of the same moon and phenomenon decides, joined or not.
                // Searching on would tie this start to the end of another passage.
                break;
            }
        }
        if (partner) {
            // One contact that counts is enough to write the whole pair, so an event may begin or
            // end outside the limits.
            if (counts(c) || counts(*partner)) event(c, partner);
        } else if (counts(c)) {
            event(c, nullptr);
        }
    }
    for (const MutualContact& m : listing.mutual) {
        const MutualEvent& e = m.event;
        // With a site, a mutual event is judged by its maximum alone; the altitudes at its begin
        // and end play no part.
        if (!e.seen || (listing.site && !(m.maximum && isObservable(*m.maximum, listing.limits))))
            continue;
        const long long from = std::llround(e.begin_s), to = std::llround(e.end_s);
        const std::string summary = std::string(moonName(e.active)) +
                                    (e.eclipse ? " eclipses " : " occults ") + moonName(e.passive);
        const Civil ut = utcCivil(std::llround(e.maximum_s));
        char text[96];
        std::snprintf(text, sizeof text,
                      " (%s), greatest at %02d:%02d:%02d UT: %.0f%% of the light",
                      mutualEventCode(e).c_str(), ut.hour, ut.minute, ut.second,
                      std::round(e.lightLost * 100));
        // The parts join into a sentence such as: Europa eclipses Io (2E1), greatest at 21:04:10
        // UT: 35% of the light of Io lost.
        std::string description = summary + text + " of " + moonName(e.passive) + " lost";
        if (m.maximum) {
            description += ", Jupiter " + fixed(m.maximum->jupiter_deg, 1) + kDegreeSignUtf8 +
                           " high, the Sun at " + fixed(m.maximum->sun_deg, 1) + kDegreeSignUtf8 +
                           "";
        }
        add("BEGIN:VEVENT");
        // The code holds both moons, as in 2E1, so the UID needs no separate numeral.
        add("UID:" + icsTime(from) + "-" + mutualEventCode(e) + "@moons.velorin");
        add("DTSTAMP:" + stamp);
        add("DTSTART:" + icsTime(from));
        add("DTEND:" + icsTime(std::max(to, from + 1)));
        add("SUMMARY:" + icsEscaped(summary));
        add("DESCRIPTION:" + icsEscaped(description + "."));
        add("TRANSP:TRANSPARENT");
        add("END:VEVENT");
    }
    // Closes the object that icsCalendarHead opened, also when no event was written.
    add("END:VCALENDAR");
    return out;
}

}  // namespace velorin
