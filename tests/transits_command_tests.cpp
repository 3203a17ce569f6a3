// `velorin transits`: the CSV, text and iCalendar lists of a small fixture directory, local times
// in a few time zones, feature selection, and the refusals of bad command lines and files. Runs
// in-process with a fixed "now"; the time zone is set per test and restored.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/TransitFormats.h"
#include "cli/TransitsCommand.h"
#include "support/Session.h"
#include "support/TempDir.h"
#include "support/TzScope.h"
#include "time/Instant.h"

namespace velorin {
namespace {

using test::TempDir;

// The third column is the longitude that comes back in the CSV as cm2_deg: 40 for GRS and 150 for
// FA, unless a tracks.csv gives the feature another one.
constexpr const char* kTwoFeatures =
    "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
    "2,features\r\n"
    "GRS,-22,40,48,06/94\r\n"
    "FA,-33,150,10,06/94\r\n"
    "impacts follow\r\n"
    "1,impacts\r\n"
    "A,16,20,11,-44,113,12,07/94\r\n";

// The odd seconds make this instant easy to recognise: the calendar test looks for it as DTSTAMP
// 20260318T093015Z.
const double kNow_s = posixSecondsFromUtc(2026, 3, 18, 9, 30, 15);

struct Outcome {
    int status = 0;
    std::string out, err;
};

// Runs the command with the directory as its data directory and two separate streams, so a test
// can tell the list from the messages. The views point into the caller's strings, which live until
// the call returns.
Outcome transits(const TempDir& dir, const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    Outcome run;
    run.status = runTransitsCommand(views, {dir.path(), out, err, kNow_s});
    run.out = out.str();
    run.err = err.str();
    return run;
}

// Holds the data file but no tracks.csv, so features keep their fixed longitudes. A test that
// wants a track writes that file before it calls transits().
struct Fixture {
    TempDir dir;
    Fixture() { dir.write("VELORIN5.DAT", kTwoFeatures); }
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline gives nothing for an empty last field, so "x,," would yield two parts instead of
    // three. The missing one is added for commas, as CSV rows without a track end in one. For
    // newlines it is left out, since the final newline ends a line and starts no new one.
    if (!text.empty() && text.back() == separator && separator == ',') parts.push_back("");
    return parts;
}

// Splits at every comma and knows no quoting, which suffices for the plain names and numbers of
// these fixtures. Row 0 is the heading, so the loops over transits start at 1.
std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : split(csv, '\n')) rows.push_back(split(line, ','));
    return rows;
}

// Reads fixed positions and ignores whatever follows the seconds. Callers can therefore pass a
// local time with a Z put after it and get that clock reading as if it were UT.
double instantOfUtcText(const std::string& text) {  // YYYY-MM-DDTHH:MM:SSZ
    return posixSecondsFromUtc(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)),
                               std::stoi(text.substr(8, 2)), std::stoi(text.substr(11, 2)),
                               std::stoi(text.substr(14, 2)), std::stoi(text.substr(17, 2)));
}

TEST(TransitsCommand, CsvListsEveryFeatureInTimeOrderWithAltitudes) {
    test::TzScope zone("UTC");
    Fixture f;
    const Outcome run = transits(f.dir, {"--from", "2026-03-18 06:00", "--days", "2", "--site",
                                         "-33.9,18.4,10", "--format", "csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto rows = csvRows(run.out);
    ASSERT_EQ(rows[0],
              (std::vector<std::string>{"feature", "utc", "local", "cm2_deg", "jupiter_alt_deg",
                                        "sun_alt_deg", "observable", "extrapolated_days"}));
    // Transits of one feature are about 9 h 56 min apart, so 48 hours hold four or five of them.
    // Ten rows mean five for each feature.
    ASSERT_EQ(rows.size(), 1u + 10u);  // 2 days: about 4.8 transits of each feature
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)");
    const std::regex altitude(R"(-?\d+\.\d)");
    const double from = posixSecondsFromUtc(2026, 3, 18, 6, 0, 0);
    // Starting at the beginning of the list lets the first row be checked like the later ones.
    // Equal times pass, as two features may cross in the same second.
    double previous = from;
    int observable = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string>& r = rows[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(r.size(), 8u);
        EXPECT_EQ(r[7], "");  // no track
        EXPECT_EQ(r[3], r[0] == "GRS" ? "40.000" : "150.000");
        ASSERT_TRUE(std::regex_match(r[1], utc)) << r[1];
        EXPECT_EQ(r[2], r[1].substr(0, 19) + "+00:00");
        const double t = instantOfUtcText(r[1]);
        EXPECT_GE(t, previous);
        // The end of the range is exclusive: a transit at exactly two days would belong to the
        // next list.
        EXPECT_LT(t, from + 2 * 86400);
        previous = t;
        ASSERT_TRUE(std::regex_match(r[4], altitude)) << r[4];
        ASSERT_TRUE(std::regex_match(r[5], altitude)) << r[5];
        // 15 and -6 degrees are the limits when no option sets them, and both count as observable.
        // The check uses the altitudes as printed, with one decimal.
        const bool expected = std::stod(r[4]) >= 15 && std::stod(r[5]) <= -6;
        EXPECT_EQ(r[6], expected ? "yes" : "no");
        observable += r[6] == "yes";
    }
    // Both answers have to occur, or the column could be a constant and still pass the loop.
    EXPECT_GT(observable, 0);
    EXPECT_LT(observable, 10);

    // Other limits change only the observable column; without a site it and the altitudes are
    // empty.
    const Outcome anyHeight =
        transits(f.dir, {"--from", "2026-03-18 06:00", "--days", "2", "--site", "-33.9,18.4,10",
                         "--format", "csv", "--min-altitude", "-90", "--max-sun-altitude", "90"});
    // Limits of -90 and 90 admit any altitude, so each row should equal the earlier one with "yes"
    // in column 6. Comparing whole rows shows that the limits leave times and altitudes alone.
    const auto all = csvRows(anyHeight.out);
    ASSERT_EQ(all.size(), rows.size());
    for (std::size_t i = 1; i < all.size(); ++i) {
        std::vector<std::string> expected = rows[i];
        expected[6] = "yes";
        EXPECT_EQ(all[i], expected);
    }
    const Outcome noSite =
        transits(f.dir, {"--from", "2026-03-18 06:00", "--days", "2", "--format", "csv"});
    const auto bare = csvRows(noSite.out);
    ASSERT_EQ(bare.size(), rows.size());
    // The first four columns stay as they were with a site. The last is empty in both lists, since
    // there is no track.
    for (std::size_t i = 1; i < bare.size(); ++i) {
        EXPECT_EQ(bare[i], (std::vector<std::string>{rows[i][0], rows[i][1], rows[i][2], rows[i][3],
                                                     "", "", "", ""}));
    }
}

TEST(TransitsCommand, LocalTimesCarryTheZoneOffsetOfTheirInstant) {
    struct Case {
        const char* zone;
        const char* from;
        // A new entry stands for a change of offset, so a run of rows with the same offset counts
        // once.
        std::vector<std::string> offsets;  // each offset met, in order
        long offsetOfFirst_s;
    };
    // The seconds follow from the text: +05:30 is 5 * 3600 + 30 * 60 = 19800, and -03:30 is
    // -12600. The Berlin list runs from 28 to 30 March and so has the clock change in its middle.
    const Case cases[] = {
        {"Asia/Kolkata", "2026-03-18", {"+05:30"}, 19800},
        {"America/St_Johns", "2026-01-10", {"-03:30"}, -12600},
        // Summer time begins on 29 March 2026 at 01:00 UT.
        {"Europe/Berlin", "2026-03-28", {"+01:00", "+02:00"}, 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        test::TzScope zone(c.zone);
        Fixture f;
        const Outcome run = transits(
            f.dir, {"--from", c.from, "--days", "2", "--feature", "GRS", "--format", "csv"});
        ASSERT_EQ(run.status, 0) << run.err;
        const auto rows = csvRows(run.out);
        ASSERT_GT(rows.size(), 3u);
        std::vector<std::string> offsets;
        for (std::size_t i = 1; i < rows.size(); ++i) {
            const std::string& local = rows[i][2];
            const std::string offset = local.substr(19);
            // Recording changes instead of distinct values would also reveal a wrong return to an
            // earlier offset.
            if (offsets.empty() || offsets.back() != offset) offsets.push_back(offset);
            // The sign is taken apart from the digits because it applies to the minutes as well:
            // -03:30 is -(3 * 3600 + 30 * 60), not -3 hours plus 30 minutes.
            const long sign = offset[0] == '-' ? -1 : 1;
            const long offset_s = sign * (std::stol(offset.substr(1, 2)) * 3600 +
                                          std::stol(offset.substr(4, 2)) * 60);
            // Reads the local clock as if it were UT; what it then differs by from the true
            // instant is the offset. Local 05:30 against 00:00 UT gives 19800.
            const double localAsUtc = instantOfUtcText(local.substr(0, 19) + "Z");
            EXPECT_EQ(localAsUtc - instantOfUtcText(rows[i][1]), offset_s) << local;
            if (i == 1) {
                EXPECT_EQ(offset_s, c.offsetOfFirst_s);
            }
        }
        EXPECT_EQ(offsets, c.offsets);
    }
}

// The range is given in UT while the nights follow the local clock, so the list begins at 20:00 on
// 30 April local time, within the night of that date.
TEST(TransitsCommand, TextGroupsByLocalNightFromNoonToNoon) {
    test::TzScope zone("America/New_York");  // UT-4 in May
    Fixture f;
    const Outcome run =
        transits(f.dir, {"--from", "2026-05-01", "--days", "3", "--site", "40.7,-74"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = test::dumpLines(run.out);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[0],
              "Central meridian transits (System II), 2026-05-01 00:00 to 2026-05-04 00:00 UT");
    // A negative longitude is shown as west, a height left out counts as 0 m, and the limits are
    // the defaults.
    EXPECT_EQ(lines[1],
              "Site 40.7000 N, 74.0000 W, 0 m; observable: Jupiter at least 15.0° high, the Sun at "
              "most -6.0°");
    // Every row lies between the local noon of its night's date and the next.
    const std::regex night(R"(Night of \w+ (\d{4}-\d\d-\d\d))");
    // Groups 3 and 4 are the local date and hour that decide the night. The offset is fixed at
    // -04:00, as no clock change falls in these days.
    const std::regex row(
        R"(  (GRS|FA) +(\d{4}-\d\d-\d\d \d\d:\d\d)  (\d{4}-\d\d-\d\d) (\d\d):\d\d -04:00  +\d+\.\d +-?\d+\.\d +-?\d+\.\d  (yes|no))");
    std::string nightDate;
    int rows = 0, nights = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, night)) {
            // ISO dates sort as text, and the empty string at the start is less than any of them.
            // The strict comparison also rules out a second heading for the same night.
            EXPECT_GT(m[1].str(), nightDate);
            nightDate = m[1];
            ++nights;
        } else if (std::regex_match(line, m, row)) {
            ++rows;
            const std::string localDate = m[3];
            const int hour = std::stoi(m[4]);
            // Needs a heading before the first row; with nightDate still empty stoi would throw
            // and fail the test.
            const double day = posixSecondsFromUtc(std::stoi(nightDate.substr(0, 4)),
                                                   std::stoi(nightDate.substr(5, 2)),
                                                   std::stoi(nightDate.substr(8, 2)), 0, 0, 0);
            // Going through seconds carries the date over a month's end: the day after 2026-04-30
            // comes out as 2026-05-01.
            const UtcFields next = utcFieldsFromPosixSeconds(day + 86400);
            char nextDate[16];
            std::snprintf(nextDate, sizeof nextDate, "%04lld-%02d-%02d",
                          static_cast<long long>(next.year), next.month, next.day);
            // Hour 12 already belongs to the new night, so a row at 12:00 must stand under its own
            // date and one at 11:59 under the date before.
            EXPECT_TRUE((localDate == nightDate && hour >= 12) ||
                        (localDate == nextDate && hour < 12))
                << line << " under " << nightDate;
        }
    }
    const Outcome csv = transits(
        f.dir, {"--from", "2026-05-01", "--days", "3", "--site", "40.7,-74", "--format", "csv"});
    // Lines that match neither pattern are skipped above, so a row in an unexpected layout would
    // go unseen without this count. The 1 taken off is the CSV heading.
    EXPECT_EQ(rows, static_cast<int>(csvRows(csv.out).size()) - 1);
    EXPECT_GE(nights, 3);
}

TEST(TransitsCommand, TextWithoutSiteOrTransits) {
    test::TzScope zone("UTC");
    Fixture f;
    // The lower-case name must select GRS and be printed as the data file spells it. From noon to
    // noon the list covers exactly one night, hence a single heading.
    const Outcome run =
        transits(f.dir, {"--from", "2026-03-18 12:00", "--days", "1", "--feature", "grs"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The two transits are 9 h 56 min apart. The next would fall near 17:02, after the end of the
    // list, and the one before near 11:14, ahead of its start.
    EXPECT_EQ(run.out,
              "Central meridian transits (System II), 2026-03-18 12:00 to 2026-03-19 12:00 UT\n"
              "No site: --site LAT,LON[,HEIGHT_M] adds the altitudes of Jupiter and the Sun\n"
              "Local times of this computer's time zone; a night runs from local noon to noon\n"
              "\n"
              "Night of Wednesday 2026-03-18\n"
              "  Feature  UT                Local                    CM II\n"
              "  GRS      2026-03-18 21:10  2026-03-18 21:10 +00:00   40.0\n"
              "  GRS      2026-03-19 07:06  2026-03-19 07:06 +00:00   40.0\n");

    TempDir empty;
    empty.write("VELORIN5.DAT",
                "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
                "0,features\r\nimpacts\r\n0,impacts\r\n");
    // A valid file with no features is no error: the status is 0 and the list says that it is
    // empty.
    const Outcome none = transits(empty, {"--days", "1"});
    EXPECT_EQ(none.status, 0);
    EXPECT_NE(none.out.find("\nNo transits.\n"), std::string::npos) << none.out;
}

TEST(TransitsCommand, NowIsTheDefaultStartAndFeaturesAreChosenByName) {
    test::TzScope zone("UTC");
    Fixture f;
    const Outcome all = transits(f.dir, {"--format", "csv"});
    ASSERT_EQ(all.status, 0) << all.err;
    const auto rows = csvRows(all.out);
    // Seven days hold about 17 transits of each feature. The check also makes rows[1] and
    // rows.back() real transits.
    ASSERT_GT(rows.size(), 30u);  // 7 days
    // One second of slack, because the CSV gives whole seconds and now may lie just after the
    // printed time.
    EXPECT_GE(instantOfUtcText(rows[1][1]), kNow_s - 1);
    EXPECT_LT(instantOfUtcText(rows.back()[1]), kNow_s + 7 * 86400);

    // The same feature named twice, in two spellings, must not double its rows. The expected list
    // is the full one reduced to FA, so choosing a feature may change neither times nor order.
    const Outcome one = transits(f.dir, {"--format", "csv", "--feature", "fa", "--feature", "FA"});
    ASSERT_EQ(one.status, 0) << one.err;
    const auto faRows = csvRows(one.out);
    std::vector<std::vector<std::string>> expected = {rows[0]};
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i][0] == "FA") expected.push_back(rows[i]);
    }
    EXPECT_EQ(faRows, expected);
}

TEST(TransitsCommand, IcsHoldsOneEventPerObservableTransit) {
    test::TzScope zone("UTC");
    Fixture f;
    // Both formats get the same range and site. The CSV then tells which transits are observable,
    // and the calendar must hold just those.
    const std::vector<std::string> common = {"--from", "2026-03-18", "--days",
                                             "3",      "--site",     "-33.9,18.4"};
    std::vector<std::string> csvArgs = common, icsArgs = common;
    csvArgs.insert(csvArgs.end(), {"--format", "csv"});
    icsArgs.insert(icsArgs.end(), {"--format", "ics"});
    const auto rows = csvRows(transits(f.dir, csvArgs).out);
    const Outcome run = transits(f.dir, icsArgs);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& ics = run.out;

    // CR LF after every line, none longer than 75 octets.
    ASSERT_GE(ics.size(), 2u);
    EXPECT_EQ(ics.substr(ics.size() - 2), "\r\n");
    std::vector<std::string> lines;
    // The loop has no step of its own: pos moves past each CR LF at the end of the body. A last
    // line without one stops the test.
    for (std::size_t pos = 0; pos < ics.size();) {
        const std::size_t end = ics.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        lines.push_back(ics.substr(pos, end - pos));
        EXPECT_LE(end - pos, 75u) << lines.back();
        EXPECT_EQ(lines.back().find('\n'), std::string::npos);
        pos = end + 2;
    }
    // Unfolded content lines.
    std::vector<std::string> content;
    // A line that begins with a space continues the one before it; that space belongs to the fold
    // and is dropped.
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == ' ') {
            content.back() += line.substr(1);
        } else {
            content.push_back(line);
        }
    }
    ASSERT_GE(content.size(), 6u);
    EXPECT_EQ(content[0], "BEGIN:VCALENDAR");
    EXPECT_EQ(content[1], "VERSION:2.0");
    EXPECT_EQ(content[2].rfind("PRODID:", 0), 0u);
    EXPECT_EQ(content.back(), "END:VCALENDAR");

    std::vector<std::string> observable;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i][6] == "yes") observable.push_back(rows[i][1]);
    }
    ASSERT_FALSE(observable.empty());
    // At least one transit must be unobservable, or a calendar that left nothing out would pass as
    // well.
    ASSERT_LT(observable.size(), rows.size() - 1);
    std::vector<std::string> starts, uids;
    int ends = 0;
    std::string event;
    for (const std::string& line : content) {
        // Starts the text afresh but keeps the BEGIN line, so each property after it has a newline
        // in front. The search for "\n" plus the name then finds it at the start of a line and not
        // inside a description.
        if (line == "BEGIN:VEVENT") event = "";
        event += line + "\n";
        if (line.rfind("DTSTART:", 0) == 0) starts.push_back(line.substr(8));
        if (line.rfind("UID:", 0) == 0) uids.push_back(line.substr(4));
        if (line == "END:VEVENT") {
            ++ends;
            for (const char* property : {"UID:", "DTSTAMP:20260318T093015Z",
                                         "DTSTART:", "DTEND:", "SUMMARY:", "DESCRIPTION:"}) {
                EXPECT_NE(event.find(std::string("\n") + property), std::string::npos)
                    << property << " in " << event;
            }
        }
    }
    // Fatal, since the loop below pairs starts[i] with observable[i]; both lists are in time
    // order.
    ASSERT_EQ(starts.size(), observable.size());
    EXPECT_EQ(ends, static_cast<int>(observable.size()));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const double transit = instantOfUtcText(observable[i]);
        const std::string& s = starts[i];
        // The compact form is 20260318T211000Z, so month, day, hour, minute and second begin at 4,
        // 6, 9, 11 and 13.
        ASSERT_EQ(s.size(), 16u) << s;
        const double start = posixSecondsFromUtc(
            std::stoi(s.substr(0, 4)), std::stoi(s.substr(4, 2)), std::stoi(s.substr(6, 2)),
            std::stoi(s.substr(9, 2)), std::stoi(s.substr(11, 2)), std::stoi(s.substr(13, 2)));
        // The event opens 50 minutes ahead of the transit: one at 21:10:00 starts at 20:20:00.
        EXPECT_EQ(start, transit - 50 * 60) << s;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(uids[i], uids[j]);
    }
}

TEST(IcsFolding, FoldsAt75OctetsOutsideUtf8Sequences) {
    // One character but two octets in UTF-8. Folding counts octets and must not separate these
    // two.
    const std::string degree = "\xC2\xB0";
    struct Case {
        std::string line;
        std::vector<std::size_t> lengths;  // of the physical lines, without CR LF
    };
    // The space that opens a continuation counts towards its 75 octets and leaves 74 for text. So
    // 76 letters give 75 and 1 + 1 = 2, and 150 give 75, 1 + 74 and 1 + 1. With 74 letters before
    // it the degree sign moves down whole, giving 1 + 2 = 3.
    const Case cases[] = {
        {"", {0}},
        {std::string(75, 'a'), {75}},
        {std::string(76, 'a'), {75, 2}},
        {std::string(75 + 74 + 1, 'a'), {75, 75, 2}},
        {std::string(74, 'a') + degree, {74, 3}},  // the sign would straddle octet 75
        {std::string(73, 'a') + degree + "b", {75, 2}},
    };
    for (const Case& c : cases) {
        const std::string folded = foldedIcsLine(c.line);
        std::vector<std::size_t> lengths;
        std::string unfolded;
        for (std::size_t pos = 0; pos < folded.size();) {
            const std::size_t end = folded.find("\r\n", pos);
            ASSERT_NE(end, std::string::npos);
            lengths.push_back(end - pos);
            // Lines after the first lose their leading space, so that joining them must give back
            // the original line.
            unfolded += folded.substr(pos == 0 ? pos : pos + 1, end - (pos == 0 ? pos : pos + 1));
            pos = end + 2;
        }
        EXPECT_EQ(lengths, c.lengths) << c.line;
        EXPECT_EQ(unfolded, c.line);
    }
}

TEST(TransitsCommand, BadCommandLinesAreRefusedWithOneLine) {
    Fixture f;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each text is a part of the message that names the actual reason, so a refusal on other
    // grounds fails. 2026 is no leap year, and 365 days from June 2999 run past 3000-01-01.
    // Control characters must come out escaped, which keeps the message on one line. In these
    // literals a hex digit straight after \x1b would be taken into the escape.
    const Case cases[] = {
        {{"--site", "91,0"}, "latitude"},
        {{"--site", "-90.5,0"}, "latitude"},
        {{"--site", "10,400"}, "longitude"},
        {{"--site", "10"}, "LAT,LON"},
        {{"--site", "10,20,30,40"}, "LAT,LON"},
        {{"--site", "north,20"}, "latitude is not a number"},
        {{"--from", "2026-02-29"}, "no such date"},
        {{"--from", "2026-13-01"}, "no such date"},
        {{"--from", "2026-03-18 24:00"}, "no such date"},
        {{"--from", "18.03.2026"}, "YYYY-MM-DD"},
        {{"--from", "2026-03-18 12:00+25:00"}, "no such date"},
        {{"--from", "0999-12-31"}, "years"},
        {{"--from", "2999-06-01", "--days", "365"}, "3000-01-01"},
        {{"--days", "0"}, "1 to 3660"},
        {{"--days", "3661"}, "1 to 3660"},
        {{"--days", "1.5"}, "whole number"},
        {{"--days", "-3"}, "1 to 3660"},
        {{"--format", "xml"}, "text, csv or ics"},
        {{"--format", "csv", "--format", "ics"}, "--format is given twice"},
        {{"--days", "2", "--days=3"}, "--days is given twice"},
        {{"--site", "1,2", "--site", "3,4"}, "--site is given twice"},
        {{"--min-altitude", "10"}, "need --site"},
        {{"--site", "1,2", "--min-altitude", "91"}, "-90 to 90"},
        {{"--site", "1,2", "--max-sun-altitude", "x"}, "-90 to 90"},
        {{"--feature", "XYZ"}, "unknown feature 'XYZ'; VELORIN5.DAT has GRS, FA"},
        {{"--feature", ""}, "feature name"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"tomorrow"}, "unexpected argument 'tomorrow'"},
        {{"--days"}, "--days needs a value"},
        {{"--help=yes"}, "takes no value"},
        {{"--tz", "Europe/Berln"}, "no such time zone"},
        {{"--tz", "../../etc/passwd"}, "no such time zone"},
        {{"--tz", "/usr/share/zoneinfo/UTC"}, "no such time zone"},
        {{"--tz", ""}, "no such time zone"},
        {{"--feature", "G\x1b]0;owned\aRS\nline"}, "unknown feature 'G\\x1b]0;owned\\x07RS\\nline'"},
        {{"--from", "\r2026-03-18"}, "--from '\\r2026-03-18'"},
        {{"--bogus\x1b[2J"}, "unknown option '--bogus\\x1b[2J'"},
    };
    for (const Case& c : cases) {
        const Outcome run = transits(f.dir, c.args);
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        EXPECT_EQ(run.status, 2) << shown;
        // Nothing may reach the output of a refused command, so a redirected list is never half
        // written.
        EXPECT_EQ(run.out, "") << shown;
        EXPECT_EQ(run.err.rfind("velorin transits: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << shown << "-> " << run.err;
    }
    // Help is no refusal: it goes to the normal output with status 0.
    const Outcome help = transits(f.dir, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("north and east"), std::string::npos);
}

// The reference lists are made with TZ set to the zone. The same lists are then made under UTC
// with --tz and must agree.
TEST(TransitsCommand, TzSetsTheZoneOfTheLocalTimesAndNightsForThisListOnly) {
    Fixture f;
    const std::vector<std::string> list = {"--from", "2026-03-18", "--days", "3", "--site",
                                           "-33.87,151.21"};
    for (const char* name : {"Australia/Sydney", "America/St_Johns"}) {
        SCOPED_TRACE(name);
        Outcome inZone, text, csv;
        std::vector<std::string> withTz = list;
        withTz.insert(withTz.end(), {"--tz", name});
        std::vector<std::string> csvArgs = withTz;
        csvArgs.insert(csvArgs.end(), {"--format", "csv"});
        {
            // The inner block restores TZ before the outer scope sets UTC, so the two settings do
            // not overlap.
            test::TzScope zone(name);
            inZone = transits(f.dir, list);
            std::vector<std::string> csvInZone = list;
            csvInZone.insert(csvInZone.end(), {"--format", "csv"});
            csv = transits(f.dir, csvInZone);
        }
        test::TzScope zone("UTC");
        text = transits(f.dir, withTz);
        ASSERT_EQ(text.status, 0) << text.err;
        std::string expected = inZone.out;
        const std::string computers = "Local times of this computer's time zone";
        // Fatal, because replace() would throw if the phrase were not there. That phrase is the
        // one difference allowed between the two text lists; the CSV carries no zone name and is
        // compared unchanged.
        ASSERT_NE(expected.find(computers), std::string::npos);
        expected.replace(expected.find(computers), computers.size(),
                         std::string("Local times of ") + name);
        EXPECT_EQ(text.out, expected);
        EXPECT_EQ(transits(f.dir, csvArgs).out, csv.out);
        // The command runs in this process, so a TZ it had changed and left behind would show up
        // here.
        EXPECT_STREQ(std::getenv("TZ"), "UTC");  // the list's zone is the list's alone
    }
}

TEST(TransitsCommand, TzThatNamesNoZoneIsRefusedNeverTakenAsUt) {
    Fixture f;
    // C libraries commonly treat an unknown TZ as UT without a word, which would give wrong local
    // times, so the command has to notice it itself. "Europe" is a directory of zones and not a
    // zone, and "XY" is shorter than the three letters a POSIX abbreviation needs.
    for (const char* bad : {"Europe/Berln", ":Europe/Berln", "Europe", "XY", ":"}) {
        test::TzScope zone(bad);
        const Outcome run = transits(f.dir, {"--from", "2026-03-18", "--days", "1"});
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_EQ(run.out, "") << bad;
        EXPECT_NE(run.err.find("names no time zone"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // --tz stands in for it, and a calendar, which holds UT alone, needs no zone.
        EXPECT_EQ(transits(f.dir, {"--days", "1", "--tz", "Europe/Berlin"}).status, 0) << bad;
        EXPECT_EQ(transits(f.dir, {"--days", "1", "--format", "ics"}).status, 0) << bad;
    }
    // TZ may hold more than --tz accepts: a leading colon, an absolute path or a POSIX rule. In
    // such rules the sign is reversed, so <+0330>-3:30 is ahead of UT.
    for (const char* good : {"Europe/Berlin", ":Europe/Berlin", "UTC", "EST5EDT",
                             "<+0330>-3:30", "CET-1CEST,M3.5.0,M10.5.0/3", "",
                             "/usr/share/zoneinfo/Asia/Tokyo"}) {
        test::TzScope zone(good);
        EXPECT_EQ(transits(f.dir, {"--days", "1"}).status, 0) << good;
    }
}

TEST(TransitsCommand, FileErrorsEndWithTheirMessageAndStatusOne) {
    TempDir empty;
    // Trouble with the files gives status 1, which keeps it apart from the 2 of a bad command
    // line.
    const Outcome missing = transits(empty, {});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("Datei nicht gefunden: VELORIN5.DAT"), std::string::npos)
        << missing.err;

    Fixture f;
    f.dir.write("tracks.csv", "feature,date,longitude_deg,source\nGRS,2026-01-01,7O,x\n");
    const Outcome badTrack = transits(f.dir, {});
    EXPECT_EQ(badTrack.status, 1);
    EXPECT_NE(badTrack.err.find("tracks.csv, line 2"), std::string::npos) << badTrack.err;
    EXPECT_EQ(badTrack.out, "");
}

TEST(TransitsCommand, TrackedFeatureCrossesAtItsTrackedLongitude) {
    test::TzScope zone("UTC");
    Fixture f;
    // From 80 to 110 degrees in 30 days is one degree a day, so the longitude expected at a
    // transit is 80 plus the days since 1 March. The 40 in the data file no longer applies.
    f.dir.write("tracks.csv",
                "feature,date,longitude_deg,source\nGRS,2026-03-01,80,x\nGRS,2026-03-31,110,x\n");
    const auto rows = csvRows(transits(f.dir, {"--from", "2026-03-11", "--days", "1", "--feature",
                                               "GRS", "--format", "csv"})
                                  .out);
    ASSERT_GT(rows.size(), 2u);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double days =
            (instantOfUtcText(rows[i][1]) - posixSecondsFromUtc(2026, 3, 1, 0, 0, 0)) / 86400;
        EXPECT_NEAR(std::stod(rows[i][3]), 80 + days, 0.001) << rows[i][1];
        // A track that covers the date gives 0, whereas a feature without a track leaves the
        // column empty.
        EXPECT_EQ(rows[i][7], "0");  // between the rows
    }

    // Past the last row and before the first, each list says how far its longitudes are guessed.
    const auto past = csvRows(transits(f.dir, {"--from", "2026-04-10", "--days", "2", "--feature",
                                               "GRS", "--format", "csv"})
                                  .out);
    ASSERT_GT(past.size(), 2u);
    for (std::size_t i = 1; i < past.size(); ++i) {
        const double days =
            (instantOfUtcText(past[i][1]) - posixSecondsFromUtc(2026, 3, 31, 0, 0, 0)) / 86400;
        // Counted from 00:00 UT of the last row, so the values begin just above 10 on 10 April.
        // The tolerance leaves room for rounding to one decimal.
        EXPECT_NEAR(std::stod(past[i][7]), days, 0.05) << past[i][1];
    }
    // Forty days from 25 February end on 6 April, 6 days after the last row, and they begin 4 days
    // before the first row on 1 March. This one list therefore shows both remarks.
    const std::string text =
        transits(f.dir, {"--from", "2026-02-25", "--days", "40", "--feature", "GRS"}).out;
    EXPECT_NE(text.find("\nTrack of GRS: last row 2026-03-31; the list runs 6 days past it, where "
                        "the longitude is extrapolated; the list starts 4 days before its first "
                        "row, where the longitude is held\n"),
              std::string::npos)
        << text;
    const std::string inside =
        transits(f.dir, {"--from", "2026-03-11", "--days", "1", "--feature", "GRS"}).out;
    // The newline right after the date shows that neither remark is added while the list stays
    // within the track.
    EXPECT_NE(inside.find("\nTrack of GRS: last row 2026-03-31\n"), std::string::npos) << inside;
    const std::string ics = transits(f.dir, {"--from", "2026-04-10", "--days", "1", "--feature",
                                             "GRS", "--format", "ics"})
                                .out;
    // iCalendar text writes a comma as backslash and comma. The search runs on the folded output,
    // so a fold within this phrase would hide it.
    EXPECT_NE(ics.find("The longitude is extrapolated\\, 10."), std::string::npos) << ics;
}

// The real binary dispatches `transits` and takes the host's zone from TZ.
TEST(TransitsBinary, ListsWithTheZoneOfTz) {
    Fixture f;
    // TZ is set in front of the command and so applies to that process alone, leaving the test's
    // own zone as it is.
    const std::string command = "cd '" + f.dir.path().string() + "' && TZ=Asia/Kolkata " +
                                VELORIN_BINARY +
                                " transits --from 2026-03-18 --days 1 --format csv"
                                " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only after a normal exit, so this check comes first and is fatal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << f.dir.read("stderr.txt");
    const std::string out = f.dir.read("stdout.txt");
    EXPECT_EQ(out.rfind("feature,utc,local,", 0), 0u);
    // The comma after the offset shows that it closes the local column.
    EXPECT_NE(out.find("+05:30,"), std::string::npos) << out;
}

}  // namespace
}  // namespace velorin
