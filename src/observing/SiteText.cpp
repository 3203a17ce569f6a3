/*
 * Turns a typed site into a Site and back into display text: the input is split at commas, each
 * part is read as a number, then the ranges are checked, and the first failure returns its message
 * without a site.
 */
#include "observing/SiteText.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "text/NumberFormat.h"

namespace velorin {

namespace {

constexpr double kLowestHeight_m = -1000;
constexpr double kHighestHeight_m = 100000;

// The parts are views into the caller's text, one more than its commas: "52,13," gives three, the
// last one empty, and an empty text gives one empty part.
std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

SiteParse parseSite(std::string_view text) {
    const std::vector<std::string_view> parts = splitAtCommas(text);
    // This check also keeps i within the three entries of values and names below.
    if (parts.size() < 2 || parts.size() > 3) {
        return {std::nullopt, "expected LAT,LON or LAT,LON,HEIGHT_M"};
    }
    double values[3] = {0, 0, 0};
    const char* names[3] = {"latitude", "longitude", "height"};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::optional<double> value = parseNumber(parts[i]);
        if (!value) return {std::nullopt, std::string("the ") + names[i] + " is not a number"};
        values[i] = *value;
    }
    Site site{values[0], values[1], values[2]};
    if (site.latitude_deg < -90 || site.latitude_deg > 90) {
        return {std::nullopt, "the latitude must lie between -90 and 90 degrees"};
    }
    if (site.longitude_deg < -180 || site.longitude_deg > 360) {
        return {std::nullopt,
                "the longitude must lie between -180 and 360 degrees (east positive)"};
    }
    if (site.height_m < kLowestHeight_m || site.height_m > kHighestHeight_m) {
        return {std::nullopt, "the height must lie between -1000 and 100000 metres"};
    }
    return {site, {}};
}

std::string siteText(const Site& site) {
    // 190 becomes -170 and prints as 170.0000 W; exactly 180 stays E, while -180 prints as
    // 180.0000 W.
    const double longitude =
        site.longitude_deg > 180 ? site.longitude_deg - 360 : site.longitude_deg;
    char text[96];
    // The letters carry the signs of the angles, hence the absolute values; the height keeps its
    // own sign.
    std::snprintf(text, sizeof text, "%.4f %c, %.4f %c, %.0f m", std::abs(site.latitude_deg),
                  site.latitude_deg < 0 ? 'S' : 'N', std::abs(longitude), longitude < 0 ? 'W' : 'E',
                  site.height_m);
    return text;
}

}  // namespace velorin
