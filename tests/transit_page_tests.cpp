// The transit page of N: its text dumps compared with pages in tests/transit_page_data/expected
// (how those were made: the README there), the split over several pages, the return to the
// view, and the --site option of the window and headless runs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "support/Session.h"

namespace velorin {
namespace {

// The number in front of each list must match the rows that follow it: 2 for the GRS and FA rows,
// 1 for the A row. A feature added here needs its count raised too.
constexpr const char* kTwoFeatures =
    "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n"
    "2,features\r\n"
    "GRS,-22,40,48,06/94\r\n"
    "FA,-33,150,10,06/94\r\n"
    "impacts follow\r\n"
    "1,impacts\r\n"
    "A,16,20,11,-44,113,12,07/94\r\n";

// Local 12:00 on 18 March 2026.
const LocalTime kNoon{2026, 3, 18, 12, 0, 0.0};

// Reads the file in binary, so line ends are compared byte for byte. A missing file records a
// failure and gives an empty string. EXPECT is used because the fatal ASSERT macros need a
// function returning void.
std::string expectedPage(const std::string& name) {
    const std::string path =
        std::string(VELORIN_SOURCE_DIR) + "/tests/transit_page_data/expected/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TransitPage, MatchesExpectedDumps) {
    struct Case {
        const char* name;
        const char* settings;
        std::optional<Site> site;
    };
    // The zone setting is positive west of UT, so local noon is 13:00 UT with 1 and 06:30 UT with
    // -5.5.
    const Case cases[] = {
        {"no_site", "Zone\r\n 1 \r\n", std::nullopt},  // local time one hour behind UT
        {"site", "Zone\r\n-5.5 \r\n", Site{19.07, 72.88, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Session session(c.settings, kTwoFeatures);
        // The first Enter leads to the view, N opens the page, the braces write its text to
        // page.txt, and the last Enter leaves the page again.
        HeadlessOptions options = session.options("\rN{text page.txt}\r", kNoon);
        options.site = c.site;
        const HeadlessResult& result = session.run(options);
        EXPECT_EQ(result.exitStatus, 0) << result.error;
        EXPECT_EQ(session.dump("page.txt"), expectedPage(std::string(c.name) + ".txt"));
    }
}

TEST(TransitPage, EnterReturnsToTheSameViewAndLowerCaseWorks) {
    test::Session session(test::kZeroOffsetSettings, kTwoFeatures);
    const HeadlessResult plain = session.run("\r", kNoon);
    const HeadlessResult viaPage = session.run("\rN\r", kNoon);
    EXPECT_EQ(viaPage.exitStatus, 0) << viaPage.error;
    // Pixels and text are compared separately, so remains of the page in either one fail the test.
    EXPECT_EQ(viaPage.shown.pixels, plain.shown.pixels);
    EXPECT_EQ(viaPage.textDump, plain.textDump);

    session.run("\rN{text upper.txt}", kNoon);
    session.run("\rn{text lower.txt}", kNoon);
    // Without this search the next comparison would also pass if both keys did nothing and both
    // dumps showed the plain view.
    EXPECT_NE(session.dump("upper.txt").find("CENTRAL MERIDIAN TRANSITS"), std::string::npos);
    EXPECT_EQ(session.dump("lower.txt"), session.dump("upper.txt"));
}

// Twenty features cross some 48 times a day: four pages of at most 14 rows, in time order.
TEST(TransitPage, ManyTransitsGoOnFurtherPages) {
    std::string data =
        "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\nh6\r\nh7\r\nh8\r\nh9\r\nh10\r\nh11\r\n20,f\r\n";
    // Names run from S1 to S20 and longitudes from 18 to 360 in steps of 18, which spreads the
    // transits evenly over the day.
    for (int i = 1; i <= 20; ++i) {
        data.append(1, 'S')
            .append(std::to_string(i))
            .append(",-30,")
            .append(std::to_string(i * 18))
            .append(",5,x\r\n");
    }
    data += "c\r\n0,impacts\r\n";
    test::Session session(test::kZeroOffsetSettings, data);
    // Each Enter between dumps turns to the next page; the one after p4 has no page left and must
    // return to the view.
    const HeadlessResult& result = session.run(
        "\rN{text p1.txt}\r{text p2.txt}\r{text p3.txt}\r{text p4.txt}\r{text view.txt}", kNoon);
    EXPECT_EQ(result.exitStatus, 0) << result.error;

    std::vector<std::string> rows;
    for (int page = 1; page <= 4; ++page) {
        SCOPED_TRACE(page);
        const std::vector<std::string> lines = test::dumpLines(
            session.dump(std::string(1, 'p').append(std::to_string(page)).append(".txt")));
        // Fatal, because the fixed line indexes below rely on it. With 14 rows from index 8, the
        // blank line is 22 and the prompt 23.
        ASSERT_EQ(lines.size(), 25u);
        EXPECT_NE(lines[3].find(std::string(1, '(').append(std::to_string(page)).append(" of 4).")),
                  std::string::npos)
            << lines[3];
        std::size_t count = 0;
        // Counts rows up to the first line that does not begin with " S"; rfind from position 0 is
        // a prefix test.
        for (std::size_t i = 8; i < lines.size() && lines[i].rfind(" S", 0) == 0; ++i, ++count) {
            rows.push_back(lines[i]);
        }
        if (page < 4) {
            EXPECT_EQ(count, 14u);
        } else {
            EXPECT_GE(count, 1u);
            EXPECT_LE(count, 14u);
        }
        EXPECT_EQ(lines[8 + count], "");
        EXPECT_EQ(lines[9 + count], "Press <Enter>.");
    }
    // Three full pages and at least one row on the fourth: 3 * 14 + 1 = 43.
    EXPECT_GE(rows.size(), 43u);
    // The first time of a row is its UT, MM-DD-YYYY HH:MM.
    const std::regex ut(R"((\d\d)-(\d\d)-(\d{4}) (\d\d:\d\d))");
    std::vector<std::string> times;
    for (const std::string& row : rows) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(row, m, ut)) << row;
        // Puts the year first so that text order is time order: 03-18-2026 12:05 becomes
        // 2026031812:05.
        times.push_back(m[3].str() + m[1].str() + m[2].str() + m[4].str());
    }
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(session.dump("view.txt").find("Press <Enter>."), std::string::npos);
}

// Runs the program through the shell inside the test directory, where its output files land too.
// The arguments are pasted in as they are, so callers quote them for the shell. Each run
// overwrites stdout.txt and stderr.txt. The result is the exit status, or -1 if the shell did not
// exit normally.
int runBinary(const test::TempDir& dir, const std::string& args) {
    const std::string command = "cd '" + dir.path().string() + "' && " + VELORIN_BINARY + " " +
                                args + " >stdout.txt 2>stderr.txt </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SiteOption, CheckedForWindowAndHeadlessRuns) {
    test::Session session(test::kZeroOffsetSettings, kTwoFeatures);
    const test::TempDir& dir = session.dir();
    // The doubled backslash leaves the two characters \r in the shell's argument, so the program
    // itself has to turn them into Enter.
    EXPECT_EQ(runBinary(dir,
                        "--headless --keys '\\rN{text page.txt}' --clock '2026-03-18 "
                        "12:00:00' --site 19.07,72.88,14"),
              0)
        << dir.read("stderr.txt");
    EXPECT_NE(dir.read("page.txt").find("19.0700 N, 72.8800 E, 14 m"), std::string::npos);

    struct Case {
        const char* args;
        const char* says;
    };
    const Case cases[] = {
        {"--headless --keys '' --site 91,0", "latitude"},
        {"--headless --keys '' --site 1,2 --site 3,4", "--site is given twice"},
        {"--site 1", "LAT,LON"},  // the window's, refused before it opens
    };
    // Status 2 marks a refused command line, and stderr.txt holds the message of the latest run
    // alone.
    for (const Case& c : cases) {
        EXPECT_EQ(runBinary(dir, c.args), 2) << c.args;
        EXPECT_NE(dir.read("stderr.txt").find(c.says), std::string::npos) << dir.read("stderr.txt");
    }
}

}  // namespace
}  // namespace velorin
