// The transit page is plain text on the shown page in the 25-row grid, printed line by line from
// the top like the help pages: a title, what the list covers, a column header, up to 14 transits,
// then the pause. More transits go on further pages with the same header. Times are to the
// minute: UT, and local time as the program knows it (UT minus utOffsetHours); with a site the
// altitudes of Jupiter and the Sun at the transit follow. A tracked longitude outside its track's
// rows carries how far it is extrapolated ("93°+236d" on the screen). Past the years of the precise
// ephemeris a line says so below the transits.

#include "screens/TransitPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "observing/SiteText.h"
#include "observing/Tracks.h"
#include "observing/Transits.h"
#include "screens/ListPage.h"
#include "text/Cp437.h"
#include "time/Instant.h"
#include "time/PreciseMeridian.h"

namespace velorin {

namespace {

constexpr double kSpan_s = 24 * 3600;
constexpr std::size_t kTransitsPerPage = 14;
constexpr char kDegree[] = {kDegreeSignCp437, 0};

std::string row(const std::string& feature, const std::string& longitude, const std::string& ut,
                const std::string& local, const std::string& jupiter, const std::string& sun,
                bool withSite) {
    char text[160];
    std::snprintf(text, sizeof text, " %-12.12s %9s   %-16s   %-16.16s", feature.c_str(),
                  longitude.c_str(), ut.c_str(), local.c_str());
    std::string line = text;
    if (withSite) {
        std::snprintf(text, sizeof text, "  %7s %7s", jupiter.c_str(), sun.c_str());
        line += text;
    }
    return line;
}

// How far a tracked longitude is a guess ("+236d"); nothing between the rows or without a track.
std::string guessText(const ProgramState& state, const Transit& transit) {
    if (!transit.extrapolatedDays) return {};
    const FeatureTrack* track =
        findTrack(state.featureTracks, state.featureTable.name[transit.row]);
    return track ? extrapolationMark(*track, transit.utcPosixSeconds) : std::string();
}

// The pages, each a list of lines without the pause.
std::vector<std::vector<std::string>> transitPages(const ProgramState& state,
                                                   const std::optional<Site>& site,
                                                   const std::string& siteHint, double from_s,
                                                   const std::vector<Transit>& transits) {
    const bool withSite = site.has_value();
    // A span that leaves the precise span says so once, below its transits.
    const bool withinPrecise = withinPreciseSpan(from_s) && withinPreciseSpan(from_s + kSpan_s);
    const std::size_t pageCount = pageCountOf(transits.size(), kTransitsPerPage);
    std::vector<std::vector<std::string>> pages;
    for (std::size_t page = 0; page < pageCount; ++page) {
        std::vector<std::string> lines = listPageOpening(
            std::string(27, ' ') + "CENTRAL MERIDIAN TRANSITS", from_s, page, pageCount);
        lines.push_back(withSite ? " Altitudes of Jupiter and the Sun at " + siteText(*site) + "."
                                 : siteHint);
        lines.push_back("");
        lines.push_back(row("Feature", "System II", "UT",
                            "Local (" + localZoneText(state.utOffsetHours) + ")", "Jupiter", "Sun",
                            withSite));
        lines.push_back(std::string(withSite ? 78 : 61, '-'));
        const std::size_t first = page * kTransitsPerPage;
        const std::size_t end = std::min(transits.size(), first + kTransitsPerPage);
        for (std::size_t i = first; i < end; ++i) {
            const Transit& t = transits[i];
            char longitude[32];
            const double rounded = std::round(t.longitude_deg);
            std::snprintf(longitude, sizeof longitude, "%.0f%s%s", rounded >= 360 ? 0.0 : rounded,
                          kDegree, guessText(state, t).c_str());
            lines.push_back(row(state.featureTable.name[t.row], longitude,
                                minuteText(t.utcPosixSeconds),
                                minuteText(t.utcPosixSeconds - state.utOffsetHours * 3600),
                                t.altitudes ? altitudeText(t.altitudes->jupiter_deg) : "",
                                t.altitudes ? altitudeText(t.altitudes->sun_deg) : "", withSite));
        }
        const bool lastPage = page + 1 == pageCount;
        if (lastPage && !withinPrecise) {
            lines.push_back(" The transits are computed for the years " +
                            std::to_string(kPreciseFirstYear) + " to " +
                            std::to_string(kPreciseEndYear - 1) + " only.");
        } else if (transits.empty()) {
            lines.push_back(state.featureCount >= 1 ? " No transit in these 24 hours."
                                                    : " VELORIN5.DAT holds no feature.");
        }
        lines.push_back("");
        pages.push_back(std::move(lines));
    }
    return pages;
}

}  // namespace

void showTransitPage(Program& program) {
    const ProgramState& state = program.state;
    const double from_s = instantOnDisplay(state);
    std::vector<int> rows;
    for (int r = 1; r <= std::min<double>(state.featureCount, kTableRows); ++r) rows.push_back(r);
    const std::vector<Transit> transits =
        featureTransits(state, rows, from_s, from_s + kSpan_s, program.site);

    showListPages(program,
                  transitPages(state, program.site, siteHintOf(program), from_s, transits));
}

}  // namespace velorin
