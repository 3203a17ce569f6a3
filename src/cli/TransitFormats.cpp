/*
 * Turns a finished transit listing into CSV, a plain text table or an iCalendar object, each built
 * as one string and returned, with no output done here. The three writers read the same listing
 * and share small helpers for names, tracks and day counts, and they change nothing in it. Each
 * rounds a transit's instant once and derives its UT and local forms from that one value, so they
 * agree. Transits must already be in time order, because the table starts a new night heading
 * whenever the night changes.
 */
#include "cli/TransitFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "cli/ListingText.h"
#include "text/Cp437.h"
#include "time/Instant.h"

namespace velorin {

using namespace listing;

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr long long kEventHalfLength_s = 50 * 60;
constexpr std::size_t kMostIcsOctets = 75;

// Quotes a field only when it holds a comma, a quote or a line break, and doubles inner quotes:
// a"b becomes "a""b", while Oval BA passes unchanged.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// A UID part made of the feature's ASCII letters and digits.
std::string uidName(std::string_view name) {
    std::string part;
    // Works byte by byte, so a two-byte UTF-8 letter becomes two underscores, and "Oval BA"
    // becomes "Oval_BA". Different names can therefore give the same part.
    for (const char c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        part += plain ? c : '_';
    }
    return part.empty() ? "feature" : part;
}

// Returns a reference, so the fallback for a row outside the table has to be a static empty string
// that outlives the call.
const std::string& nameOf(const TransitListing& listing, int row) {
    static const std::string kNone;
    return row >= 0 && static_cast<std::size_t>(row) < listing.names.size() ? listing.names[row]
                                                                            : kNone;
}

// Days to a tenth, 0 for none.
std::string daysText(double days) { return days == 0 ? "0" : fixed(days, 1); }

// The pointer refers into listing.tracks and holds only while that vector is unchanged; null means
// the row has no track.
const ListedTrack* trackOf(const TransitListing& listing, int row) {
    for (const ListedTrack& track : listing.tracks)
        if (track.row == row) return &track;
    return nullptr;
}

// "Track of GRS: last row 2026-05-03; the list runs 3528 days past it, where the longitude is
// extrapolated".
std::string trackLine(const TransitListing& listing, const ListedTrack& track) {
    // Floored rather than rounded, so that a last row late in a day keeps its own date: 86399.6 s
    // gives day 0, where rounding would give 86400 and day 1.
    const long long lastDay = floorDiv(std::llround(std::floor(track.lastRow_s)), kSecondsPerDay);
    std::string line =
        "Track of " + nameOf(listing, track.row) + ": last row " + dateText(civilOfDay(lastDay));
    // Both are positive only where the list reaches outside the track, and both can be at once.
    // Part days are rounded up when printed, so a list ending 6 hours after the last row counts as
    // 1.
    const double past_d = (listing.to_s - track.lastRow_s) / kSecondsPerDay;
    const double before_d = (track.firstRow_s - listing.from_s) / kSecondsPerDay;
    if (past_d > 0) {
        line += "; the list runs " + std::to_string(static_cast<long long>(std::ceil(past_d))) +
                " days past it, where the longitude is extrapolated";
    }
    if (before_d > 0) {
        line += "; the list starts " + std::to_string(static_cast<long long>(std::ceil(before_d))) +
                " days before its first row, where the longitude is held";
    }
    return line + "\n";
}

}  // namespace

std::string transitsCsv(const TransitListing& listing) {
    std::string out =
        "feature,utc,local,cm2_deg,jupiter_alt_deg,sun_alt_deg,observable,extrapolated_days\n";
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
            // Three empty fields stand for the two altitudes and the verdict, so that each row
            // keeps the header's eight columns.
            out += ",,,";
        }
        out += ',';
        // An absent value leaves the field empty, which a reader can tell from the 0 of a transit
        // that has the value but needed no extrapolation.
        if (transit.extrapolatedDays) out += daysText(*transit.extrapolatedDays);
        out += '\n';
    }
    return out;
}

std::string transitsText(const TransitListing& listing) {
    std::string out = listHeading("Central meridian transits (System II)", listing.from_s,
                                  listing.to_s, listing.site, listing.limits, listing.zone, "");
    for (const ListedTrack& track : listing.tracks) out += trackLine(listing, track);
    // Comes after the heading and the track lines, so an empty list still shows its span and how
    // far its tracks reach.
    if (listing.transits.empty()) return out + "\nNo transits.\n";

    // The name column must be measured over the whole list before the first row is written.
    // Display width is used because a UTF-8 name can have more bytes than columns.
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
        // Rounds to the nearest minute, halves up: 89 s gives 60 and 90 s gives 120.
        const long long minute = floorDiv(std::llround(transit.utcPosixSeconds) + 30, 60) * 60;
        // Taken from the rounded minute, so heading and row agree: a transit at 11:59:40 local
        // time prints as 12:00 and belongs to the night that starts then.
        const long long thisNight = nightOf(minute);
        // The flag is needed because night 0 is a possible value and cannot mean "no heading yet".
        if (first || thisNight != night) {
            night = thisNight;
            out += nightHeading(night) + columns;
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

// The line must be given without its line end and in valid UTF-8. The limit counts the leading
// space of a continuation but not the CR LF: 200 ASCII characters become pieces of 75, 74 and 51,
// and exactly 75 stay whole.
std::string foldedIcsLine(std::string_view line) {
    std::string out;
    std::size_t limit = kMostIcsOctets;
    while (line.size() > limit) {
        // line[cut] is the first byte of the next piece. While it is a continuation byte the cut
        // moves back to the start of that character, which then goes whole to the next line.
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
    out += icsCalendarHead("transits");
    const std::string stamp = icsTime(std::llround(std::floor(stamp_s)));
    for (const Transit& transit : listing.transits) {
        // Only transits known to be unobservable are dropped; those without altitudes stay.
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
        if (transit.extrapolatedDays && *transit.extrapolatedDays > 0) {
            const ListedTrack* track = trackOf(listing, transit.row);
            // Without a track to compare with, the wording falls back to "past the last row".
            const bool past = !track || transit.utcPosixSeconds > track->lastRow_s;
            description += " The longitude is extrapolated, " +
                           daysText(*transit.extrapolatedDays) + " days " +
                           (past ? "past the last row" : "before the first row") + " of the track.";
        }
        add("BEGIN:VEVENT");
        // Built only from the rounded second and the name, so a list made again gives the same
        // transit the same UID, as long as its time does not move to another second.
        add("UID:" + icsTime(posix) + "-" + uidName(name) + "@transits.velorin");
        add("DTSTAMP:" + stamp);
        add("DTSTART:" + icsTime(posix - kEventHalfLength_s));
        add("DTEND:" + icsTime(posix + kEventHalfLength_s));
        // Escaping comes before folding, since it can lengthen the line and the folds must count
        // the final octets.
        add("SUMMARY:" + icsEscaped(name + " transit"));
        add("DESCRIPTION:" + icsEscaped(description));
        if (listing.site) {
            add(icsGeoLine(*listing.site));
        }
        add("TRANSP:TRANSPARENT");
        add("END:VEVENT");
    }
    add("END:VCALENDAR");
    return out;
}

}  // namespace velorin
