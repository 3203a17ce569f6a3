// The precise central meridian and the site altitudes against reference values of an independent
// ephemeris (tests/precise_data), and the TT - UTC they rest on.

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "observing/NutationSteps.h"
#include "observing/Site.h"
#include "time/Instant.h"
#include "time/JupiterTable.h"
#include "time/PreciseMeridian.h"

namespace velorin {
namespace {

// The rows of a reference file below the header, split at commas.
std::vector<std::vector<std::string>> referenceRows(const std::string& name) {
    std::ifstream in(std::string(VELORIN_SOURCE_DIR) + "/tests/precise_data/" + name);
    EXPECT_TRUE(in) << name;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

// "YYYY-MM-DD HH:MM:SS" as POSIX seconds.
double instantOf(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute,
                          &second),
              6)
        << text;
    return posixSecondsFromUtc(year, month, day, hour, minute, second);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The difference of two angles in degrees, the short way round.
double angleBetween(double a_deg, double b_deg) {
    const double d = std::fmod(std::fabs(a_deg - b_deg), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(PreciseMeridian, AgreesWithTheReferenceEphemerisWithinAHundredthOfADegree) {
    const auto rows = referenceRows("meridian_reference.csv");
    ASSERT_FALSE(rows.empty());
    double worst[3] = {0, 0, 0};
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 5u);
        const double utc = instantOf(row[0]);
        // The reference was given this TT; a difference here would show as rotation below.
        EXPECT_NEAR(ttMinusUtc_s(utc), std::stod(row[1]), 1e-5) << row[0];
        const CentralMeridians cm = preciseCentralMeridians(utc);
        const double got[3] = {cm.systemI_deg, cm.systemII_deg, cm.systemIII_deg};
        for (int system = 0; system < 3; ++system) {
            EXPECT_GE(got[system], 0) << row[0];
            EXPECT_LT(got[system], 360) << row[0];
            const double error = angleBetween(got[system], std::stod(row[2 + system]));
            EXPECT_LE(error, 0.01) << row[0] << ", System " << std::string(system + 1, 'I');
            worst[system] = std::max(worst[system], error);
        }
    }
    RecordProperty("worst_error_system_ii_deg", std::to_string(worst[1]));
    std::printf("worst error against the reference: I %.5f, II %.5f, III %.5f degree\n", worst[0],
                worst[1], worst[2]);
}

// Instants on both sides of each change of rule or offset.
TEST(TtMinusUtc, FollowsTheLeapSecondsAndTheDeltaTModel) {
    const struct {
        const char* utc;
        double expected_s;
    } cases[] = {
        {"1959-12-31 23:59:59", 33.1031},  // Delta T, by the polynomial for 1941-1961
        {"1960-01-01 00:00:00", 33.1275},  // ERFA's table: 1.4178180 s drifting, + 32.184
        {"1970-01-01 12:00:00", 40.1854},  // the drift counts the fraction of the day
        {"1971-12-31 23:59:59", 42.0762},
        {"1972-01-01 00:00:00", 42.1840},  // whole seconds from here
        {"2016-12-31 23:59:59", 68.1840},
        {"2017-01-01 00:00:00", 69.1840},  // the last leap second
        {"2150-06-30 00:00:00", 69.1840},  // held after the table
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ttMinusUtc_s(instantOf(c.utc)), c.expected_s, 1e-4) << c.utc;
    EXPECT_TRUE(std::isnan(ttMinusUtc_s(std::nan(""))));
    EXPECT_TRUE(std::isnan(ttMinusUtc_s(kInfinity)));
}

// The polynomials are fitted to meet within a fraction of a second: a wrong coefficient shows as
// a jump where one piece hands over to the next.
TEST(TtMinusUtc, DeltaTPiecesMeetAtTheirEnds) {
    for (const double year :
         {-500.0, 500.0, 1600.0, 1700.0, 1800.0, 1860.0, 1900.0, 1920.0, 1941.0}) {
        const double instant = ((year - 2000) * 365.2425 + 2451544.5 - 2440587.5) * 86400;
        const double before = ttMinusUtc_s(instant - 1), after = ttMinusUtc_s(instant);
        EXPECT_NEAR(before, after, 0.3) << year;
        EXPECT_GT(after, -5) << year;
    }
    EXPECT_NEAR(ttMinusUtc_s(instantOf("1000-01-01 00:00:00")), 1574.2, 0.5);
}

TEST(PreciseMeridian, InstantsThatAreNotFiniteGiveNaN) {
    for (const double instant : {std::nan(""), kInfinity, -kInfinity}) {
        const CentralMeridians cm = preciseCentralMeridians(instant);
        EXPECT_TRUE(std::isnan(cm.systemI_deg) && std::isnan(cm.systemII_deg) &&
                    std::isnan(cm.systemIII_deg));
    }
}

// The span interpolates Jupiter between nodes; it must not move the result, inside the span, at
// its ends, or outside it, and a span it refuses to hold still answers.
TEST(PreciseMeridianSpan, GivesTheDirectLongitudes) {
    const double from = instantOf("2026-01-01 00:00:00"), to = instantOf("2027-01-01 00:00:00");
    const PreciseMeridianSpan year(to, from);  // either order
    const PreciseMeridianSpan tooLong(from, from + 101 * 365.25 * 86400);
    const PreciseMeridianSpan notFinite(std::nan(""), to);
    std::vector<double> instants = {from, to, from - 3600, to + 86400, from - 400 * 86400.0};
    for (int i = 0; i < 50; ++i) instants.push_back(from + (to - from) * i / 49.3);
    for (const double instant : instants) {
        const CentralMeridians direct = preciseCentralMeridians(instant);
        for (const PreciseMeridianSpan* span : {&year, &tooLong, &notFinite}) {
            const CentralMeridians cm = span->at(instant);
            EXPECT_LE(angleBetween(cm.systemI_deg, direct.systemI_deg), 1e-6) << instant;
            EXPECT_LE(angleBetween(cm.systemII_deg, direct.systemII_deg), 1e-6) << instant;
            EXPECT_LE(angleBetween(cm.systemIII_deg, direct.systemIII_deg), 1e-6) << instant;
        }
    }
}

// The table of Jupiter's positions keeps to the theory it was made from within its measured
// bound (8 km, under 0.000001 degree seen from the Earth), ends where it says, and the longitudes
// it gives stay with those of the theory.
TEST(JupiterTable, KeepsToTheTheoryAcrossItsSpan) {
    const JupiterTableShape& table = kJupiterTable;
    const double end_d = table.first_d + table.segments * table.segment_d;
    EXPECT_LE(table.first_d, -73048.5 - 1);  // 1800-01-01
    EXPECT_GE(end_d, 73050.5);               // 2200-01-01
    EXPECT_FALSE(jupiterFromTable(table.first_d - 1e-9));
    EXPECT_FALSE(jupiterFromTable(end_d));
    EXPECT_FALSE(jupiterFromTable(std::nan("")));
    double worst_au = 0;
    for (int i = 0; i < 3000; ++i) {
        const double t = table.first_d + (end_d - table.first_d) * (i + 0.37) / 3000;
        const std::optional<std::array<double, 3>> fromTable = jupiterFromTable(t);
        ASSERT_TRUE(fromTable) << t;
        const std::array<double, 3> exact = jupiterVsop87(t);
        for (int k = 0; k < 3; ++k)
            worst_au = std::max(worst_au, std::fabs((*fromTable)[k] - exact[k]));
    }
    EXPECT_LE(worst_au, 6e-8);
    std::printf("worst difference of the table from VSOP87: %.2g au\n", worst_au);

    // A year's span interpolates the theory itself.
    const double from = instantOf("2140-05-01 00:00:00");
    const PreciseMeridianSpan year(from, from + 366 * 86400.0);
    for (int i = 0; i < 200; ++i) {
        const double t = from + i * 86400.0 * 1.83;
        const CentralMeridians a = preciseCentralMeridians(t), b = year.at(t);
        EXPECT_LE(angleBetween(a.systemII_deg, b.systemII_deg), 1e-6) << t;
    }
}

TEST(SiteAltitudes, AgreeWithTheReferenceEphemerisWithinFiveHundredthsOfADegree) {
    const auto rows = referenceRows("site_reference.csv");
    ASSERT_FALSE(rows.empty());
    double worstJupiter = 0, worstSun = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u);
        const Site site{std::stod(row[1]), std::stod(row[2]), std::stod(row[3])};
        const SiteAltitudes altitudes = siteAltitudes(instantOf(row[0]), site);
        const double jupiterError = std::fabs(altitudes.jupiter_deg - std::stod(row[4]));
        const double sunError = std::fabs(altitudes.sun_deg - std::stod(row[5]));
        EXPECT_LE(jupiterError, 0.05) << row[0] << " at " << row[1] << "," << row[2];
        EXPECT_LE(sunError, 0.05) << row[0] << " at " << row[1] << "," << row[2];
        worstJupiter = std::max(worstJupiter, jupiterError);
        worstSun = std::max(worstSun, sunError);
    }
    std::printf("worst altitude error against the reference: Jupiter %.4f, Sun %.4f degree\n",
                worstJupiter, worstSun);
}

// A span's interpolated altitudes keep to the direct ones far below the 0.1 degree the lists
// show, over ten years at sites from pole to pole, and answer directly outside the span.
TEST(SiteAltitudeSpan, GivesTheDirectAltitudes) {
    const double from = instantOf("2026-01-01 00:00:00");
    const double to = from + 3652.5 * 86400;
    double worst = 0;
    for (const Site& site : {Site{52.52, 13.405, 34}, Site{-89.9, 0, 2800}, Site{0, -170, 0},
                             Site{-33.87, 151.21, 50}, Site{71, 300, 100}}) {
        const SiteAltitudeSpan span(from, to, site);
        for (int i = 0; i < 4000; ++i) {
            const double t = from + (to - from) * (i + 0.123) / 4000;
            const SiteAltitudes direct = siteAltitudes(t, site), interpolated = span.at(t);
            worst = std::max({worst, std::fabs(direct.jupiter_deg - interpolated.jupiter_deg),
                              std::fabs(direct.sun_deg - interpolated.sun_deg)});
        }
        for (const double t : {from - 86400 * 30.0, to + 86400 * 30.0}) {
            EXPECT_EQ(span.at(t).jupiter_deg, siteAltitudes(t, site).jupiter_deg);
        }
    }
    EXPECT_LE(worst, 1e-8);
    std::printf("worst difference of a span's altitudes from the direct ones: %.2g degree\n",
                worst);
    const SiteAltitudeSpan far(-1e20, 1e20, {0, 0, 0});
    EXPECT_TRUE(std::isnan(far.at(1e19).sun_deg));
    EXPECT_FALSE(std::isnan(far.at(from).sun_deg));
}

// The stepped series gives ERFA's nutation at every step, across its restarts, far on too.
TEST(NutationSteps, GiveTheNutationOfErfa) {
    for (const double first : {-73000.25, 9500.0, 360000.5}) {
        NutationSteps steps(first, 1.5);
        double worst = 0;
        for (int i = 0; i < 300; ++i) {
            double dpsi = 0, deps = 0, expectedPsi = 0, expectedEps = 0;
            steps.next(dpsi, deps);
            eraNut00b(2451545.0, first + i * 1.5, &expectedPsi, &expectedEps);
            worst = std::max({worst, std::fabs(dpsi - expectedPsi), std::fabs(deps - expectedEps)});
        }
        EXPECT_LE(worst, 1e-14) << first;
    }
}

// At a pole the altitude is the declination whatever the longitude: at the June solstice of 2026
// (21 June 08:24 UT) the Sun's is the obliquity, 23.436 degrees.
TEST(SiteAltitudes, PolesAndLongitudesPastHalfATurn) {
    const double solstice = instantOf("2026-06-21 08:24:00");
    for (const double longitude : {0.0, 123.0, -170.0}) {
        EXPECT_NEAR(siteAltitudes(solstice, {90, longitude, 0}).sun_deg, 23.436, 0.005);
        EXPECT_NEAR(siteAltitudes(solstice, {-90, longitude, 0}).sun_deg, -23.436, 0.005);
    }
    const SiteAltitudes west = siteAltitudes(solstice, {-33.9, -70.6, 500});
    const SiteAltitudes east = siteAltitudes(solstice, {-33.9, 289.4, 500});
    EXPECT_NEAR(west.jupiter_deg, east.jupiter_deg, 1e-9);
    EXPECT_NEAR(west.sun_deg, east.sun_deg, 1e-9);
}

TEST(SiteAltitudes, InputsThatAreNotFiniteGiveNaN) {
    const double instant = instantOf("2026-06-21 08:24:00");
    const SiteAltitudes cases[] = {
        siteAltitudes(std::nan(""), {45, 7, 0}),
        siteAltitudes(instant, {std::nan(""), 7, 0}),
        siteAltitudes(instant, {45, kInfinity, 0}),
        siteAltitudes(instant, {45, 7, std::nan("")}),
    };
    for (const SiteAltitudes& altitudes : cases)
        EXPECT_TRUE(std::isnan(altitudes.jupiter_deg) && std::isnan(altitudes.sun_deg));
}

}  // namespace
}  // namespace velorin
