// The tracks file in the program's directory: how it is found and refused, the shipped Great Red
// Spot track, and a whole run with it: the spot and its label where the track puts it, the
// information page's tracked rows, and a bad row as a fatal error.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "commands/TracksFile.h"
#include "observing/Tracks.h"
#include "support/PagePicture.h"
#include "support/Session.h"
#include "time/Instant.h"
#include "view/Disk.h"

namespace velorin {
namespace {

using test::Session;
using test::TempDir;

constexpr const char* kHeader = "feature,date,longitude_deg,source\n";

std::string loadError(const TempDir& dir) {
    try {
        loadTracksFile(dir.path());
    } catch (const TrackFileError& error) {
        return error.what();
    }
    return "accepted";
}

TEST(TracksFileLoading, FoundUnderAnySpellingAndRefusedWhenUnusable) {
    TempDir dir;
    EXPECT_TRUE(loadTracksFile(dir.path()).empty()) << "no file: no tracks";

    dir.write("Tracks.CSV", std::string(kHeader) + "GRS,2025-07-01,75.5,JUPOS\n");
    ASSERT_EQ(loadTracksFile(dir.path()).size(), 1u);
    dir.write("Tracks.CSV", std::string(kHeader) + "GRS,2025-07-01,x,JUPOS\n");
    EXPECT_EQ(loadError(dir), "Tracks.CSV, line 2: longitude_deg \"x\" is not a number");

    dir.write("tracks.CSV", kHeader);
    EXPECT_EQ(loadError(dir),
              "tracks.csv: several files differ only in the case of their names: Tracks.CSV, "
              "tracks.CSV");
    std::filesystem::remove(dir.path() / "Tracks.CSV");
    std::filesystem::remove(dir.path() / "tracks.CSV");

    // Just over the limit, in rows that would parse.
    std::string big = kHeader;
    const std::string row = "GRS,2025-07-01,75.5,JUPOS\n";
    big.reserve((4u << 20) + row.size());
    while (big.size() <= (4u << 20)) big += "# padding " + row;
    dir.write("tracks.csv", big);
    EXPECT_EQ(loadError(dir), "tracks.csv: the file is larger than 4 MiB");

    std::filesystem::remove(dir.path() / "tracks.csv");
    std::filesystem::create_directory(dir.path() / "tracks.csv");
    EXPECT_EQ(loadError(dir), "tracks.csv: cannot be read, it is a directory");
}

TEST(ShippedTrack, PutsTheGreatRedSpotWhereItWasAndIs) {
    const FeatureTracks tracks = parseTracks(test::shippedFile("tracks.csv"), "tracks.csv");
    ASSERT_EQ(tracks.size(), 1u);
    const FeatureTrack& grs = tracks.front();
    EXPECT_EQ(grs.feature, "GRS");
    EXPECT_EQ(grs.points.front().posixSeconds, posixSecondsFromUtc(1969, 4, 1, 0, 0, 0));
    for (const TrackPoint& point : grs.points) {
        const bool transitTimes = point.posixSeconds >= posixSecondsFromUtc(2026, 1, 1, 0, 0, 0);
        EXPECT_EQ(point.source, transitTimes ? "transit times" : "JUPOS");
    }
    // 1 July 1994 42.1, 1 October 43.2.
    EXPECT_NEAR(trackLongitude(grs, posixSecondsFromUtc(1994, 7, 16, 0, 0, 0)), 42.279, 0.001);
    // On from 3 May 2026 (85.2) at the last year's drift: 11.645 degrees since 3 May 2025.
    EXPECT_NEAR(trackLongitude(grs, posixSecondsFromUtc(2026, 12, 22, 19, 12, 0)), 92.659, 0.001);
    EXPECT_EQ(trackUpdatedText(grs), "05/26");
}

// The x pixel of the Great Red Spot's centre: the middle of its light grey rim, the only light
// grey inside the South Equatorial Belt of the shipped data file's view.
double greatRedSpotCentreX(const Page& page) {
    const test::PixelBox rim = test::boundsOf(page, 7, 0, 261, 639, 313);
    EXPECT_FALSE(rim.empty());
    return (rim.left + rim.right) / 2.0;
}

TEST(TrackedView, TheGreatRedSpotAndItsLabelStandWhereTheTrackPutsThem) {
    struct Case {
        LocalTime clock;
        double trackedLongitude_deg;  // the shipped track at the clock's minute
    };
    const Case cases[] = {
        {{1994, 7, 16, 21, 5, 0.0}, 42.279},
        {{2026, 12, 22, 19, 12, 0.0}, 92.659},
    };
    for (const Case& c : cases) {
        Session tracked = Session::withShippedData();
        tracked.dir().write("tracks.csv", test::shippedFile("tracks.csv"));
        Session untracked = Session::withShippedData();
        const HeadlessResult& with = tracked.run("\\rL", c.clock);
        const HeadlessResult& without = untracked.run("\\rL", c.clock);
        ASSERT_EQ(with.exitStatus, 0) << with.error;
        const ProgramState& s = with.state;
        const double expectedX =
            projectOnDisk(-22, c.trackedLongitude_deg - s.cmLongitude, s.degToRad).x;
        const double untrackedX = projectOnDisk(-22, 40 - s.cmLongitude, s.degToRad).x;
        EXPECT_NEAR(greatRedSpotCentreX(with.shown), expectedX, 1.0) << c.clock.year;
        EXPECT_NEAR(greatRedSpotCentreX(without.shown), untrackedX, 1.0) << c.clock.year;
        EXPECT_GT(std::abs(expectedX - untrackedX), 8) << c.clock.year;
        const int labelColumn = static_cast<int>(std::nearbyint(expectedX * 80 / 640));
        EXPECT_EQ(test::dumpRow(with.textDump, 34, labelColumn).substr(0, 3), "GRS")
            << c.clock.year;
    }
}

constexpr const char* kThreeFeatures =
    "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
    "3,features\r\n"
    "GRS,-22,40,48,06/94\r\n"
    "FA,-33,200,9,06/94\r\n"
    "BC,-34,300,9,06/94\r\n"
    "impacts follow\r\n"
    "0,impacts\r\n";

TEST(TrackedInformationPage, TrackedRowsShowTheLongitudeOnDisplayAndTheirLastRowsMonth) {
    Session session(test::kZeroOffsetSettings, kThreeFeatures);
    // GRS drifts a degree a day through July 1994; BC has one row; FA none.
    session.dir().write("tracks.csv", std::string(kHeader) +
                                          "GRS,1994-07-01,42,JUPOS\n"
                                          "GRS,1994-08-01,73,JUPOS\n"
                                          "BC,1993-02-10,355.6,a note\n");
    const HeadlessResult& result =
        session.run("\\r?\\r\\r{text p3.txt}\\r\\r", LocalTime{1994, 7, 18, 0, 0, 0.0});
    ASSERT_EQ(result.exitStatus, 0) << result.error;
    EXPECT_EQ(session.dumpRow("p3.txt", 5),
              "   Great Red Spot (GRS)        -22°         59°          08/94");
    EXPECT_EQ(session.dumpRow("p3.txt", 6),
              "       White Spot FA           -33°        200°          06/94");
    // BC's one row lies 523 days back: its longitude is held from there, and says so, with
    // the month in its column.
    EXPECT_EQ(session.dumpRow("p3.txt", 7),
              "       White Spot BC           -34°        356°+523d     02/93");
}

// Before the first row of its track the Great Red Spot's longitude is a guess as well; past the
// last one by more than 999 days, the mark counts years.
TEST(TrackedInformationPage, ALongitudeOutsideTheTracksRowsSaysHowFar) {
    const struct {
        LocalTime clock;
        const char* row;
    } cases[] = {
        {{1994, 6, 21, 0, 0, 0.0}, "   Great Red Spot (GRS)        -22°         42°-10d      08/94"},
        {{2000, 1, 1, 0, 0, 0.0}, "   Great Red Spot (GRS)        -22°         83°+5y       08/94"},
    };
    for (const auto& c : cases) {
        Session session(test::kZeroOffsetSettings, kThreeFeatures);
        session.dir().write("tracks.csv", std::string(kHeader) +
                                              "GRS,1994-07-01,42,JUPOS\n"
                                              "GRS,1994-08-01,73,JUPOS\n");
        const HeadlessResult& result = session.run("\\r?\\r\\r{text p3.txt}\\r\\r", c.clock);
        ASSERT_EQ(result.exitStatus, 0) << result.error;
        EXPECT_EQ(session.dumpRow("p3.txt", 5), c.row);
        EXPECT_EQ(session.dumpRow("p3.txt", 6),
                  "       White Spot FA           -33°        200°          06/94");
    }
}

TEST(TrackedRun, ABadRowIsFatalWithItsEnglishMessage) {
    Session session;
    session.dir().write("tracks.csv", std::string(kHeader) +
                                          "GRS,2025-07-01,75.5,JUPOS\r\n"
                                          "GRS,2025-07-01,7O,JUPOS\r\n");
    const HeadlessResult& result = session.run("\\r", LocalTime{2026, 1, 1, 0, 0, 0.0});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.error, "tracks.csv, line 3: longitude_deg \"7O\" is not a number");
    EXPECT_NE(result.textDump.find(result.error), std::string::npos);
}

}  // namespace
}  // namespace velorin
