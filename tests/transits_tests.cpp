// The transit search: crossings of synthetic meridians checked against a brute-force scan, the
// functions it must survive, the transits of the features of a state, and the Great Red Spot's
// published transit times with the real meridian and the shipped track.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "observing/Tracks.h"
#include "observing/Transits.h"
#include "support/Session.h"
#include "time/Instant.h"

namespace velorin {
namespace {

constexpr double kDay_s = 86400;
constexpr double kRate_degPerS = 870.27 / kDay_s;
// Not constexpr because posixSecondsFromUtc runs at start-up. The synthetic meridians, tracks and
// spans in these tests count from this instant.
const double kStart_s = posixSecondsFromUtc(2026, 3, 1, 0, 0, 0);

// Reduces an angle to above -180 and up to 180: floor first brings it into 0 to 360, then the
// upper half moves down a turn. So 350 becomes -10, -190 becomes 170, and 180 stays 180.
double wrap180(double degrees) {
    const double w = degrees - 360 * std::floor(degrees / 360);
    return w > 180 ? w - 360 : w;
}

// Every crossing in [from, to) found independently: a scan every 60 s for the residual turning
// from negative to positive (the wrap at 180 turns it the other way), then bisection.
std::vector<double> scannedCrossings(const LongitudeOfTime& meridian,
                                     const LongitudeOfTime& feature, double from, double to) {
    // Negative while the meridian has yet to reach the feature, zero at the crossing, positive
    // after it.
    const auto residual = [&](double t) { return wrap180(meridian(t) - feature(t)); };
    std::vector<double> roots;
    // The scan below needs a negative value at the start of a step, so a crossing exactly at the
    // start of the span has to be added here.
    if (residual(from) == 0) roots.push_back(from);
    for (double a = from; a < to; a += 60) {
        double lo = a;
        double hi = std::min(a + 60, to);
        // A root lying exactly on a step's end counts in that step and not again in the next,
        // whose first residual is zero and not negative. At the uniform rate a step turns the
        // meridian by about 0.6 degrees, so a crossing and the wrap at 180 never share one.
        if (!(residual(lo) < 0 && residual(hi) >= 0)) continue;
        // The residual stays negative at lo and not negative at hi, so the root remains between
        // them. About 26 halvings bring 60 s below the limit. Doubles near these times are about
        // 2.4e-7 s apart, so a much smaller limit might never be reached.
        while (hi - lo > 1e-6) {
            const double mid = (lo + hi) / 2;
            (residual(mid) < 0 ? lo : hi) = mid;
        }
        // A root exactly at the end leaves hi equal to `to`, and the half-open span excludes it.
        if (hi < to) roots.push_back(hi);
    }
    return roots;
}

// The value is deliberately left unreduced: 43.3 at kStart_s, 913.57 a day later. The search has
// to cope with longitudes beyond 360.
double linearMeridian(double t) { return 43.3 + kRate_degPerS * (t - kStart_s); }

TEST(MeridianCrossings, FindEveryCrossingOfSyntheticMeridians) {
    const double year_s = 365.25 * kDay_s;
    // Light time that swings by +-8 minutes over a synodic period, as Jupiter's does.
    const LongitudeOfTime lightTimeMeridian = [year_s](double t) {
        // Runs from 1920 to 2880 s. The 480 s swing shifts the meridian by up to about 4.8 degrees
        // from its mean.
        const double lightTime_s =
            2400 + 480 * std::cos(2 * std::numbers::pi * t / (1.092 * year_s));
        return linearMeridian(t - lightTime_s);
    };
    // The longitude is captured by value, since the returned function outlives the call that made
    // it.
    const auto fixedAt = [](double longitude) {
        return LongitudeOfTime([longitude](double) { return longitude; });
    };
    const auto drifting = [](double start, double perDay) {
        return LongitudeOfTime([=](double t) {
            const double l = start + perDay * (t - kStart_s) / kDay_s;
            // Reduction to 0 to 360 makes the feature's longitude jump by a turn, which must not
            // look like a crossing. Starting at 359.5 and gaining 0.05 a day, it jumps on day 10,
            // inside the span searched.
            return l - 360 * std::floor(l / 360);
        });
    };
    // A track's shape: steady, then a day of fast drift, then steady again.
    const LongitudeOfTime kinked = [](double t) {
        const double day = (t - kStart_s) / kDay_s;
        // Gives 100 up to day 5, 130 at day 5.5 and 160 from day 6 on.
        return 100 + 60 * std::clamp(day - 5, 0.0, 1.0);
    };
    struct Case {
        const char* what;
        LongitudeOfTime meridian;
        LongitudeOfTime feature;
    };
    // Even the feature moving 400 degrees a day is slower than the meridian's 870.27, so the
    // residual still rises through zero at each crossing, as the scan requires.
    const Case cases[] = {
        {"uniform meridian, fixed feature", linearMeridian, fixedAt(80)},
        {"light time varying", lightTimeMeridian, fixedAt(80)},
        {"feature at 0", lightTimeMeridian, fixedAt(0)},
        {"feature given beyond 360", lightTimeMeridian, fixedAt(440)},
        {"slow drift across 360", lightTimeMeridian, drifting(359.5, 0.05)},
        {"a kink in the track", lightTimeMeridian, kinked},
        {"feature overtaking the meridian fast", linearMeridian, drifting(10, 400)},
        {"feature drifting backwards fast", linearMeridian, drifting(10, -600)},
    };
    const double from = kStart_s + 1234.5;
    const double to = from + 12 * kDay_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> found = meridianCrossings(c.meridian, c.feature, from, to);
        const std::vector<double> expected = scannedCrossings(c.meridian, c.feature, from, to);
        // Guards against two empty lists agreeing. The feature drifting at 400 degrees a day gives
        // the fewest crossings, about 15 in 12 days.
        ASSERT_GT(expected.size(), 10u);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            // A hundredth of a second is about 0.0001 degrees of rotation.
            EXPECT_NEAR(found[i], expected[i], 0.01) << "crossing " << i;
        }
    }
}

TEST(MeridianCrossings, SpanIsHalfOpen) {
    const LongitudeOfTime feature = [](double) { return 43.3; };  // crosses at kStart_s
    const double period = 360 / kRate_degPerS;
    // Exactly two periods long and starting 1 s before a crossing, the span takes in the crossings
    // at 0 and 1 periods and stops 1 s short of the one at 2.
    const std::vector<double> found =
        meridianCrossings(linearMeridian, feature, kStart_s - 1, kStart_s + 2 * period - 1);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0], kStart_s, 0.01);
    EXPECT_NEAR(found[1], kStart_s + period, 0.01);
    EXPECT_TRUE(
        meridianCrossings(linearMeridian, feature, kStart_s + 1, kStart_s + period - 1).empty());
}

TEST(MeridianCrossings, EndWithoutHangingOnFunctionsThatBreakTheContract) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LongitudeOfTime fixed = [](double) { return 10.0; };
    const LongitudeOfTime notANumber = [nan](double) { return nan; };
    const LongitudeOfTime standingStill = [](double) { return 20.0; };
    const LongitudeOfTime backwards = [](double t) { return -linearMeridian(t); };
    // The meridian goes from 43.3 to the feature at 10 in about 0.375 days, then crosses every
    // 0.414 days. That makes seven crossings before day 3, and the bounds below allow one either
    // way.
    const LongitudeOfTime nanLater = [nan](double t) {
        return t < kStart_s + 3 * kDay_s ? linearMeridian(t) : nan;
    };
    const double to = kStart_s + 10 * kDay_s;
    EXPECT_TRUE(meridianCrossings(notANumber, fixed, kStart_s, to).empty());
    EXPECT_TRUE(meridianCrossings(standingStill, fixed, kStart_s, to).empty());
    EXPECT_TRUE(meridianCrossings(linearMeridian, fixed, to, kStart_s).empty());
    EXPECT_TRUE(meridianCrossings(linearMeridian, fixed, nan, to).empty());
    // Reaching the next statement is the whole check here.
    meridianCrossings(backwards, fixed, kStart_s, to);  // any result, but it returns
    const std::vector<double> untilNaN = meridianCrossings(nanLater, fixed, kStart_s, to);
    EXPECT_GE(untilNaN.size(), 6u);
    EXPECT_LE(untilNaN.size(), 8u);
}

// Three features: rows 1 and 3 at one longitude, row 2 tracked from 200 rising a degree a day.
ProgramState threeFeatures() {
    // Table rows count from 1, so index 0 of both arrays is a placeholder.
    ProgramState s;
    s.featureCount = 3;
    const char* names[] = {"", "GRS", "FA", "BC"};
    const double longitudes[] = {0, 50, 150, 50};
    for (int row = 1; row <= 3; ++row) {
        s.featureTable.name[row] = names[row];
        s.featureTable.longitude[row] = longitudes[row];
    }
    // The track is tied to row 2 by the name "FA". Its 200 differs from the table's 150, so a
    // transit computed from the table would be noticed.
    s.featureTracks.add("FA", {{kStart_s, 200, "test"}, {kStart_s + 10 * kDay_s, 210, "test"}});
    return s;
}

TEST(FeatureTransits, InTimeOrderAtTrackedLongitudesWithAltitudes) {
    const ProgramState state = threeFeatures();
    const Site site{48.2, 16.4, 200};
    const double to = kStart_s + 2 * kDay_s;
    const std::vector<Transit> transits =
        featureTransits(state, {3, 2, 1}, kStart_s, to, site, linearMeridian);

    // Rows 1 and 3 first cross after 6.7 degrees of rotation, row 2 after about 157. Each then
    // fits five crossings into the two days.
    ASSERT_EQ(transits.size(), 15u);  // about 4.8 per feature, per 2 days
    for (std::size_t i = 0; i < transits.size(); ++i) {
        const Transit& t = transits[i];
        SCOPED_TRACE(i);
        // Equal times are allowed because rows 1 and 3 share a longitude.
        if (i > 0) {
            EXPECT_LE(transits[i - 1].utcPosixSeconds, t.utcPosixSeconds);
        }
        const double expected =
            t.row == 2 ? trackLongitude(state.featureTracks[0], t.utcPosixSeconds) : 50.0;
        EXPECT_NEAR(t.longitude_deg, expected, 1e-9);
        EXPECT_NEAR(wrap180(linearMeridian(t.utcPosixSeconds) - t.longitude_deg), 0,
                    kRate_degPerS * 0.01);
        // Asserted, not just expected, because the lines below dereference it.
        ASSERT_TRUE(t.altitudes);
        const SiteAltitudes there = siteAltitudes(t.utcPosixSeconds, site);
        EXPECT_EQ(t.altitudes->jupiter_deg, there.jupiter_deg);
        EXPECT_EQ(t.altitudes->sun_deg, there.sun_deg);
    }
    // Rows 3 and 1 cross together, in the order asked for.
    EXPECT_EQ(transits[0].row, 3);
    EXPECT_EQ(transits[1].row, 1);
    // Each time may be off by 0.01 s, so two of them may differ by twice that.
    EXPECT_NEAR(transits[0].utcPosixSeconds, transits[1].utcPosixSeconds, 0.02);

    const std::vector<Transit> bare =
        featureTransits(state, {2}, kStart_s, to, std::nullopt, linearMeridian);
    ASSERT_FALSE(bare.empty());
    EXPECT_FALSE(bare[0].altitudes);
}

TEST(ObservingLimits, BothBoundsInclusive) {
    const ObservingLimits limits;  // Jupiter >= 15, Sun <= -6
    struct Case {
        double jupiter, sun;
        bool observable;
    };
    // Each rejected pair fails just one bound, so neither limit can hide a mistake in the other.
    const Case cases[] = {
        {15, -6, true}, {14.99, -20, false}, {40, -5.99, false}, {90, -90, true}, {-5, -30, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isObservable({c.jupiter, c.sun}, limits), c.observable)
            << c.jupiter << " " << c.sun;
    }
    EXPECT_TRUE(isObservable({10, 0}, ObservingLimits{10, 0}));
}

// With the precise meridian and the shipped data and track, the Great Red Spot crosses at the
// published times (to the minute they are given in).
TEST(FeatureTransits, GreatRedSpotAtPublishedTimes) {
    const std::string trackText = test::shippedFile("tracks.csv");
    ASSERT_FALSE(trackText.empty());
    ProgramState state;
    state.featureCount = 1;
    state.featureTable.name[1] = "GRS";
    state.featureTable.longitude[1] = 40;
    state.featureTracks = parseTracks(trackText, "tracks.csv");
    const double published[] = {posixSecondsFromUtc(2026, 3, 18, 12, 21, 0),
                                posixSecondsFromUtc(2026, 5, 3, 0, 46, 0)};
    for (const double instant : published) {
        // The window of 6 hours is shorter than a rotation of nearly 10, so it can hold no second
        // crossing. No meridian is passed, which selects the default one.
        const std::vector<Transit> found =
            featureTransits(state, {1}, instant - 3 * 3600, instant + 3 * 3600, std::nullopt);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0].utcPosixSeconds, instant, 60);
    }
}

}  // namespace
}  // namespace velorin
