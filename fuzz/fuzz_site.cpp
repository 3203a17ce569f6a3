// --site on any text: either a site within the stated ranges, finite, and no error, or no site
// and an error that says what is wrong.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "observing/SiteText.h"

using namespace velorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const SiteParse parsed = parseSite({reinterpret_cast<const char*>(data), size});
    if (!parsed.site) {
        VELORIN_FUZZ_CHECK(!parsed.error.empty());
        return 0;
    }
    VELORIN_FUZZ_CHECK(parsed.error.empty());
    const Site& site = *parsed.site;
    VELORIN_FUZZ_CHECK(std::isfinite(site.latitude_deg) && std::fabs(site.latitude_deg) <= 90);
    VELORIN_FUZZ_CHECK(std::isfinite(site.longitude_deg) && site.longitude_deg >= -180 &&
                       site.longitude_deg <= 360);
    VELORIN_FUZZ_CHECK(std::isfinite(site.height_m) && site.height_m >= -1000 &&
                       site.height_m <= 100000);
    VELORIN_FUZZ_CHECK(!siteText(site).empty());
    return 0;
}
