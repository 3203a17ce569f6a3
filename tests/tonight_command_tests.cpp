// `velorin tonight`: one night at Berlin with the shipped data, against the transit and moon
// lists of the same night, and the refusals of bad command lines and a missing data file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/MoonsCommand.h"
#include "cli/TonightCommand.h"
#include "cli/TransitsCommand.h"
#include "support/Session.h"
#include "support/TempDir.h"
#include "support/TzScope.h"
#include "time/Instant.h"

namespace velorin {
namespace {

using test::TempDir;

// 09:00 UT on 16 March 2026 is 10:00 in Berlin, 18:00 in Tokyo and 23:00 on the 15th in Honolulu;
// the expected dates below rest on this.
const double kNow_s = posixSecondsFromUtc(2026, 3, 16, 9, 0, 0);

struct Outcome {
    int status = 0;
    std::string out, err;
};

// Runs one command in-process with TZ set for just that call, so cases in different zones do not
// touch each other. The streams are strings, and the clock is kNow_s.
template <class Command>
Outcome run(Command command, const TempDir& dir, const std::vector<std::string>& args,
            const char* tz = "Europe/Berlin") {
    const test::TzScope zone(tz);
    // The views point into `args`, which stays alive until the command has returned.
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out, err;
    Outcome result;
    result.status = command(views, CommandContext{dir.path(), out, err, kNow_s});
    result.out = out.str();
    result.err = err.str();
    return result;
}

struct Shipped {
    TempDir dir;
    // `dir` is a member and so exists before this body runs. shippedFile gives an empty text for a
    // file that is not there, which would then be written as an empty file.
    Shipped() {
        dir.write("VELORIN5.DAT", test::shippedFile("VELORIN5.DAT"));
        dir.write("tracks.csv", test::shippedFile("tracks.csv"));
    }
};

// Takes exactly the two arguments that `run` passes, so its name alone can serve as the Command.
int tonight(const std::vector<std::string_view>& a, const CommandContext& c) {
    return runTonightCommand(a, c);
}
int transits(const std::vector<std::string_view>& a, const CommandContext& c) {
    return runTransitsCommand(a, c);
}
int moons(const std::vector<std::string_view>& a, const CommandContext& c) {
    return runMoonsCommand(a, c);
}

TEST(TonightCommand, OneScreenOfTheNight) {
    Shipped f;
    const Outcome night = run(tonight, f.dir, {"--site", "52.52,13.405,34"});  // today: 16 March
    ASSERT_EQ(night.status, 0) << night.err;
    // rfind from position 0 can match only at the start, so this asks for a prefix.
    EXPECT_EQ(night.out.rfind("The night of Monday 2026-03-16 at 52.5200 N, 13.4050 E, 34 m\n", 0), 0u)
        << night.out;
    // \xC2\xB0 is the degree sign in UTF-8. A hex digit straight after it would be read as part of
    // the escape, so such text needs a split literal.
    EXPECT_NE(night.out.find("Sun at -6\xC2\xB0: 18:46 and 05:42; at -12\xC2\xB0: 19:26 and 05:02\n"),
              std::string::npos)
        << night.out;
    EXPECT_NE(night.out.find("Jupiter rises 11:13, crosses the meridian 19:35"), std::string::npos);
    EXPECT_NE(night.out.find("with the Sun at most -6\xC2\xB0: 18:46 to 01:54\n"), std::string::npos);
    // The spot's transit and the moons' events are those the lists call observable.
    const Outcome grs = run(transits, f.dir, {"--from", "2026-03-16 11:00", "--days", "1", "--site",
                                              "52.52,13.405,34", "--feature", "GRS"});
    EXPECT_NE(grs.out.find("  GRS      2026-03-16 20:38  2026-03-16 21:38 +01:00   80.5     52.2  -29.5  yes"),
              std::string::npos)
        << grs.out;
    // The same transit as in the list, with the times the other way round: here local 21:38 comes
    // first and then UT 20:38. The two numbers after them must agree.
    EXPECT_NE(night.out.find("  21:38  20:38     52.2  -29.5  GRS crosses the central meridian"),
              std::string::npos)
        << night.out;
    const Outcome list = run(moons, f.dir, {"--from", "2026-03-16 11:00", "--days", "1", "--site",
                                            "52.52,13.405,34", "--format", "csv"});
    // 11:00 UT is noon in Berlin, so one day from there covers the same noon-to-noon night.
    int observable = 0;
    std::istringstream rows(list.out);
    for (std::string row; std::getline(rows, row);) {
        // A row counts when its last two fields are both yes.
        if (row.ends_with(",yes,yes")) ++observable;
    }
    int listed = 0;
    for (std::size_t at = night.out.find(" ("); at != std::string::npos; at = night.out.find(" (", at + 1))
        listed += night.out.compare(at + 2, 2, "I ") == 0 || night.out.compare(at + 2, 3, "II ") == 0 ||
                  night.out.compare(at + 2, 4, "III ") == 0 || night.out.compare(at + 2, 3, "IV ") == 0;
    // Without this, a night with no events would pass the next check as 0 equal to 0.
    EXPECT_GT(observable, 0);
    EXPECT_EQ(listed, observable) << night.out << list.out;

    const Outcome ics = run(tonight, f.dir, {"--site", "52.52,13.405", "--date", "2026-03-16",
                                             "--format", "ics"});
    ASSERT_EQ(ics.status, 0);
    // The CR LF directly after the text shows that the summary ends there.
    EXPECT_NE(ics.out.find("SUMMARY:GRS crosses the central meridian (System II 80.5\xC2\xB0)\r\n"),
              std::string::npos)
        << ics.out;
}

TEST(TonightCommand, TzAndDateNowGiveTheNightOfTheZoneTheComputerWouldHave) {
    Shipped f;
    // The two runs may differ only in the words that name the zone, so those are exchanged in the
    // first output before the whole texts are compared.
    const Outcome inZone = run(tonight, f.dir, {"--site", "52.52,13.405,34"});
    const Outcome withTz =
        run(tonight, f.dir, {"--site", "52.52,13.405,34", "--tz", "Europe/Berlin"}, "UTC");
    ASSERT_EQ(withTz.status, 0) << withTz.err;
    std::string expected = inZone.out;
    const std::string computers = "Local times of this computer's time zone";
    // replace() at npos would throw, so the words must be found first.
    ASSERT_NE(expected.find(computers), std::string::npos);
    expected.replace(expected.find(computers), computers.size(), "Local times of Europe/Berlin");
    EXPECT_EQ(withTz.out, expected);
    EXPECT_EQ(run(tonight, f.dir, {"--site", "52.52,13.405,34", "--date", "now"}).out,
              inZone.out);
    // In Tokyo it is already the evening of the 16th at 09:00 UT; in Honolulu still the 15th.
    const Outcome tokyo =
        run(tonight, f.dir, {"--site", "35.68,139.69", "--tz", "Asia/Tokyo"}, "UTC");
    EXPECT_EQ(tokyo.out.rfind("The night of Monday 2026-03-16 ", 0), 0u) << tokyo.out;
    const Outcome honolulu =
        run(tonight, f.dir, {"--site", "21.31,-157.86", "--tz", "Pacific/Honolulu"}, "UTC");
    EXPECT_EQ(honolulu.out.rfind("The night of Sunday 2026-03-15 ", 0), 0u) << honolulu.out;
}

TEST(TonightCommand, BadCommandLinesAndFiles) {
    Shipped f;
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Each case is wrong in one way only, and `says` is the part of the message that names it.
    const Case cases[] = {
        {{}, "--site LAT,LON[,HEIGHT_M] is needed"},
        {{"--site", "91,0"}, "latitude"},
        {{"--site", "1,2", "--date", "2026-02-30"}, "no such date"},
        {{"--site", "1,2", "--date", "16.03.2026"}, "YYYY-MM-DD"},
        {{"--site", "1,2", "--date", "2026-03-16 20:00"}, "expected a date YYYY-MM-DD or now"},
        {{"--site", "1,2", "--date", "0999-12-31"}, "the years 1000 to 2998"},
        {{"--site", "1,2", "--tz", "Mars/Olympus_Mons"}, "no such time zone"},
        {{"--site", "1,2", "--format", "csv"}, "text or ics"},
        {{"--site", "1,2", "--site", "1,2"}, "given twice"},
        {{"--site", "1,2", "--days", "2"}, "unknown option '--days'"},
        {{"--site"}, "needs a value"},
    };
    for (const Case& c : cases) {
        const Outcome r = run(tonight, f.dir, c.args);
        // Status 2 stands for a command line that cannot be used, with nothing on the output and
        // one line of error. A missing data file gives 1 further down.
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("velorin tonight: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // The night runs from local noon to noon, so even its calendar needs a zone.
    const Outcome noZone =
        run(tonight, f.dir, {"--site", "1,2", "--format", "ics"}, "Europe/Berln");
    // The C library does not report an unknown TZ, so the command itself has to refuse the name.
    EXPECT_EQ(noZone.status, 2);
    EXPECT_NE(noZone.err.find("TZ='Europe/Berln' names no time zone"), std::string::npos)
        << noZone.err;
    TempDir empty;
    const Outcome missing = run(tonight, empty, {"--site", "1,2"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("VELORIN5.DAT"), std::string::npos);
    // The usage needs no data file, so it works in the empty directory.
    EXPECT_EQ(run(tonight, empty, {"--help"}).status, 0);
}

}  // namespace
}  // namespace velorin
