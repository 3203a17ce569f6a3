// Far from the years of the precise ephemeris: every span search and the transit page answer
// without reading out of bounds (this runs under AddressSanitizer and UndefinedBehaviorSanitizer
// in ./check --sanitize), and the page says in one line that it cannot list transits there.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "observing/Site.h"
#include "observing/Transits.h"
#include "support/Session.h"
#include "time/Instant.h"
#include "time/PreciseMeridian.h"

namespace velorin {
namespace {

constexpr double kDay_s = 86400;
const double kFirst_s = posixSecondsFromUtc(1000, 1, 1, 0, 0, 0);
const double kEnd_s = posixSecondsFromUtc(3000, 1, 1, 0, 0, 0);

bool allNaN(const CentralMeridians& cm) {
    return std::isnan(cm.systemI_deg) && std::isnan(cm.systemII_deg) &&
           std::isnan(cm.systemIII_deg);
}

TEST(FarDates, SpansAndSearchesAnswerOutsideThePreciseSpan) {
    const double inf = std::numeric_limits<double>::infinity();
    const double far = posixSecondsFromUtc(2026, 1, 99999999, 0, 0, 0);  // year 275811
    const std::vector<double> ends = {far,  -far,     1e20,   -1e20,           inf,
                                      -inf, kFirst_s, kEnd_s, kEnd_s - kDay_s, std::nan("")};
    const Site site{52.5, 13.4, 34};
    ProgramState state;
    state.featureCount = 1;
    state.featureTable.name[1] = "GRS";
    state.featureTable.longitude[1] = 80;
    for (const double from : ends) {
        for (const double to : {from + kDay_s, from + 90 * kDay_s, kEnd_s, far}) {
            const PreciseMeridianSpan span(from, to);
            for (const double t : {from, to, from + 0.5 * kDay_s, kFirst_s - 1, kEnd_s}) {
                const CentralMeridians cm = span.at(t);
                EXPECT_EQ(allNaN(cm), !withinPreciseSpan(t)) << from << " " << to << " " << t;
                EXPECT_EQ(std::isnan(siteAltitudes(t, site).jupiter_deg), !withinPreciseSpan(t));
            }
        }
        const std::vector<Transit> transits =
            featureTransits(state, {1}, from, from + 2 * kDay_s, site);
        for (const Transit& transit : transits)
            EXPECT_TRUE(withinPreciseSpan(transit.utcPosixSeconds)) << from;
    }
    EXPECT_TRUE(withinPreciseSpan(kFirst_s));
    EXPECT_FALSE(withinPreciseSpan(kFirst_s - 1));
    EXPECT_TRUE(withinPreciseSpan(kEnd_s - 1));
    EXPECT_FALSE(withinPreciseSpan(kEnd_s));
    // The last day: the transits up to the end of the span, none after.
    const std::vector<Transit> last = featureTransits(state, {1}, kEnd_s - kDay_s, kEnd_s, site);
    EXPECT_GE(last.size(), 2u);
}

// Typed dates near and far (the day entry takes any number), then N and a few pages.
TEST(FarDates, TransitPageAtTypedDates) {
    const std::string line = " The transits are computed for the years 1000 to 2999 only.";
    struct Case {
        const char* day;
        const char* year;
        bool inside;
    };
    const Case cases[] = {
        {"99999999", "2026", false}, {"-99999999", "2026", false}, {"31", "2999", false},
        {"1", "999", false},         {"1", "1000", true},          {"15", "2026", true},
        {"1e300", "2026", false},    {"5", "-4000", false},
    };
    test::Session session;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.year);
        const std::string keys = std::string("\\rD12\\r") + c.day + "\\r" + c.year +
                                 "\\r23\\r0\\rN{text page.txt}\\r\\r\\rA\\r";
        const HeadlessResult& result = session.run(keys, LocalTime{2026, 3, 18, 12, 0, 0.0});
        EXPECT_EQ(result.exitStatus, 0) << result.error;
        const std::string page = session.dump("page.txt");
        EXPECT_NE(page.find("CENTRAL MERIDIAN TRANSITS"), std::string::npos);
        EXPECT_EQ(page.find(line) != std::string::npos, !c.inside) << page;
    }

    // Random typed dates, far ones often: a monkey of the date entry and N.
    std::mt19937_64 random(20261225);
    const auto pick = [&](long long low, long long high) {
        return std::uniform_int_distribution<long long>(low, high)(random);
    };
    for (int run = 0; run < 40; ++run) {
        const auto far = [&] { return pick(0, 1) ? pick(-99999999, 99999999) : pick(-40, 40); };
        const std::string keys = "\\rD" + std::to_string(far()) + "\\r" + std::to_string(far()) +
                                 "\\r" + std::to_string(pick(-30000, 30000)) + "\\r" +
                                 std::to_string(far()) + "\\r" + std::to_string(far()) +
                                 "\\rN\\r\\r\\rh{idle 2}N\\r\\r";
        const HeadlessResult& result = session.run(keys, LocalTime{2026, 3, 18, 12, 0, 0.0});
        EXPECT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << keys;
    }
}

}  // namespace
}  // namespace velorin
