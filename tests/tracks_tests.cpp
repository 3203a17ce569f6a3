// Feature tracks: the longitude a track gives at an instant, the tracks file's text and its
// errors, and which features take their longitude from a track.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "observing/Tracks.h"
#include "time/Instant.h"

namespace velorin {
namespace {

// POSIX time has no leap seconds, so a whole number of days times this constant lands exactly on
// midnight UTC.
constexpr double kDay_s = 86400;
constexpr const char* kHeader = "feature,date,longitude_deg,source\n";

// A track with rows at whole days from the POSIX epoch, the one track of its set.
FeatureTracks trackOf(std::vector<std::pair<double, double>> dayAndLongitude) {
    // Days may be fractional, negative or infinite elsewhere in these tests, but rows are given in
    // rising day order, the order the parser also insists on.
    std::vector<TrackPoint> points;
    for (const auto& [day, longitude] : dayAndLongitude) {
        points.push_back({day * kDay_s, longitude, "test"});
    }
    FeatureTracks tracks;
    // The name is arbitrary: callers take the track with front() and never look it up.
    tracks.add("X", std::move(points));
    return tracks;
}

// One table covers the regions of the time axis: before the first row its longitude is held,
// between rows the shorter arc is interpolated, and after the last row the drift goes on for at
// most 730 days and is then held.
TEST(TrackLongitude, InterpolatesExtrapolatesAndHolds) {
    const double inf = std::numeric_limits<double>::infinity();
    // One degree a day, so the expected values can be read off: day 2.5 gives 12.5, and day 40,
    // thirty days after the last row, gives 20 + 30 = 50.
    const FeatureTracks rising = trackOf({{0, 10}, {10, 20}});
    // From 355 to 5 is +10 by the short way, not -350. Day 3 therefore gives 358, and day 8 gives
    // 363, which is brought to 3.
    const FeatureTracks acrossZeroUp = trackOf({{0, 355}, {10, 5}});
    const FeatureTracks acrossZeroDown = trackOf({{0, 5}, {10, 355}});
    // Over a year long: 365 days before the last row (day 35) the track stands at 17.5 on its
    // first segment; the unwrapped change from there to the last row (0 -> 50 -> 350 is +50 then
    // -60) is -27.5 in 365 days.
    const FeatureTracks long_ = trackOf({{0, 0}, {100, 50}, {400, 350}});
    const FeatureTracks single = trackOf({{50, 123}});
    // A row may say 360, but a result lies in 0 up to but not including 360, so this one has to
    // come back as 0.
    const FeatureTracks atFullCircle = trackOf({{0, 360}});
    struct Case {
        const char* what;
        // A reference lets many cases share one of the tracks above, which live as long as the
        // table does.
        const FeatureTracks& track;
        double day;
        double expected_deg;
    };
    // The 730-day limit shows in the rising track: 20 + 730 = 750, less two turns, is 30, and day
    // 5010 gives the same. The long track loses 27.5 degrees in 365 days, so 73 days on it stands
    // at 350 - 5.5 = 344.5, and at the limit at 350 - 55 = 295. The infinities fall into the two
    // held regions: the first row's 0 and that same 295.
    const Case cases[] = {
        {"before the first row", rising, -1000, 10},
        {"at the first row", rising, 0, 10},
        {"between rows", rising, 2.5, 12.5},
        {"at the last row", rising, 10, 20},
        {"short way up over 360", acrossZeroUp, 3, 358},
        {"short way up, midway", acrossZeroUp, 5, 0},
        {"short way up past 0", acrossZeroUp, 8, 3},
        {"short way down over 0", acrossZeroDown, 3, 2},
        {"short way down past 360", acrossZeroDown, 8, 357},
        {"short track: rate of its last two rows", rising, 40, 50},
        {"extrapolation wraps into 0..360", rising, 10 + 400, 60},
        {"extrapolation stops after 730 days", rising, 10 + 730, 30},
        {"and is held after that", rising, 10 + 5000, 30},
        {"year-long track: rate of its last 365 days", long_, 400 + 73, 344.5},
        {"year-long track held", long_, 400 + 730, 295},
        {"year-long track held, far on", long_, 1e7, 295},
        {"one row before it", single, -1e6, 123},
        {"one row long after it", single, 1e6, 123},
        {"360 is brought to 0", atFullCircle, 5, 0},
        {"minus infinity", long_, -inf, 0},
        {"plus infinity", long_, inf, 295},
    };
    for (const Case& c : cases) {
        const double longitude = trackLongitude(c.track.front(), c.day * kDay_s);
        EXPECT_NEAR(longitude, c.expected_deg, 1e-9) << c.what;
        // The tolerance above would let a tiny negative value pass for 0, so the half-open range
        // is checked separately.
        EXPECT_TRUE(longitude >= 0 && longitude < 360) << c.what << ": " << longitude;
    }
    // Comparisons with NaN are all false, so it fits none of the time regions. The answer is the
    // last row's own 350, with no drift added, and is compared exactly.
    EXPECT_EQ(trackLongitude(long_.front(), std::nan("")), 350) << "NaN: the newest position";
}

TEST(TrackLongitude, SteadyDriftIsContinuedExactly) {
    // Weekly rows drifting +0.05 degrees a day round the circle several times: after the last row
    // the drift goes on unchanged.
    std::vector<TrackPoint> points;
    // Row 199, the last, falls on day 1393 at 300 + 69.65 degrees, stored as 9.65. The rows pass
    // 360 at day 1200, so the year from which the drift is taken includes that jump, which must
    // not count as a drop of 360.
    for (int week = 0; week < 200; ++week) {
        points.push_back({week * 7 * kDay_s, std::fmod(300 + week * 7 * 0.05, 360), ""});
    }
    // Built directly from rows, without the parser or add(), so the drift has to come out right
    // for such a track too.
    const FeatureTrack track{"X", points};
    const double last = 199 * 7;
    // Half a week before the last row tests interpolation, and the other days test extrapolation
    // up to one day short of the 730-day limit. At 729 days the result is 300 + 2122 * 0.05 =
    // 406.1, brought to 46.1.
    for (double day : {last - 3.5, last + 1, last + 100, last + 729}) {
        const double expected = std::fmod(300 + day * 0.05, 360);
        EXPECT_NEAR(trackLongitude(track, day * kDay_s), expected, 1e-9) << day;
    }
}

TEST(TracksFile, AcceptsCommentsLineEndsQuotesAndInterleavedFeatures) {
    // The text starts with a UTF-8 byte order mark, mixes both line ends, puts a comment and an
    // empty line before the header, and ends without a line end. A doubled quote inside a quoted
    // field stands for one quote.
    const std::string text =
        "\xEF\xBB\xBF# Positions of features\r\n"
        "\r\n"
        " feature , date,longitude_deg,source\r\n"
        "GRS,2025-04-01,72.5,JUPOS\r\n"
        "  # a comment between rows\r\n"
        "BA,2024-02-29,10,\"Smith, J.\"\r\n"
        "GRS,2025-07-01, 75.5 ,JUPOS\n"
        "\n"
        "BA,2024-03-01,360,\"say \"\"hi\"\"\"";
    const FeatureTracks tracks = parseTracks(text, "tracks.csv");
    // Rows are gathered by feature, and the tracks stand in the order in which each feature first
    // appears: GRS, then BA, although their rows alternate.
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].feature, "GRS");
    ASSERT_EQ(tracks[0].points.size(), 2u);
    EXPECT_EQ(tracks[0].points[0].posixSeconds, posixSecondsFromUtc(2025, 4, 1, 0, 0, 0));
    // The blanks around the number in the text are not part of the field.
    EXPECT_EQ(tracks[0].points[1].longitude_deg, 75.5);
    EXPECT_EQ(tracks[0].points[1].source, "JUPOS");
    EXPECT_EQ(tracks[1].feature, "BA");
    ASSERT_EQ(tracks[1].points.size(), 2u);
    EXPECT_EQ(tracks[1].points[0].source, "Smith, J.");
    EXPECT_EQ(tracks[1].points[1].source, "say \"hi\"");
    // The parser keeps 360 as written; bringing it to 0 is left to trackLongitude.
    EXPECT_EQ(tracks[1].points[1].longitude_deg, 360);
    // A header without rows is a valid file with no tracks, unlike a text that lacks the header,
    // which is refused.
    EXPECT_TRUE(
        parseTracks("# nothing tracked yet\nfeature,date,longitude_deg,source\n", "t").empty());
}

// A row of a transit timed at the eyepiece gives its UT instant, to the minute or the second,
// and follows the date-only rows of its day.
TEST(TracksFile, ARowMayGiveAUtInstant) {
    // A date alone counts as 00:00 UT, so a timed row of the same day may follow it without
    // breaking the date order.
    const FeatureTracks tracks = parseTracks(std::string(kHeader) +
                                                 "GRS,2026-12-20,92,JUPOS\n"
                                                 "GRS,2026-12-20T07:44Z,96.5,observed\n"
                                                 "GRS,2026-12-21T07:44:30Z,96.6,observed\n",
                                             "tracks.csv");
    ASSERT_EQ(tracks.size(), 1u);
    ASSERT_EQ(tracks[0].points.size(), 3u);
    EXPECT_EQ(tracks[0].points[1].posixSeconds, posixSecondsFromUtc(2026, 12, 20, 7, 44, 0));
    EXPECT_EQ(tracks[0].points[2].posixSeconds, posixSecondsFromUtc(2026, 12, 21, 7, 44, 30));
    // 03:52 is halfway from midnight to 07:44, so the longitude is halfway from 92 to 96.5.
    EXPECT_NEAR(trackLongitude(tracks[0], posixSecondsFromUtc(2026, 12, 20, 3, 52, 0)), 94.25,
                1e-9);
}

// Many features interleaved, each found again by its name; the drift a parsed track works out
// once is that of the rows, and a row added later is not extrapolated with the old drift.
TEST(TracksFile, ManyInterleavedFeaturesAndTheDriftAfterTheLastRow) {
    std::string text = kHeader;
    // With the rounds outside, two rows of one feature lie 500 lines apart while each feature's
    // own dates still rise from 1 to 3 January.
    for (int round = 0; round < 3; ++round) {
        for (int feature = 0; feature < 500; ++feature) {
            text.append(1, 'F').append(std::to_string(feature)).append(",2020-01-0");
            text.append(std::to_string(round + 1)).append(1, ',');
            // The remainder keeps longitudes at 301 or less, so neither the rows nor the
            // extrapolated values checked below reach 360.
            text.append(std::to_string(feature % 300 + round)).append(",\"a \"\"note\"\"\"\n");
        }
    }
    const FeatureTracks tracks = parseTracks(text, "tracks.csv");
    ASSERT_EQ(tracks.size(), 500u);
    // Features first appear in number order, so the index equals the number in the name. The step
    // of 99 samples features from 0 to 495.
    for (int feature = 0; feature < 500; feature += 99) {
        const FeatureTrack& track = tracks[static_cast<std::size_t>(feature)];
        EXPECT_EQ(track.feature, "F" + std::to_string(feature));
        ASSERT_EQ(track.points.size(), 3u);
        EXPECT_EQ(track.points[2].source, "a \"note\"");
        // One degree a day: ten days after the last row, 12 degrees past the first.
        const double later = posixSecondsFromUtc(2020, 1, 13, 0, 0, 0);
        EXPECT_NEAR(trackLongitude(track, later), feature % 300 + 12, 1e-9);
    }
    std::vector<TrackPoint> grownRows(tracks[7].points.begin(), tracks[7].points.end());
    // F7 stood at 7, 8 and 9 on the first three days; this fourth row repeats 9, so the drift
    // between the last two rows is zero.
    grownRows.push_back({posixSecondsFromUtc(2020, 1, 4, 0, 0, 0), 7 + 2, ""});  // standing
    // The copy starts from a parsed track, whose drift was one degree a day. Ten days after the
    // new last row that old rate would give 19, while the rows now in place give 9.
    FeatureTrack grown = tracks[7];
    grown.points = grownRows;
    EXPECT_NEAR(trackLongitude(grown, posixSecondsFromUtc(2020, 1, 14, 0, 0, 0)), 9, 1e-9);
}

// Each text must be refused with exactly the message given, so a change of wording in the parser
// has to be made here as well.
TEST(TracksFile, BadTextNamesTheFileTheLineAndTheItem) {
    struct Case {
        std::string text;
        std::string message;
    };
    // As a std::string it can be joined to literals with +, which two character pointers cannot.
    const std::string h = kHeader;
    // The common ending for text of the wrong shape; a well-shaped date or time that the calendar
    // or clock lacks gets "does not exist" instead.
    const std::string notADate = " is not a date YYYY-MM-DD or a UT time YYYY-MM-DDTHH:MM[:SS]Z";
    const Case cases[] = {
        {"", "tracks.csv: the header line \"feature,date,longitude_deg,source\" is missing"},
        {"# only a comment\n\n",
         "tracks.csv: the header line \"feature,date,longitude_deg,source\" is missing"},
        {"feature,date,longitude\nGRS,2025-07-01,75.5\n",
         "tracks.csv, line 1: the header is \"feature,date,longitude\", expected "
         "\"feature,date,longitude_deg,source\""},
        {"GRS,2025-07-01,75.5,JUPOS\n",
         "tracks.csv, line 1: the header is \"GRS,2025-07-01,75.5,JUPOS\", expected "
         "\"feature,date,longitude_deg,source\""},
        {"# c\n" + h + "GRS,2025-07-01,7O,JUPOS\n",
         "tracks.csv, line 3: longitude_deg \"7O\" is not a number"},
        {h + "GRS,2025-07-01,75.5\n",
         "tracks.csv, line 2: the row has 3 fields, expected 4 "
         "(feature,date,longitude_deg,source)"},
        {h + "GRS,2025-07-01,75.5,JUPOS,x\n",
         "tracks.csv, line 2: the row has 5 fields, expected 4 "
         "(feature,date,longitude_deg,source)"},
        {h + ",2025-07-01,75.5,JUPOS\n", "tracks.csv, line 2: feature is empty"},
        {h + "GRS,2025-02-29,75.5,JUPOS\n",
         "tracks.csv, line 2: date \"2025-02-29\" does not exist"},
        {h + "GRS,1900-02-29,75.5,JUPOS\n",
         "tracks.csv, line 2: date \"1900-02-29\" does not exist"},
        {h + "GRS,2025-13-01,75.5,JUPOS\n",
         "tracks.csv, line 2: date \"2025-13-01\" does not exist"},
        {h + "GRS,2025-06-00,75.5,JUPOS\n",
         "tracks.csv, line 2: date \"2025-06-00\" does not exist"},
        {h + "GRS,2025-7-1,75.5,JUPOS\n", "tracks.csv, line 2: date \"2025-7-1\"" + notADate},
        {h + "GRS,,75.5,JUPOS\n", "tracks.csv, line 2: date \"\"" + notADate},
        {h + "GRS,2025-07-01T03:12,1,x\n", "tracks.csv, line 2: date \"2025-07-01T03:12\"" +
                                                notADate},  // a time is UT, and says so
        {h + "GRS,2025-07-01 03:12Z,1,x\n",
         "tracks.csv, line 2: date \"2025-07-01 03:12Z\"" + notADate},
        {h + "GRS,2025-07-01T3:12:00Z,1,x\n",
         "tracks.csv, line 2: date \"2025-07-01T3:12:00Z\"" + notADate},
        {h + "GRS,2025-07-01T03:12+01:00,1,x\n",
         "tracks.csv, line 2: date \"2025-07-01T03:12+01:00\"" + notADate},
        {h + "GRS,2025-07-01T24:00Z,1,x\n",
         "tracks.csv, line 2: date \"2025-07-01T24:00Z\" does not exist"},
        {h + "GRS,2025-07-01T03:60Z,1,x\n",
         "tracks.csv, line 2: date \"2025-07-01T03:60Z\" does not exist"},
        {h + "GRS,2025-07-01T03:12:60Z,1,x\n",
         "tracks.csv, line 2: date \"2025-07-01T03:12:60Z\" does not exist"},
        {h + "GRS,2025-07-01T03:12Z,1,x\nGRS,2025-07-01T03:12:00Z,1,x\n",
         "tracks.csv, line 3: date \"2025-07-01T03:12:00Z\" of \"GRS\" repeats the date of line 2"},
        {h + "GRS,2025-07-01T03:12Z,1,x\nGRS,2025-07-01,1,x\n",
         "tracks.csv, line 3: date \"2025-07-01\" of \"GRS\" comes before the date of line 2; the "
         "rows of a feature go in date order"},
        {h + "GRS,2025-07-01,,JUPOS\n", "tracks.csv, line 2: longitude_deg \"\" is not a number"},
        {h + "GRS,2025-07-01,nan,JUPOS\n",
         "tracks.csv, line 2: longitude_deg \"nan\" is not a number"},
        {h + "GRS,2025-07-01,1e400,JUPOS\n",
         "tracks.csv, line 2: longitude_deg \"1e400\" is not a number"},
        {h + "GRS,2025-07-01,360.5,JUPOS\n",
         "tracks.csv, line 2: longitude_deg \"360.5\" is outside 0..360"},
        {h + "GRS,2025-07-01,-1,JUPOS\n",
         "tracks.csv, line 2: longitude_deg \"-1\" is outside 0..360"},
        {h + "GRS,2025-07-01,7\x01\x7F\xFF\xC2\x85,JUPOS\n",
         "tracks.csv, line 2: longitude_deg \"7\\x01\\x7F\\xFF\\xC2\\x85\" is not a number"},
        {h + "GRS,2025-07-01,75.5,\"JUPOS\n",
         "tracks.csv, line 2: a quoted field has no closing quote"},
        {h + "GRS,2025-07-01,75.5,\"JUPOS\" x\n",
         "tracks.csv, line 2: a quoted field is followed by \"x\" instead of a comma"},
        {h + "GRS,2025-07-01,75.5,JUPOS\nBA,2025-01-01,1,x\r\nGRS,2025-07-01,76,JUPOS\n",
         "tracks.csv, line 4: date \"2025-07-01\" of \"GRS\" repeats the date of line 2"},
        {h + "GRS,2025-07-01,75.5,JUPOS\nGRS,2025-08-01,76,JUPOS\nGRS,2025-04-01,72,JUPOS\n",
         "tracks.csv, line 4: date \"2025-04-01\" of \"GRS\" comes before the date of line 3; the "
         "rows of a feature go in date order"},
    };
    for (const Case& c : cases) {
        try {
            parseTracks(c.text, "tracks.csv");
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const TrackFileError& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(FeatureLongitude, TrackedFeaturesFollowTheirTrackOthersKeepTheDataFile) {
    ProgramState s;
    // Features are numbered from 1, so slot 0 of the table is left alone.
    s.featureCount = 3;
    s.featureTable.name[1] = "GRS";
    // The table's longitudes differ from those in the tracks, so each result shows which source it
    // came from.
    s.featureTable.longitude[1] = 40;
    s.featureTable.name[2] = "FA ";  // a trailing blank in the data file does not count
    s.featureTable.longitude[2] = 200;
    s.featureTable.name[3] = "BC";
    s.featureTable.longitude[3] = 300;
    // ZZ has no entry in the table and BC has no track; neither mismatch is an error.
    s.featureTracks = parseTracks(std::string(kHeader) +
                                      "GRS,1994-07-01,42,JUPOS\n"
                                      "GRS,2026-05-03,85.2,transit times\n"
                                      "FA,1994-07-01,210,x\n"
                                      "ZZ,1994-07-01,1,not in the data file\n",
                                  "tracks.csv");
    const double july1994 = posixSecondsFromUtc(1994, 7, 1, 0, 0, 0);
    EXPECT_EQ(featureLongitudeAt(s, 1, july1994), 42);
    EXPECT_NEAR(featureLongitudeAt(s, 1, posixSecondsFromUtc(2026, 5, 3, 0, 0, 0)), 85.2, 1e-9);
    EXPECT_EQ(featureLongitudeAt(s, 2, july1994), 210);
    // Without a track the table's 300 is returned whatever the instant.
    EXPECT_EQ(featureLongitudeAt(s, 3, july1994), 300);
    // 21 is far beyond the three features set up here, and the answer is NaN rather than some
    // longitude.
    EXPECT_TRUE(std::isnan(featureLongitudeAt(s, 21, july1994)));

    // A fatal check, because the next line dereferences the pointer.
    ASSERT_NE(findTrack(s.featureTracks, "GRS"), nullptr);
    // The month and year come from the last row, 3 May 2026, not from the table.
    EXPECT_EQ(trackUpdatedText(*findTrack(s.featureTracks, "GRS")), "05/26");
    // Names match only in the same case, and an empty name finds no track.
    EXPECT_EQ(findTrack(s.featureTracks, "grs"), nullptr);
    EXPECT_EQ(findTrack(s.featureTracks, ""), nullptr);
}

TEST(FeatureLongitude, TheInstantOnDisplayIsTheEphemerisInstant) {
    ProgramState s;
    // January as the classic ephemeris leaves it: month 13 of the year before.
    s.ephYear = 2025, s.ephMonth = 13, s.ephDay = 5, s.ephHour = 6, s.ephMinute = 30;
    // Month 13 of 2025 has to carry into January 2026; the result is compared exactly, to the
    // second.
    EXPECT_EQ(instantOnDisplay(s), posixSecondsFromUtc(2026, 1, 5, 6, 30, 0));
}

}  // namespace
}  // namespace velorin
