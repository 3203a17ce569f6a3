// Like the transit page: a title, what the list covers, a legend, a column header, up to 14
// contacts, then the pause; more contacts go on further pages. Times are to the minute, UT and
// local time as the program knows it (UT minus utOffsetHours); with a site the altitudes of
// Jupiter and the Sun follow. A contact that cannot be seen says so.

#include "screens/MoonPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "observing/MoonEvents.h"
#include "observing/SiteText.h"
#include "observing/Tracks.h"
#include "screens/ListPage.h"
#include "time/Instant.h"

namespace velorin {

namespace {

constexpr double kSpan_s = 24 * 3600;
// A full page has 9 lines above the contacts, a blank below them and the pause line: 9 + 14 + 1 +
// 1 = 25, the whole text grid. One more heading line or contact would scroll the title away.
constexpr std::size_t kContactsPerPage = 14;

// Lays out one table line; the column header goes through it too, so that both share the same
// widths. The base takes 54 characters, the altitudes add 17 and the note "unseen" with its space
// 7, which makes 78 with a site and stays inside the 80 columns. A precision such as %-12.12s cuts
// long text before it can push the later columns.
std::string row(const std::string& moon, const std::string& event, const std::string& ut,
                const std::string& local, const std::string& jupiter, const std::string& sun,
                const std::string& note, bool withSite) {
    char text[160];
    std::snprintf(text, sizeof text, " %-12.12s %-5.5s %-16s  %-16.16s", moon.c_str(),
                  event.c_str(), ut.c_str(), local.c_str());
    std::string line = text;
    if (withSite) {
        std::snprintf(text, sizeof text, "  %7s %7s", jupiter.c_str(), sun.c_str());
        line += text;
    }
    if (!note.empty()) line += " " + note;
    return line;
}

// The altitudes stay empty when the program has no site; otherwise they hold for the moment of the
// contact, not for the instant on display.
struct Contact {
    MoonEvent event;
    std::optional<SiteAltitudes> altitudes;
};

std::vector<std::vector<std::string>> moonPages(const ProgramState& state,
                                                const std::optional<Site>& site,
                                                const std::string& siteHint, double from_s,
                                                const std::vector<Contact>& contacts) {
    const bool withSite = site.has_value();
    const std::size_t pageCount = pageCountOf(contacts.size(), kContactsPerPage);
    std::vector<std::vector<std::string>> pages;
    for (std::size_t page = 0; page < pageCount; ++page) {
        std::vector<std::string> lines =
            listPageOpening(std::string(31, ' ') + "JUPITER'S MOONS", from_s, page, pageCount);
        lines.push_back(
            " Tr transit, Sh shadow, Ec eclipse, Oc occultation; I/E in/out, D/R off/on.");
        lines.push_back(withSite ? " Altitudes of Jupiter and the Sun at " + siteText(*site) + "."
                                 : siteHint);
        lines.push_back("");
        // "Local (UT+01:00)" is exactly 16 characters, the width of its column; an offset with a
        // three-digit hour would lose the closing bracket.
        lines.push_back(row("Moon", "Event", "UT",
                            "Local (" + localZoneText(state.utOffsetHours) + ")", "Jupiter", "Sun",
                            "", withSite));
        lines.push_back(std::string(withSite ? 78 : 62, '-'));
        const std::size_t first = page * kContactsPerPage;
        // With 15 contacts the first page takes indices 0 to 13 and the second only 14; the
        // minimum keeps a part-filled last page from reading past the end.
        const std::size_t end = std::min(contacts.size(), first + kContactsPerPage);
        for (std::size_t i = first; i < end; ++i) {
            const Contact& c = contacts[i];
            const double t = c.event.utcPosixSeconds;
            // Subtracting the offset gives local time: an offset of -1 adds 3600 seconds. The
            // shifted instant is formatted as if it were UT, so the date changes with the hour
            // where it must.
            lines.push_back(
                row(std::string(moonNumeral(c.event.moon)) + " " + moonName(c.event.moon),
                    moonEventCode(c.event.kind), minuteText(t),
                    minuteText(t - state.utOffsetHours * 3600),
                    c.altitudes ? altitudeText(c.altitudes->jupiter_deg) : "",
                    c.altitudes ? altitudeText(c.altitudes->sun_deg) : "",
                    c.event.seen ? "" : "unseen", withSite));
        }
        // An empty list still gets one page from pageCountOf, so this line has a place to appear.
        if (contacts.empty()) lines.push_back(" No event in these 24 hours.");
        lines.push_back("");
        pages.push_back(std::move(lines));
    }
    return pages;
}

}  // namespace

void showMoonPage(Program& program) {
    const ProgramState& state = program.state;
    // Taken once, so that the span searched for events and the start named in the heading are the
    // same.
    const double from_s = instantOnDisplay(state);
    std::vector<Contact> contacts;
    for (const MoonEvent& e : moonEvents(from_s, from_s + kSpan_s)) {
        Contact c{e, std::nullopt};
        if (program.site) c.altitudes = siteAltitudes(e.utcPosixSeconds, *program.site);
        contacts.push_back(c);
    }

    showListPages(program, moonPages(state, program.site, siteHintOf(program), from_s, contacts));
}

}  // namespace velorin
