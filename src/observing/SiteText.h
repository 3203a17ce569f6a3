#pragma once
// A site as the command line gives it: "LAT,LON[,HEIGHT_M]", degrees north and east (west and
// south negative) and metres above the ellipsoid.

#include <optional>
#include <string>
#include <string_view>

#include "observing/Site.h"

namespace velorin {

struct SiteParse {
    std::optional<Site> site;
    std::string error;  // what is wrong, when there is no site
};

// Latitude -90..90, longitude -180..360, height -1000..100000 m (0 when left out); blanks
// around the numbers are allowed.
SiteParse parseSite(std::string_view text);

// "52.5200 N, 13.4050 E, 34 m".
std::string siteText(const Site& site);

}  // namespace velorin
