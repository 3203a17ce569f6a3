// The moons' contacts against reference times (tests/moons_data, made by
// tools/reference/make-moon-reference.mjs with a geometry and a search of its own): from
// JPL-based positions of the moons, which measures the truncated theory, and from the same
// theory as astronomy-engine computes it about the same Jupiter, which leaves only the
// program's geometry and search to differ.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "observing/MoonEvents.h"
#include "time/Instant.h"

namespace velorin {
namespace {

struct ReferenceEvent {
    std::string source, moon, code;
    double from_s = 0, to_s = 0, utc_s = 0;
    bool seen = true;
};

double instantOf(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lf", &year, &month, &day, &hour, &minute,
                          &second),
              6)
        << text;
    return posixSecondsFromUtc(year, month, day, hour, minute, second);
}

std::vector<ReferenceEvent> referenceEvents() {
    std::ifstream in(std::string(VELORIN_SOURCE_DIR) + "/tests/moons_data/moon_events_reference.csv");
    EXPECT_TRUE(in);
    std::vector<ReferenceEvent> events;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.starts_with("source,")) continue;
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        if (f.size() != 7) {
            ADD_FAILURE() << line;
            continue;
        }
        events.push_back({f[0], f[3], f[4], instantOf(f[1]), instantOf(f[2]), instantOf(f[5]),
                          f[6] == "yes"});
    }
    return events;
}

double percentile95(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(std::ceil(0.95 * values.size())) - 1];
}

struct Comparison {
    std::map<std::string, std::vector<double>> differencesByMoon;  // seconds, absolute
    std::map<std::string, std::vector<double>> differencesByKind;  // "IV Sh.I"
    std::map<std::string, double> meanSignedByMoon;                // program - reference, seconds
    int unmatched = 0, seenDiffers = 0, referenceCount = 0;
};

// Each reference contact paired with the program's contact of the same moon and kind nearest in
// time, in the reference's window.
Comparison compare(const std::string& source) {
    Comparison result;
    std::map<std::pair<double, double>, std::vector<MoonEvent>> computed;
    for (const ReferenceEvent& r : referenceEvents()) {
        if (r.source != source) continue;
        ++result.referenceCount;
        auto [window, fresh] = computed.try_emplace({r.from_s, r.to_s});
        if (fresh) window->second = moonEvents(r.from_s, r.to_s);
        const MoonEvent* nearest = nullptr;
        for (const MoonEvent& e : window->second) {
            if (moonNumeral(e.moon) != r.moon || moonEventCode(e.kind) != r.code) continue;
            if (!nearest || std::abs(e.utcPosixSeconds - r.utc_s) <
                                std::abs(nearest->utcPosixSeconds - r.utc_s)) {
                nearest = &e;
            }
        }
        if (!nearest || std::abs(nearest->utcPosixSeconds - r.utc_s) > 1800) {
            ++result.unmatched;
            continue;
        }
        const double difference = std::abs(nearest->utcPosixSeconds - r.utc_s);
        result.meanSignedByMoon[r.moon] += nearest->utcPosixSeconds - r.utc_s;
        result.differencesByMoon[r.moon].push_back(difference);
        result.differencesByKind[r.moon + " " + r.code].push_back(difference);
        if (nearest->seen != r.seen) ++result.seenDiffers;
    }
    for (auto& [moon, sum] : result.meanSignedByMoon) sum /= result.differencesByMoon[moon].size();
    return result;
}

TEST(MoonEvents, AgreeWithJplBasedPositions) {
    const Comparison c = compare("jpl");
    ASSERT_GT(c.referenceCount, 1000);
    std::printf("moons vs JPL: %d reference contacts, %d unmatched, %d seen otherwise\n",
                c.referenceCount, c.unmatched, c.seenDiffers);
    // A contact the reference finds and the program misses, or the other way round, is one that
    // grazes the limb for seconds; a handful in thousands.
    EXPECT_LE(c.unmatched, c.referenceCount / 200);
    EXPECT_LE(c.seenDiffers, c.referenceCount / 200);
    // The 95th percentile of the difference, per moon, seconds: the theory's error, a little above
    // what it is now (13.8, 11.0, 29.4, 86.3 s). Callisto's is mostly a lead of the theory's
    // Callisto along its orbit, some 290 km throughout the century (measure-moon-positions.mjs).
    const std::map<std::string, double> limits = {
        {"I", 16}, {"II", 14}, {"III", 33}, {"IV", 95}};
    for (const auto& [moon, differences] : c.differencesByMoon) {
        const double p95 = percentile95(differences);
        std::printf("moons vs JPL: %-3s %4zu contacts, 95th percentile %.1f s, largest %.1f s, "
                    "mean %+.1f s\n",
                    moon.c_str(), differences.size(), p95,
                    *std::max_element(differences.begin(), differences.end()),
                    c.meanSignedByMoon.at(moon));
        EXPECT_LE(p95, limits.at(moon)) << moon;
    }
    EXPECT_EQ(c.differencesByMoon.size(), 4u);
    for (const auto& [kind, differences] : c.differencesByKind)
        std::printf("  %-8s %4zu, 95th percentile %.1f s\n", kind.c_str(), differences.size(),
                    percentile95(differences));
}

TEST(MoonEvents, AgreeWithTheSameTheoryElsewhere) {
    const Comparison c = compare("ae");
    ASSERT_GT(c.referenceCount, 100);
    EXPECT_LE(c.unmatched, c.referenceCount / 100);
    EXPECT_EQ(c.seenDiffers, 0);
    for (const auto& [kind, differences] : c.differencesByKind)
        std::printf("  %-8s %4zu, 95th percentile %.1f s\n", kind.c_str(), differences.size(),
                    percentile95(differences));
    for (const auto& [moon, differences] : c.differencesByMoon) {
        std::printf("moons vs astronomy-engine: %-3s 95th percentile %.2f s, largest %.1f s\n",
                    moon.c_str(), percentile95(differences),
                    *std::max_element(differences.begin(), differences.end()));
        EXPECT_LE(percentile95(differences), 1) << moon;
    }
}

TEST(MoonEvents, ComeInPairsInTimeOrder) {
    const double from = posixSecondsFromUtc(2026, 1, 1, 0, 0, 0);
    const std::vector<MoonEvent> events = moonEvents(from, from + 60 * 86400.0);
    ASSERT_GT(events.size(), 200u);
    // Per moon and phenomenon, starts and ends alternate (the first may be an end).
    std::map<std::pair<int, int>, int> lastKind;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MoonEvent& e = events[i];
        if (i > 0) {
            EXPECT_LE(events[i - 1].utcPosixSeconds, e.utcPosixSeconds);
        }
        const int kind = static_cast<int>(e.kind);
        const auto key = std::make_pair(e.moon, kind / 2);
        if (const auto last = lastKind.find(key); last != lastKind.end()) {
            EXPECT_NE(last->second % 2, kind % 2) << moonNumeral(e.moon) << ' ' << moonEventCode(e.kind);
        }
        lastKind[key] = kind;
        // A transit or shadow is always in sight; an eclipse's contact behind the disk is not.
        if (kind < 4) {
            EXPECT_TRUE(e.seen);
        }
    }
}

TEST(MoonEvents, SelectionAndBadSpans) {
    const double from = posixSecondsFromUtc(2026, 3, 1, 0, 0, 0);
    const std::vector<MoonEvent> all = moonEvents(from, from + 10 * 86400.0);
    const std::vector<MoonEvent> europa =
        moonEvents(from, from + 10 * 86400.0, {false, true, false, false});
    std::vector<MoonEvent> expected;
    std::copy_if(all.begin(), all.end(), std::back_inserter(expected),
                 [](const MoonEvent& e) { return e.moon == 1; });
    ASSERT_EQ(europa.size(), expected.size());
    for (std::size_t i = 0; i < europa.size(); ++i)
        EXPECT_DOUBLE_EQ(europa[i].utcPosixSeconds, expected[i].utcPosixSeconds);
    EXPECT_TRUE(moonEvents(from, from).empty());
    EXPECT_TRUE(moonEvents(from, from - 86400).empty());
    EXPECT_TRUE(moonEvents(std::nan(""), from).empty());
    EXPECT_TRUE(moonEvents(from, from + 200 * 365.25 * 86400).empty());
    EXPECT_TRUE(moonDiskMarks(std::nan("")).empty());
}

// Between a shadow's ingress and egress the disk holds it, moving from the following limb to the
// preceding one; before and after, not.
TEST(MoonEvents, DiskMarksFollowTheContacts) {
    const double from = posixSecondsFromUtc(2024, 11, 1, 0, 0, 0);
    const std::vector<MoonEvent> events = moonEvents(from, from + 5 * 86400.0, {true, false, false, false});
    const auto ingress = std::find_if(events.begin(), events.end(), [](const MoonEvent& e) {
        return e.kind == MoonEventKind::ShadowIngress;
    });
    ASSERT_NE(ingress, events.end());
    const auto egress = std::find_if(ingress, events.end(), [](const MoonEvent& e) {
        return e.kind == MoonEventKind::ShadowEgress;
    });
    ASSERT_NE(egress, events.end());
    const auto shadowOf = [](double t) {
        for (const DiskMark& m : moonDiskMarks(t))
            if (m.moon == 0 && m.shadow) return std::optional<DiskMark>(m);
        return std::optional<DiskMark>();
    };
    EXPECT_FALSE(shadowOf(ingress->utcPosixSeconds - 30));
    EXPECT_FALSE(shadowOf(egress->utcPosixSeconds + 30));
    const std::optional<DiskMark> early = shadowOf(ingress->utcPosixSeconds + 60);
    const std::optional<DiskMark> late = shadowOf(egress->utcPosixSeconds - 60);
    ASSERT_TRUE(early && late);
    EXPECT_GT(early->deltaLongitude_deg, 60);
    EXPECT_LT(late->deltaLongitude_deg, -60);
    // Io's umbra on Jupiter is some 1,500 km across its radius; the shadows of these years fall
    // south of the equator.
    EXPECT_NEAR(early->radius_km, 1500, 100);
    EXPECT_LT(early->latitude_deg, 0);
}

}  // namespace
}  // namespace velorin

namespace velorin {
namespace {

// Mutual events of the 2026-2027 season against JPL-based positions (mutual_events_reference.csv
// of make-mutual-reference.mjs).
TEST(MutualEvents, AgreeWithJplBasedPositions) {
    std::ifstream in(std::string(VELORIN_SOURCE_DIR) +
                     "/tests/moons_data/mutual_events_reference.csv");
    ASSERT_TRUE(in);
    std::string line;
    std::getline(in, line);
    std::map<std::pair<double, double>, std::vector<MutualEvent>> computed;
    std::vector<double> timeDifferences, lightDifferences;
    int rows = 0, unmatched = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) f.push_back(cell);
        ASSERT_EQ(f.size(), 7u) << line;
        ++rows;
        const double from = instantOf(f[0]), to = instantOf(f[1]);
        auto [window, fresh] = computed.try_emplace({from, to});
        if (fresh) window->second = mutualEvents(from - 3600, to + 3600);
        const double maximum = instantOf(f[4]);
        const MutualEvent* nearest = nullptr;
        for (const MutualEvent& e : window->second) {
            if (mutualEventCode(e) != f[2]) continue;
            if (!nearest || std::abs(e.maximum_s - maximum) < std::abs(nearest->maximum_s - maximum))
                nearest = &e;
        }
        if (!nearest || std::abs(nearest->maximum_s - maximum) > 1800) {
            ++unmatched;
            continue;
        }
        timeDifferences.push_back(std::abs(nearest->begin_s - instantOf(f[3])));
        timeDifferences.push_back(std::abs(nearest->maximum_s - maximum));
        timeDifferences.push_back(std::abs(nearest->end_s - instantOf(f[5])));
        lightDifferences.push_back(std::abs(nearest->lightLost - std::stod(f[6])));
    }
    ASSERT_GT(rows, 30);
    EXPECT_LE(unmatched, rows / 20);
    const double timeP95 = percentile95(timeDifferences), lightP95 = percentile95(lightDifferences);
    std::printf("mutual events vs JPL: %d events, 95th percentile %.1f s (begin, maximum, end), "
                "light lost %.3f\n",
                rows, timeP95, lightP95);
    EXPECT_LE(timeP95, 120);
    EXPECT_LE(lightP95, 0.05);
}

TEST(MutualEvents, OnlyInTheirSeason) {
    const double from = posixSecondsFromUtc(2029, 6, 1, 0, 0, 0);
    EXPECT_TRUE(mutualEvents(from, from + 30 * 86400.0).empty());
    const double season = posixSecondsFromUtc(2026, 12, 1, 0, 0, 0);
    const std::vector<MutualEvent> events = mutualEvents(season, season + 10 * 86400.0);
    ASSERT_GT(events.size(), 5u);
    for (const MutualEvent& e : events) {
        EXPECT_LT(e.begin_s, e.maximum_s);
        EXPECT_LT(e.maximum_s, e.end_s);
        EXPECT_NE(e.active, e.passive);
        EXPECT_GE(e.lightLost, 0);
        EXPECT_LE(e.lightLost, 1);
    }
    EXPECT_TRUE(mutualEvents(season, season - 1).empty());
}

}  // namespace
}  // namespace velorin
